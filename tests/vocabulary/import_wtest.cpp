// The import window as a learner meets it: Ctrl+I or the word lists' context menu, a file of
// another program chosen, the first rows shown, the columns of a spreadsheet without a header
// mapped, the counts, the fields the vocabulary cannot store, and the words in the lists and
// in the file once imported; a cancel, a file it cannot read and a second import change nothing.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "vocabulary/ImportU.h"
#include "vocabulary/vocabulary_fixture.h"

using namespace VocabularyTest;
using VocEngine::TVocWord;

namespace {

const std::vector<Word> HouseHaus = {{"house", "", 1, English, 0, {{2, ""}}},
                                     {"Haus", "", 2, German, 0, {{1, ""}}}};

// KWordQuiz's way of writing two entries: one known already, one new with a pronunciation and
// a comment.
const char* const AnimalsKvtml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">
<kvtml version="2.0">
  <information><generator>kwordquiz</generator><title>Animals</title></information>
  <identifiers>
    <identifier id="0"><name>English</name><locale>en</locale></identifier>
    <identifier id="1"><name>German</name><locale>de</locale></identifier>
  </identifiers>
  <entries>
    <entry id="0">
      <translation id="0"><text>house</text></translation>
      <translation id="1"><text>Haus</text></translation>
    </entry>
    <entry id="1">
      <translation id="0"><text>tree</text><pronunciation>tri:</pronunciation></translation>
      <translation id="1"><text>Baum</text><comment>der</comment></translation>
    </entry>
  </entries>
</kvtml>
)";

class Import : public VocabularyFixture {
  protected:
    void StartWith(const std::vector<Word>& words) {
        WriteFiles(words, "English", "German", 1);
        StartProgram();
        ShowVocabulary();
    }

    // The learner's own files, to compare after what should change nothing.
    struct TFiles {
        std::string words, langset, backups;
        bool operator==(const TFiles&) const = default;
    };
    TFiles Files() const {
        return {WorkFile("words.voc"), WorkFile("langset.cfg"),
                QDir(QString::fromStdString(WorkPath("backups")))
                    .entryList(QDir::Files)
                    .join(QLatin1Char(' '))
                    .toStdString()};
    }

