// Draws every window of the program, as created at start in a learner's folder with a few words,
// languages and a task, into PNG files: `window_shots [--dark] DIR`. For comparing the windows
// before and after a change (`compare -metric AE`) and for the pictures of docs/screenshots.
// Boxes that the start would show are answered OK. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise; honours QT_SCALE_FACTOR. `--dark` draws them under a dark desktop palette.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "PrintedBoxes.h"
#include "engine/VocEngine.h"
#include "exchange/SyncMerge.h"
#include "launcher/Program.h"
#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Form.h"
#include "platform/ProgramPath.h"
#include "platform/Random.h"
#include "support/FakeSpeech.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskStore.h"
#include "tasks/Warning.h"
#include "teacher/AnswerHistory.h"
#include "teacher/EqulsView.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/StatisticsU.h"
#include "teacher/Teacher.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ExportU.h"
#include "vocabulary/ImportU.h"
#include "vocabulary/MergeU.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/RestoreU.h"
#include "vocabulary/StudyU.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/VoicesU.h"
#include "vocabulary/WelcomeU.h"

namespace {

// A window shown modally (the warning of a due task) is drawn and closed, not waited on.
class DrawAndClose final : public Platform::ModalRunner {
  public:
    explicit DrawAndClose(QString dir) : dir_(std::move(dir)) {}
    void Run(TForm* form) override {
        form->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        form->grab().save(dir_ + "/" + form->objectName() + "-modal.png");
        form->hide();
    }

  private:
    QString dir_;
};

void Put(const QString& path, const std::string& bytes) {
    if (!Platform::ReplaceFile(QFile::encodeName(path).toStdString(), bytes)) std::exit(1);
}

// A learner's folder: English and Czech, three words linked both ways, one task due soon.
void WriteLearnersFiles(const QString& dir) {
    VocEngine::TVocSettings settings;
    settings.SetVocFileName("words.voc");
    settings.SetLang1Name("English");
    settings.SetLang2Name("Czech");
    Put(dir + "/voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
    VocEngine::TLangSet langs;
    langs.SetMagic();
    langs.SetId(1, 'E');
    langs.SetName(1, "English");
    langs.SetId(2, 'C');
    langs.SetName(2, "Czech");
    Put(dir + "/langset.cfg", std::string(langs.Bytes.begin(), langs.Bytes.end()));
    // One literal, taken whole: the records hold zero bytes.
    static const char records[] =
        "Vocabulary v0.1"
        "\x01\x02house\x03haus\x07"
        "1\x05"
        "E\x08"
        "00\x04"
        "2\x06"
        "building\x00"
        "\x01\x02"
        "d\xF9m\x07"
        "2\x05"
        "C\x08"
        "00\x04"
        "1\x00"
        "\x01\x02tree\x07"
        "3\x05"
        "E\x08"
        "02";
    const std::string words(records, sizeof records - 1);
    Put(dir + "/words.voc", words);
    // Versions of the vocabulary that earlier saves kept, at fixed times: before the last word,
    // before the second, and one that is no vocabulary.
    QDir(dir).mkdir(QStringLiteral("backups"));
    const std::size_t second = words.find('\x01', 16), third = words.find('\x01', second + 1);
    Put(dir + "/backups/words.voc.20261215-194210", words.substr(0, third));
    Put(dir + "/backups/words.voc.20261214-081503", words.substr(0, second));
    Put(dir + "/backups/words.voc.20261201-170000", "not a vocabulary");
    Put(dir + "/setup.ini", std::string(1, '\x03'));
    Dovaziva::TTask task;
    task.SetTaskText("Czech lesson");
    task.SetTaskDate(Platform::DayNumber(2026, 12, 17));
    task.SetPreWarning(3);
    Put(dir + "/dovaziva.dat",
        std::string(reinterpret_cast<const char*>(task.Bytes().data()), Dovaziva::TTask::Size));
    Put(dir + "/notebook.txt", "Verbs of motion\r\nReview on Friday");
    // A learner's answers of the last months, more of them lately, most exact.
    AnswerHistory::TAnswers answers;
    const int today = Platform::DayNumber(2026, 12, 15);
    for (int ago = 200; ago >= 0; --ago) {
        const int count = ago % 7 == 3 ? 0 : (220 - ago) / 12 + (ago * 7) % 5;
        for (int i = 0; i < count; ++i) {
            const bool exact = (i * 3 + ago) % 4 != 0;
            answers.push_back({today - ago, 1 + i % 3,
                               static_cast<std::uint8_t>(exact ? 100 : 20 + (i * 13) % 70), exact});
        }
    }
    Put(dir + "/words.voc.history", AnswerHistory::HistoryBytes(answers));
}

// A dark desktop's colours, as a dark theme gives them to every program.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(45, 45, 45), base(30, 30, 30), text(230, 230, 230), grey(127, 127, 127);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, disabled ? grey : text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Text, disabled ? grey : text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, disabled ? grey : text);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::Light, QColor(80, 80, 80));
        dark.setColor(group, QPalette::Midlight, QColor(62, 62, 62));
        dark.setColor(group, QPalette::Mid, QColor(35, 35, 35));
        dark.setColor(group, QPalette::Dark, QColor(20, 20, 20));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
        dark.setColor(group, QPalette::PlaceholderText, grey);
    }
    return dark;
}

