// The export window as a learner meets it: Ctrl+E (from any field) or the word lists' context
// menu, a format and the languages chosen with the keyboard, the file named; what is written
// is read back as the other program would read it. A name that is one of Tolvane's own files
// is refused, so that an export never replaces the vocabulary.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "vocabulary/ExportU.h"
#include "vocabulary/vocabulary_fixture.h"

using namespace VocabularyTest;

namespace {

// house in three languages (a note on the Spanish link), tree with a German pronunciation.
const std::vector<Word> SomeWords = {
    {"house", "", 1, English, 0, {{2, ""}, {3, "la"}}},
    {"Haus", "", 2, German, 0, {{1, ""}}},
    {"casa", "", 3, Spanish, 0, {{1, ""}}},
    {"tree", "", 4, English, 0, {{5, ""}}},
    {"Baum", "ba\xF9m", 5, German, 0, {{4, ""}}},
};

class Export : public VocabularyFixture {
  protected:
    void SetUp() override {
        WriteFiles(SomeWords, "English", "German", 1);
        StartProgram();
        ShowVocabulary();
    }

    // Ctrl+E with the focus on `where`; `inExport` runs in the export window.
    void ExportByKey(QWidget* where, const std::function<void()>& inExport) {
        user.ExpectModal("ExportForm", [inExport](QObject*) { inExport(); });
        PressKey(where, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(user.Done());
        EXPECT_FALSE(ExportForm->isVisible());
    }

    // A right click on a word list (its viewport takes the mouse) and "Export..." chosen from
    // the menu it opens.
    void ExportByMenu(QAbstractScrollArea* list, const std::function<void()>& inExport) {
        QWidget* where = list->viewport();
        user.ExpectModal("ExportForm", [inExport](QObject*) { inExport(); });
        bool chosen = false;
        QTimer::singleShot(0, [&chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            std::vector<std::string> items;
            for (QAction* item : menu->actions()) items.push_back(item->text().toStdString());
            EXPECT_EQ(items,
                      (std::vector<std::string>{"Import...", "Export...", "Speak", "Study..."}));
            for (QAction* item : menu->actions()) {
                if (item->text() != "Export...") continue;
                EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
            menu->close();
        });
        const QPoint inside = where->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, where->mapToGlobal(inside));
        QApplication::sendEvent(where, &event);
        EXPECT_TRUE(chosen) << "the menu offers \"Export...\"";
        EXPECT_TRUE(user.Done());
    }

    // Alt and the access key: the control is clicked a moment later, as it is drawn pressed.
    static void AccessKey(Qt::Key key, const std::function<bool()>& done) {
        PressKey(Control<QComboBox>(ExportForm, "FormatBox"), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(done)) << "Alt+" << QKeySequence(key).toString().toStdString();
    }

    static void ChooseFormat(int index) {
        PressKey(Control<QComboBox>(ExportForm, "FormatBox"), Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            PressKey(Control<QComboBox>(ExportForm, "FormatBox"), Qt::Key_Down);
        ASSERT_EQ(Control<QComboBox>(ExportForm, "FormatBox")->currentIndex(), index);
    }

    // Ticks the languages with the keyboard: "Only the languages ticked" by its access key,
    // then each language reached with the arrows and ticked with the space bar.
    static void TickOnly(const std::vector<std::string>& names) {
        AccessKey(Qt::Key_O, [] {
            return Control<QRadioButton>(ExportForm, "ChosenLangsRadio")->isChecked();
        });
        ASSERT_TRUE(Control<QListWidget>(ExportForm, "LangList")->isEnabled());
        QListWidget* list = Control<QListWidget>(ExportForm, "LangList");
        for (int row = 0; row < list->count(); ++row) {
            const std::string name = list->item(row)->text().toStdString();
            if (std::find(names.begin(), names.end(), name) == names.end()) continue;
            list->setFocus();
            PressKey(list, Qt::Key_Home);
            for (int i = 0; i < row; ++i) PressKey(list, Qt::Key_Down);
            PressKey(list, Qt::Key_Space);
            EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << name;
        }
    }

    // The file read back as the other program reads it: the header's names and the rows.
    struct Read {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
    };
    Read ReadBack(const std::string& name, Exchange::TFormat format) const {
        Exchange::TTable table;
        std::string error;
        EXPECT_EQ(Exchange::ParseTable(WorkFile(name), format, table, error),
                  Exchange::TOutcome::Done)
            << error;
        Read read;
        for (const QString& title : table.Header) read.header.push_back(title.toStdString());
        for (const auto& row : table.Rows) {
            std::vector<std::string> cells;
            for (const QString& cell : row)
                if (!cell.isEmpty()) cells.push_back(cell.toStdString());
            std::sort(cells.begin(), cells.end());
            read.rows.push_back(cells);
        }
        std::sort(read.rows.begin(), read.rows.end());
        return read;
    }
    static bool Holds(const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(Export, EachFormatWritesEveryLanguageAndReadsBackAsTheSameMeanings) {
    struct Case {
        int format;  // position in the format box
        Exchange::TFormat written;
        const char* answered;  // the name typed into the save dialog
        const char* file;      // the file that must then exist
    };
    const Case cases[] = {
        {0, Exchange::TFormat::Kvtml, "all", "all.kvtml"},
        {1, Exchange::TFormat::Csv, "all.csv", "all.csv"},
        {2, Exchange::TFormat::Tsv, "all", "all.tsv"},
        {3, Exchange::TFormat::Anki, "anki", "anki.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExportByKey(Control<QLineEdit>(VocabularyForm, "FindWord"), [this, &c] {
            ChooseFormat(c.format);
            EXPECT_TRUE(Control<QRadioButton>(ExportForm, "AllLangsRadio")->isChecked());
            user.ExpectSaveFile("Export words", WorkPath(c.answered));
            user.ExpectInformation("Exported 5 words of 3 languages.");
            AccessKey(Qt::Key_E, [] { return !ExportForm->isVisible(); });
        });
        const Read read = ReadBack(c.file, c.written);
        // Haus and casa are no equivalents of each other: house goes out once with each.
        EXPECT_EQ(read.rows, (std::vector<std::vector<std::string>>{{"Baum", "ba\xC5\xAFm", "tree"},
                                                                    {"Haus", "house"},
                                                                    {"casa", "house", "la"}}));
    }
}

TEST_F(Export, OnlyTheTickedLanguagesAreWritten) {
    ExportByMenu(Control<TWordListBox>(VocabularyForm, "List1"), [this] {
        ChooseFormat(1);
        TickOnly({"English", "Spanish"});
        user.ExpectSaveFile("Export words", WorkPath("two.csv"));
        user.ExpectInformation("Exported 3 words of 2 languages.");
        Control<QPushButton>(ExportForm, "ExportBtn")->click();
    });
    const Read read = ReadBack("two.csv", Exchange::TFormat::Csv);
    EXPECT_TRUE(Holds(read.header, "English") && Holds(read.header, "Spanish"));
    EXPECT_FALSE(Holds(read.header, "German"));
    // tree has no Spanish equivalent and goes out alone.
    EXPECT_EQ(read.rows,
              (std::vector<std::vector<std::string>>{{"casa", "house", "la"}, {"tree"}}));
}

TEST_F(Export, NoLanguageTickedOrOneOfTolvanesOwnFilesChangesNothing) {
    const std::string words = WorkFile("words.voc");
    const std::string langset = WorkFile("langset.cfg");
    PutWorkFile("other.voc", "Vocabulary v0.1");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(WorkPath("backups"))));
    PutWorkFile("backups/words.voc.20200101-000000", "Vocabulary v0.1");
    ExportByKey(Control<TWordListBox>(VocabularyForm, "List2"), [this] {
        AccessKey(Qt::Key_O,
                  [] { return Control<QListWidget>(ExportForm, "LangList")->isEnabled(); });
        user.ExpectInformation("Tick the languages to export, or choose \"All languages\".");
        Control<QPushButton>(ExportForm, "ExportBtn")->click();
        AccessKey(Qt::Key_A,
                  [] { return Control<QRadioButton>(ExportForm, "AllLangsRadio")->isChecked(); });
        // An export is written without a backup: any of Tolvane's files (another vocabulary,
        // a side file, a kept version) is refused, whatever extension the dialog gave it.
        for (const char* own : {"words.voc", "langset.cfg", "other.voc", "learning.ini",
                                "words.voc.schedule", "backups/words.voc.20200101-000000"}) {
            user.ExpectSaveFile("Export words", WorkPath(own));
            user.ExpectInformation(
                "That is one of Tolvane's own files; choose another name for the exported words.");
            Control<QPushButton>(ExportForm, "ExportBtn")->click();
            EXPECT_TRUE(ExportForm->isVisible());
        }
        PressKey(Control<QComboBox>(ExportForm, "FormatBox"), Qt::Key_Escape);
    });
    EXPECT_EQ(WorkFile("words.voc"), words);
    EXPECT_EQ(WorkFile("langset.cfg"), langset);
    EXPECT_EQ(WorkFile("other.voc"), "Vocabulary v0.1");
    EXPECT_EQ(WorkFile("backups/words.voc.20200101-000000"), "Vocabulary v0.1");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(WorkPath("learning.ini"))));
}

}  // namespace
