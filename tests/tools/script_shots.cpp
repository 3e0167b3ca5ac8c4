// Draws the vocabulary window over a vocabulary for any script, once for each of its scripts:
// `script_shots DIR` writes any-script-<language>.png (the word lists with that language first)
// and any-script-teacher.png (the Teacher page asking a word written right to left). For the
// pictures of docs/screenshots and for looking at scripts and directions. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise; honours QT_SCALE_FACTOR.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "PrintedBoxes.h"
#include "engine/VocEngine.h"
#include "launcher/Program.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/Random.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/WordListBox.h"

namespace {

// One language of the picture vocabulary. The id byte ties its words to their entry in
// langset.cfg, and the language name serves there, as the text chosen in the Lang1 box and, in
// lower case, in the picture's file name.
struct TScript {
    char id;
    const char* language;
    std::vector<std::pair<const char*, const char*>> words;  // word, pronunciation
};

// Each word is linked with the English word of the same place.
const char* const English[] = {"house", "water", "book", "friend", "to read"};
// Every list holds five words in the order of English, because the place in the list is the only
// link between them; a sixth word would index past the five slots of links in WriteLearnersFiles.
const TScript Scripts[] = {
    {'R',
     "Russian",
     {{"дом", "dom"},
      {"вода", "vɐˈda"},
      {"книга", "ˈknʲiɡə"},
      {"друг", "druk"},
      {"читать", "t͡ɕɪˈtatʲ"}}},
    {'G',
     "Greek",
     {{"σπίτι", "ˈspiti"},
      {"νερό", "neˈro"},
      {"βιβλίο", "viˈvlio"},
      {"φίλος", "ˈfilos"},
      {"διαβάζω", "ðjaˈvazo"}}},
    {'A',
     "Arabic",
     {{"بيت", "bajt"},
      {"ماء", "maːʔ"},
      {"كتاب", "kitaːb"},
      {"صديق", "sˤadiːq"},
      {"يقرأ", "jaqraʔ"}}},
    {'J',
     "Japanese",
     {{"家", "いえ"}, {"水", "みず"}, {"本", "ほん"}, {"友達", "ともだち"}, {"読む", "よむ"}}},
};

// Ends the whole run with exit code 1 when the file cannot be written, as no picture makes sense
// without its input.
void Put(const QString& path, const std::string& bytes) {
    if (!Platform::ReplaceFile(QFile::encodeName(path).toStdString(), bytes, nullptr,
                               Platform::TOldVersion::NoBackup))
        std::exit(1);
}

// Upper case without leading zeros, as the records below write ids and links: 10 gives "A", 16
// gives "10". A 32-bit number takes eight digits at most, so the buffer has room.
std::string Hex(std::uint32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", n);
    return text;
}

void WriteLearnersFiles(const QString& dir) {
    VocEngine::TVocSettings settings;
    settings.SetVocFileName("words.voc");
    settings.SetLang1Name("Russian");
    settings.SetLang2Name("English");
    settings.SetStartPage(1);
    Put(dir + "/voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
    VocEngine::TLangSet langs;
    langs.SetMagic();
    langs.SetId(1, 'E');
    langs.SetName(1, "English");
    // Slot 1 is taken by English, so the four scripts fill slots 2 to 5.
    int slot = 2;
    for (const TScript& s : Scripts) {
        langs.SetId(slot, static_cast<std::uint8_t>(s.id));
        langs.SetName(slot++, s.language);
    }
    Put(dir + "/langset.cfg", std::string(langs.Bytes.begin(), langs.Bytes.end()));
    // English words get ids 1..5; the others follow, each linked both ways with its English one.
    std::string file = "Vocabulary u0.1";
    // Ids run on through the scripts: Russian gets 6 to 10, Greek 11 to 15, Arabic 16 to 20,
    // Japanese 21 to 25.
    std::uint32_t next = 6;
    std::vector<std::vector<std::uint32_t>> links(5);
    std::string others;
    for (const TScript& s : Scripts)
        for (std::size_t k = 0; k < s.words.size(); ++k) {
            const std::uint32_t id = next++;
            links[k].push_back(id);
            // The literals are split because a hex escape swallows every hex digit after it:
            // "\x08" joined to "00" would be one escape. The closing zero byte is added as a
            // string of length one, since a "\0" literal would append nothing. For the second
            // Russian word the id is 7 and the link 2.
            others += std::string("\x01\x02") + s.words[k].first + "\x03" + s.words[k].second +
                      "\x07" + Hex(id) + "\x05" + s.id +
                      "\x08"
                      "00\x04" +
                      Hex(k + 1) + std::string(1, '\0');
        }
    for (std::size_t k = 0; k < 5; ++k) {
        // "E" stands in a literal of its own for the same reason, being a hex digit itself. The
        // record stays open here for its links: "house" gets 6, B, 10 and 15, one per script.
        file += std::string("\x01\x02") + English[k] + "\x07" + Hex(k + 1) +
                "\x05"
                "E\x08"
                "00";
        for (const std::uint32_t id : links[k]) file += "\x04" + Hex(id);
        file += std::string(1, '\0');
    }
    // English records go first, so the file lists its words in the order of their ids, although
    // the loop above had to collect the others' ids before the English links could be written.
    Put(dir + "/words.voc", file + others);
    Put(dir + "/setup.ini", std::string(1, '\x01'));
    Put(dir + "/dovaziva.dat", "");
    Put(dir + "/notebook.txt", "");
}

// The rounds of event processing let pending layout and paint work finish before the grab. A
// picture that cannot be saved is reported and the run goes on, unlike in Put.
void Shoot(QWidget* window, const QString& file) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks its platform plugin then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 2) {
        std::fprintf(stderr, "usage: script_shots DIR\n");
        return 2;
    }
    // Made absolute before the current folder changes below; a relative DIR would otherwise end up
    // in the temporary folder and be deleted with it.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    WriteLearnersFiles(folder.path());
    QDir::setCurrent(folder.path());
    Platform::SetExecutablePathForTests(
        QFile::encodeName(folder.path() + "/tolvane").toStdString());
    TPrintedBoxes dialogs;
    // Registered before the units start, so that a box shown during the start is already answered.
    Platform::SetDialogs(&dialogs);
    Program::StartUnits();
    // A fixed seed, so that the random draws repeat from run to run.
    Platform::SeedRandom(20261216u);
    Program::CreateWindows();
    VocEngine::LoadVocabulary();