void Shoot(QWidget* window, const QString& file) {
    window->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    window->hide();
    QApplication::processEvents();
}

// The learning options at work: the Teacher tab counting the words due (house and tree are due
// today), and the closest answer to "dum" for the Czech word dům.
void ShootLearningOptions(const QString& out) {
    Schedule::ReplaceEntries(
        {Schedule::FromLadder(1, Platform::Today(), 1, Schedule::CheckOf("house")),
         Schedule::FromLadder(3, Platform::Today() - 2, 2, Schedule::CheckOf("tree"))});
    LearningOptions::Options.ShowClosestAnswer = true;
    VocabularyForm->findChild<QAction*>(QStringLiteral("DueWordsFirstItem"))->trigger();
    VocabularyForm->show();
    VocabularyForm->findChild<QTabWidget*>(QStringLiteral("TabbedVocabulary"))->setCurrentIndex(0);
    Shoot(VocabularyForm, out + QStringLiteral("/vocabulary-due.png"));

    Teacher::TCheck check;
    check.Checked = true;
    check.AskedWordText = "house";
    check.EqulsLines = {"d\xF9m (building)"};
    check.Result = "Some errors, average ratio of succes: 67%";
    check.Closest = Teacher::TClosestAnswer{{"d", "\xF9", "m"}, {false, true, false}};
    EqulsListForm->ShowCheck(check);
    QFile::remove(out + QStringLiteral("/equivalents-closest.png"));
    QFile::rename(out + QStringLiteral("/EqulsListForm-modal.png"),
                  out + QStringLiteral("/equivalents-closest.png"));
}