    // Ctrl+I in the vocabulary window with the focus on `where`, the file chosen, and
    // `inImport` run in the import window once the file is read.
    void ImportByKey(QWidget* where, const std::string& file,
                     const std::function<void()>& inImport) {
        user.ExpectOpenFile("Import words", WorkPath(file));
        user.ExpectModal("ImportForm", [inImport](QObject*) {
            ASSERT_TRUE(ImportForm->Ready()) << "the window waits before the file is read";
            inImport();
        });
        PressKey(where, Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(user.Done());
    }

    static std::vector<std::string> PreviewRow(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < Control<QTableWidget>(ImportForm, "Preview")->columnCount(); ++c) {
            const QTableWidgetItem* cell =
                Control<QTableWidget>(ImportForm, "Preview")->item(row, c);
            cells.push_back(cell ? cell->text().toStdString() : std::string());
        }
        return cells;
    }
    static std::vector<std::string> PreviewTitles() {
        std::vector<std::string> titles;
        for (int c = 0; c < Control<QTableWidget>(ImportForm, "Preview")->columnCount(); ++c)
            titles.push_back(Control<QTableWidget>(ImportForm, "Preview")
                                 ->horizontalHeaderItem(c)
                                 ->text()
                                 .toStdString());
        return titles;
    }
    static std::vector<std::vector<std::string>> UnstorableRows() {
        const QAbstractItemModel* model = Control<QTreeView>(ImportForm, "UnstorableList")->model();
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < model->columnCount(); ++c)
                row.push_back(model->index(r, c).data().toString().toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    static std::string Counts() {
        return Control<QLabel>(ImportForm, "CountsLab")->text().toStdString();
    }

    // The keyboard's way through a closed combo box: Home, then Down to the item.
    static void ChooseByKeys(QComboBox* box, const QString& item) {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        PressKey(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) PressKey(box, Qt::Key_Down);
    }

    static std::vector<std::string> EqulsOf(const std::string& text, std::uint8_t lang) {
        std::int32_t id = 0;
        const std::int32_t index = VocEngine::FindWord(text, lang, id);
        std::vector<std::string> words;
        if (index < 0) return {"(no word " + text + ")"};
        for (const std::int32_t equ : VocEngine::Vocabulary[static_cast<std::size_t>(index)].Equls)
            if (const std::int32_t at = VocEngine::IndexOfId(equ); at >= 0)
                words.push_back(VocEngine::Vocabulary[static_cast<std::size_t>(at)].Word.str());
        return words;
    }
    static const TVocWord& WordOf(const std::string& text, std::uint8_t lang) {
        std::int32_t id = 0;
        const std::int32_t index = VocEngine::FindWord(text, lang, id);
        static const TVocWord none;
        EXPECT_GE(index, 0) << "no word " << text;
        return index >= 0 ? VocEngine::Vocabulary[static_cast<std::size_t>(index)] : none;
    }

    // The table as the file holds it now, read by the engine's own reader.
    VocEngine::TVocabulary WordsOnDisk() const {
        VocEngine::TVocabulary words;
        EXPECT_TRUE(VocEngine::ParseVocabulary(WorkFile("words.voc"), words));
        return words;
    }
};

TEST_F(Import, KvtmlByKeyShowsItsRowsAndCountsAndTheListsAndTheFileGainTheNewWords) {
    StartWith(HouseHaus);
    PutWorkFile("animals.kvtml", AnimalsKvtml);
    ImportByKey(Control<TWordListBox>(VocabularyForm, "List1"), "animals.kvtml", [this] {
        EXPECT_EQ(ImportForm->windowTitle().toStdString(), "Import");
        EXPECT_EQ(PreviewTitles(),
                  (std::vector<std::string>{"1: English", "2: English (pronunciation)",
                                            "3: English (note)", "4: German",
                                            "5: German (pronunciation)", "6: German (note)"}))
            << "KVTML names its columns itself";
        ASSERT_EQ(Control<QTableWidget>(ImportForm, "Preview")->rowCount(), 2);
        EXPECT_EQ(PreviewRow(1), (std::vector<std::string>{"tree", "tri:", "", "Baum", "", "der"}));
        EXPECT_FALSE(Control<QCheckBox>(ImportForm, "HeaderCheck")->isEnabled())
            << "only a spreadsheet may lack one";
        EXPECT_EQ(Counts(), "New words: 2, new links: 1, new languages: 0, rows refused: 0");
        EXPECT_TRUE(UnstorableRows().empty());
        EXPECT_EQ(Control<QPushButton>(ImportForm, "ImportBtn")->text().toStdString(), "&Import");
        user.ExpectInformation("Imported 2 new words and 1 new links.");
        PressKey(Control<QTableWidget>(ImportForm, "Preview"), Qt::Key_I, Qt::AltModifier);
        // An access key clicks its button a moment later, as the button is drawn pressed.
        EXPECT_TRUE(QTest::qWaitFor([] { return !ImportForm->isVisible(); }));
    });
    EXPECT_FALSE(ImportForm->isVisible());
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house", "tree"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")),
              (std::vector<std::string>{"Baum", "Haus"}));
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "tree");
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")),
              (std::vector<std::string>{"Baum [  ]"}));
    ClickLine(Control<TWordListBox>(VocabularyForm, "List2"), "Baum [  ]");
    EXPECT_EQ(Control<Platform::TMemo>(VocabularyForm, "NotesMemo")->Lines(),
              (std::vector<std::string>{"der"}));

    // Saved once, as the table now is: the new words linked both ways, no twin of "house".
    const VocEngine::TVocabulary disk = WordsOnDisk();
    ASSERT_EQ(disk.size(), 4u);
    EXPECT_EQ(WordOf("tree", English).Pron, "tri:");
    EXPECT_EQ(EqulsOf("tree", English), std::vector<std::string>{"Baum"});
    EXPECT_EQ(EqulsOf("Baum", German), std::vector<std::string>{"tree"});
    EXPECT_EQ(EqulsOf("house", English), std::vector<std::string>{"Haus"});

    // The same file again adds nothing: the window says so and offers no import.
    const TFiles before = Files();
    ImportByKey(Control<QLineEdit>(VocabularyForm, "FindWord"), "animals.kvtml", [] {
        EXPECT_EQ(Counts(), "New words: 0, new links: 0, new languages: 0, rows refused: 0");
        EXPECT_EQ(Control<QLabel>(ImportForm, "RefusalLab")->text().toStdString(),
                  "Nothing new to import: every word and link of this file is in the vocabulary "
                  "already.");
        EXPECT_FALSE(Control<QPushButton>(ImportForm, "ImportBtn")->isEnabled());
        PressKey(Control<QTableWidget>(ImportForm, "Preview"), Qt::Key_Escape);
    });
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->currentText().toStdString(), "English");
}