    VocabularyForm->ShowWindow();
    VocabularyForm->findChild<QCheckBox*>(QStringLiteral("AutoSwapCheck"))->setChecked(false);
    for (const TScript& s : Scripts) {
        VocabularyForm->findChild<QTabWidget*>(QStringLiteral("TabbedVocabulary"))
            ->setCurrentIndex(1);
        // The text must equal a name written to langset.cfg: a box that is not editable ignores a
        // text it has no item for.
        VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang1"))
            ->setCurrentText(QString::fromLatin1(s.language));
        VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang2"))
            ->setCurrentText(QStringLiteral("English"));
        VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"))->SetItemIndex(0);
        // Emitted by hand, so that what is connected to a click runs for the first row before the
        // picture is taken.
        emit VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"))->Click();
        Shoot(VocabularyForm,
              out + "/any-script-" + QString::fromLatin1(s.language).toLower() + ".png");
    }
    // The Teacher page asks in the direction that shows an Arabic word.
    VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang1"))
        ->setCurrentText(QStringLiteral("Arabic"));
    // Lang2 still holds English from the last round of the loop, so only Lang1 had to change.
    VocabularyForm->findChild<QTabWidget*>(QStringLiteral("TabbedVocabulary"))->setCurrentIndex(0);
    // Each showing asks a word drawn at random: shown again until it is one written right to left.
    for (int tries = 0;
         tries < 200 &&
         !VocabularyForm->findChild<QLabel*>(QStringLiteral("AskedWord"))->text().isRightToLeft();
         ++tries) {
        // Hidden first, so that ShowWindow counts as a new showing. After 200 tries the loop gives
        // up and the picture shows whatever word is asked then.
        VocabularyForm->hide();
        VocabularyForm->ShowWindow();
        VocabularyForm->findChild<QTabWidget*>(QStringLiteral("TabbedVocabulary"))
            ->setCurrentIndex(0);
    }
    Shoot(VocabularyForm, out + "/any-script-teacher.png");
    VocabularyForm->hide();
    // The windows go while app still exists, as widgets must not outlive QApplication.
    Program::DestroyWindows();
    return 0;
}