// The Study window in each way of asking, over a vocabulary of twelve English words with their
// Czech equivalents: a flashcard with its answer shown, a wrong choice with the right one
// marked, a typed answer with a letter wrong beside the closest accepted one.
void ShootStudy(const QString& dir, const QString& out) {
    const char* const pairs[][3] = {{"house", "d\xF9m", "building"},
                                    {"tree", "strom", ""},
                                    {"water", "voda", ""},
                                    {"bread",
                                     "chl\xE9"
                                     "b",
                                     ""},
                                    {"cat", "ko\xE8ka", "pet"},
                                    {"dog", "pes", ""},
                                    {"book", "kniha", ""},
                                    {"sun", "slunce", ""},
                                    {"moon",
                                     "m\xECs\xED"
                                     "c",
                                     ""},
                                    {"milk", "ml\xE9ko", ""},
                                    {"apple", "jablko", "fruit"},
                                    {"river",
                                     "\xF8"
                                     "eka",
                                     ""}};
    std::string words = "Vocabulary v0.1";
    const auto hex = [](int n) { return QString::number(n, 16).toUpper().toStdString(); };
    for (int i = 0; i < 12; ++i) {
        const int english = 2 * i + 1, czech = 2 * i + 2;
        words += std::string("\x01\x02") + pairs[i][0] + "\x07" + hex(english) +
                 "\x05"
                 "E\x08"
                 "00" +
                 "\x04" + hex(czech) + (*pairs[i][2] ? std::string("\x06") + pairs[i][2] : "") +
                 '\0';
        words += std::string("\x01\x02") + pairs[i][1] + "\x07" + hex(czech) +
                 "\x05"
                 "C\x08"
                 "00" +
                 "\x04" + hex(english) + '\0';
    }
    Put(dir + "/study.voc", words);
    VocEngine::VocSettings.SetVocFileName("study.voc");
    VocEngine::LoadVocabulary();
    Platform::SeedRandom(7);
    StudyForm->Open('E', 'C', QStringLiteral("English"), QStringLiteral("Czech"));
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers held = {}) {
        QTest::keyClick(StudyForm->focusWidget() ? StudyForm->focusWidget() : StudyForm, k, held);
        settle();
    };
    settle();
    key(Qt::Key_1, Qt::ControlModifier);
    key(Qt::Key_Space);
    StudyForm->grab().save(out + "/study-flashcards.png");
    key(Qt::Key_3);
    key(Qt::Key_2, Qt::ControlModifier);
    const Study::TQuestion* question = Study::Current();
    const int wrong = question && question->RightOption == 0 ? 1 : 0;
    key(static_cast<Qt::Key>(Qt::Key_1 + wrong));
    StudyForm->grab().save(out + "/study-choice.png");
    key(Qt::Key_Return);
    key(Qt::Key_3, Qt::ControlModifier);
    question = Study::Current();
    std::string typed = question && !question->Answers.empty() ? question->Answers[0].Text : "x";
    typed[typed.size() / 2] = typed[typed.size() / 2] == 'a' ? 'e' : 'a';
    StudyForm->findChild<QLineEdit*>(QStringLiteral("AnswerEdit"))
        ->setText(Platform::ToQt(typed, Platform::TextKind::VocabularyText));
    key(Qt::Key_Return);
    StudyForm->grab().save(out + "/study-typed.png");
    StudyForm->hide();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool dark = argc == 3 && std::strcmp(argv[1], "--dark") == 0;
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: window_shots [--dark] DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[argc - 1])).absolutePath();
    QDir().mkpath(out);
    QApplication app(argc, argv);
    if (dark) QApplication::setPalette(DarkPalette());
    // The voices a desktop with espeak-ng offers, never the machine's own.
    FakeSpeech speech;
    speech.VoicesOf = {{"cs_CZ", {"Czech"}},
                       {"en_GB", {"English (Great Britain)"}},
                       {"en_US", {"English (America)", "English (America)+Annie"}}};
    QTemporaryDir folder;
    // What the program keeps per device goes to the drawing's own folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path() + "/state"));
    WriteLearnersFiles(folder.path());
    QDir::setCurrent(folder.path());
    Platform::SetExecutablePathForTests(
        QFile::encodeName(folder.path() + "/tolvane").toStdString());
    Platform::SetTodayForTests(Platform::DayNumber(2026, 12, 15));
    Platform::SetDateConventionForTests(Platform::DateConvention{"dd.mm.yyyy", '.'});
    TPrintedBoxes dialogs;
    Platform::SetDialogs(&dialogs);
    DrawAndClose modal(out);
    Platform::SetModalRunner(&modal);

    Program::StartUnits();
    Program::CreateWindows();
    const std::pair<QWidget*, const char*> windows[] = {
        {Tolvane, "launcher"},
        {VodirazuForm, "tasks"},
        {AddTask, "add-task"},
        {EditTask, "edit-task"},
        {SetupForm, "vocabulary-setup"},
        {AddNew_Form, "word-entry"},
        {ModifyForm, "modify-word"},
        {WarningForm, "warning"},
        {TolvaneSetup, "launcher-setup"},
        {NotebookForm, "notebook"},
        {EqulsListForm, "equivalents"},
        {RestoreForm, "restore"},
        {ExportForm, "export"},
        {StatisticsForm, "statistics"},
        {VoicesForm, "voices"},
        {WelcomeForm, "welcome"},
        {MergeForm, "merge"},
    };
    // A word two devices changed differently, waiting for the learner's choice.
    SyncMerge::PendingConflicts() = {{1, {"house", "haus", 'E'}, {"home", "", 'E'}}};
    MergeForm->ShowConflicts();
    MergeForm->hide();
    // Two words answered, so that the Statistics window's forecast has bars.
    Schedule::ReplaceEntries(
        {Schedule::FromLadder(1, Platform::Today() + 2, 2, Schedule::CheckOf("house")),
         Schedule::FromLadder(3, Platform::Today() + 9, 4, Schedule::CheckOf("tree"))});
    for (const auto& [window, name] : windows) Shoot(window, out + "/" + name + ".png");
    // The import window as a learner meets it: a spreadsheet's words, one of them in a script
    // the vocabulary cannot store (drawn by the modal showing, as ImportForm-modal.png).
    Put(folder.path() + "/spreadsheet.csv",
        "English,Czech,Czech (pronunciation)\nhouse,d\xC5\xAFm,du:m\ntree,strom,\n"
        "cat,ko\xC4\x8Dka,\ntea,\xE8\x8C\xB6,\n");
    ImportForm->ImportFile(QFile::encodeName(folder.path() + "/spreadsheet.csv").toStdString());
    auto* pages = VocabularyForm->findChild<QTabWidget*>();
    for (int page = 0; pages && page < pages->count(); ++page) {
        VocabularyForm->show();
        pages->setCurrentIndex(page);
        Shoot(VocabularyForm, out + QStringLiteral("/vocabulary-page%1.png").arg(page));
    }
    ShootLearningOptions(out);
    ShootStudy(folder.path(), out);
    Program::DestroyWindows();
    Platform::SetDialogs(nullptr);
    Platform::SetModalRunner(nullptr);
    return 0;
}