TEST_F(Import, ASpreadsheetWithoutHeaderIsMappedColumnByColumnWithTheKeyboard) {
    StartWith(HouseHaus);
    // Czech is no language of the set yet; the second column is its pronunciation.
    PutWorkFile("lesson.csv",
                "dog,dog,pes\r\ncat,kat,ko\xC4\x8D"
                "ka\r\nhouse,haus,d\xC5\xAFm\r\n");
    ImportByKey(Control<TWordListBox>(VocabularyForm, "List2"), "lesson.csv", [this] {
        // Whatever the first row was taken for, the learner says it holds words (Alt+R
        // toggles the box).
        EXPECT_TRUE(Control<QCheckBox>(ImportForm, "HeaderCheck")->isEnabled());
        if (Control<QCheckBox>(ImportForm, "HeaderCheck")->isChecked()) {
            PressKey(Control<QTableWidget>(ImportForm, "Preview"), Qt::Key_R, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return !Control<QCheckBox>(ImportForm, "HeaderCheck")->isChecked(); }));
        }
        EXPECT_FALSE(Control<QCheckBox>(ImportForm, "HeaderCheck")->isChecked());
        ASSERT_EQ(Control<QTableWidget>(ImportForm, "Preview")->rowCount(), 3);
        EXPECT_EQ(PreviewRow(1), (std::vector<std::string>{"cat", "kat", "ko\xC4\x8Dka"}));
        EXPECT_EQ(PreviewTitles(),
                  (std::vector<std::string>{"1: Ignore", "2: Ignore", "3: Ignore"}));
        EXPECT_FALSE(Control<QPushButton>(ImportForm, "ImportBtn")->isEnabled())
            << "no column holds words yet";

        ChooseByKeys(Control<QComboBox>(ImportForm, "ColumnBox"), "Column 1");
        ChooseByKeys(Control<QComboBox>(ImportForm, "RoleBox"), "English");
        ChooseByKeys(Control<QComboBox>(ImportForm, "ColumnBox"), "Column 3");
        user.ExpectInput("New language", "Name of the language:", "", "Czech");
        ChooseByKeys(Control<QComboBox>(ImportForm, "RoleBox"), "New language...");
        EXPECT_EQ(Control<QComboBox>(ImportForm, "RoleBox")->currentText().toStdString(), "Czech");
        ChooseByKeys(Control<QComboBox>(ImportForm, "ColumnBox"), "Column 2");
        ChooseByKeys(Control<QComboBox>(ImportForm, "RoleBox"), "Czech (pronunciation)");
        EXPECT_EQ(PreviewTitles(),
                  (std::vector<std::string>{"1: English", "2: Czech (pronunciation)", "3: Czech"}));
        EXPECT_EQ(Counts(),
                  "New words: 5, new links: 3, new languages: 1 (Czech), rows refused: 0");
        user.ExpectInformation("Imported 5 new words and 3 new links.");
        Control<QPushButton>(ImportForm, "ImportBtn")->setFocus();
        PressKey(Control<QPushButton>(ImportForm, "ImportBtn"), Qt::Key_Space);
    });
    // The language set gained Czech, on disk too; the window's languages stay chosen.
    EXPECT_NE(VocEngine::LangIdOf("Czech"), 0);
    VocEngine::TLangSet onDisk;
    ASSERT_TRUE(onDisk.Assign(WorkFile("langset.cfg")));
    bool czech = false;
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot)
        czech = czech || onDisk.Name(slot) == "Czech";
    EXPECT_TRUE(czech);
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->currentText().toStdString(), "English");
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang2")->currentText().toStdString(), "German");
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"cat", "dog", "house"}));

    const std::uint8_t cz = VocEngine::LangIdOf("Czech");
    EXPECT_EQ(WordOf("ko\xE8ka", cz).Pron, "kat") << "kept in the code page";
    EXPECT_EQ(EqulsOf("house", English), (std::vector<std::string>{"Haus", "d\xF9m"}));
    EXPECT_EQ(EqulsOf("d\xF9m", cz), std::vector<std::string>{"house"});
    EXPECT_EQ(WordsOnDisk().size(), 7u);
}

TEST_F(Import, FieldsTheVocabularyCannotStoreAreListedAndTheRestImportedOrNothing) {
    StartWith(HouseHaus);
    // A classic vocabulary holds the Windows-1250 code page: no Chinese, no emoji, no Cyrillic.
    PutWorkFile("mixed.tsv",
                "English\tGerman\n"
                "dog\tHund\n"
                "cat\tKatze \xE7\x8C\xAB\n"
                "smile\t\xF0\x9F\x98\x80\n"
                "bread\tBrot\n"
                "\xD0\xB4\xD0\xBE\xD0\xBC\tHaus\n");
    const std::vector<std::vector<std::string>> listed = {
        {"2", "3", "2", "\xE7\x8C\xAB  U+732B"},
        {"3", "4", "2", "\xF0\x9F\x98\x80  U+1F600"},
        {"5", "6", "1", "\xD0\xB4  U+0434"},
    };
    // First the learner looks and leaves: nothing changes.
    const TFiles untouched = Files();
    ImportByKey(Control<TWordListBox>(VocabularyForm, "List1"), "mixed.tsv", [&listed] {
        EXPECT_EQ(UnstorableRows(), listed);
        EXPECT_EQ(Control<QPushButton>(ImportForm, "ImportBtn")->text().toStdString(),
                  "&Import the rest");
        EXPECT_EQ(Control<QLabel>(ImportForm, "RefusalLab")->text().toStdString(),
                  "3 fields below are left out if you import the rest.");
        Control<QPushButton>(ImportForm, "CancelBtn")->click();
    });
    EXPECT_EQ(Files(), untouched);
    EXPECT_EQ(VocEngine::WordCount, 2);

    // Then imports the rest: what can be stored is, nothing is cut or replaced.
    ImportByKey(Control<TWordListBox>(VocabularyForm, "List1"), "mixed.tsv", [this, &listed] {
        EXPECT_EQ(UnstorableRows(), listed);
        user.ExpectInformation("Imported 6 new words and 2 new links.");
        Control<QPushButton>(ImportForm, "ImportBtn")->click();
    });
    EXPECT_EQ(EqulsOf("dog", English), std::vector<std::string>{"Hund"});
    EXPECT_EQ(EqulsOf("bread", English), std::vector<std::string>{"Brot"});
    EXPECT_EQ(EqulsOf("Haus", German), std::vector<std::string>{"house"});
    for (const TVocWord& word : WordsOnDisk())
        EXPECT_EQ(word.Word.view().find("Katze"), std::string::npos)
            << "a field left out is left whole";
}

TEST_F(Import, CancelWhileReadingOrImportingLeavesTheTableAndEveryFileAsTheyWere) {
    StartWith(HouseHaus);
    // Long enough for both the reading and the merge to report their progress.
    std::string sheet = "English,German\n";
    for (int i = 0; i < 6000; ++i)
        sheet += "word" + std::to_string(i) + ",Wort" + std::to_string(i) + "\n";
    PutWorkFile("long.csv", sheet);
    const TFiles before = Files();
    // The learner presses Cancel as soon as the bar moves, while `armed`.
    bool armed = true;
    int cancels = 0;
    QObject::connect(Control<QProgressBar>(ImportForm, "ProgressBar"), &QProgressBar::valueChanged,
                     ImportForm, [&armed, &cancels](int value) {
                         if (!armed || value == 0 || !ImportForm->Busy()) return;
                         ++cancels;
                         Control<QPushButton>(ImportForm, "CancelBtn")->click();
                     });

    // While reading: the window came up for the long file, and goes with nothing read.
    user.ExpectOpenFile("Import words", WorkPath("long.csv"));
    PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(ImportForm->isVisible());

    // While importing: the counts were shown, the import began and was cancelled.
    armed = false;
    ImportByKey(Control<TWordListBox>(VocabularyForm, "List1"), "long.csv", [&armed] {
        EXPECT_EQ(Counts(), "New words: 12000, new links: 6000, new languages: 0, rows refused: 0");
        armed = true;
        Control<QPushButton>(ImportForm, "ImportBtn")->click();
    });
    EXPECT_EQ(cancels, 2);
    EXPECT_FALSE(ImportForm->isVisible());
    EXPECT_EQ(VocEngine::WordCount, 2);
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              std::vector<std::string>{"house"});
    EXPECT_EQ(Files(), before);
}

TEST_F(Import, AFileItCannotReadIsToldAndChangesNothing) {
    StartWith(HouseHaus);
    PutWorkFile("broken.kvtml", "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><entries><entry");
    PutWorkFile("notes.doc", "dog,Hund\n");
    // The window tells what the reader found, as the reader words it.
    Exchange::TTable table;
    std::string readerSays;
    ASSERT_EQ(
        Exchange::ReadTable(WorkPath("broken.kvtml"), Exchange::TFormat::Kvtml, table, readerSays),
        Exchange::TOutcome::Failed);
    ASSERT_FALSE(readerSays.empty());
    struct Case {
        const char* file;
        std::string told;
    };
    const Case cases[] = {
        {"broken.kvtml", readerSays},
        {"notes.doc",
         "Tolvane imports words from KVTML (.kvtml), CSV (.csv), TSV (.tsv) and Anki's notes in "
         "plain text (.txt)."},
        {"missing.csv", ""},
    };
    const TFiles before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string told = c.told;
        if (told.empty()) {
            ASSERT_EQ(Exchange::ReadTable(WorkPath(c.file), Exchange::TFormat::Csv, table, told),
                      Exchange::TOutcome::Failed);
        }
        user.ExpectOpenFile("Import words", WorkPath(c.file));
        user.ExpectInformation(told);
        PressKey(Control<TWordListBox>(VocabularyForm, "List2"), Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(user.Done());
        EXPECT_FALSE(ImportForm->isVisible());
    }
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(VocEngine::WordCount, 2);
}

}  // namespace
