// The Restore window as a learner meets it: opened from the vocabulary setup by Ctrl+R or the
// context menu, the versions the saves kept, one put back byte for byte, and the program going
// on with what was put back.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "engine/EngineTestUtil.h"
#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskStore.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/StudyOptions.h"
#include "teacher/Teacher.h"
#include "teacher/Voices.h"
#include "vocabulary/RestoreU.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

// The ids 'E' and 'G' are the ones the records in House carry, so a vocabulary made from both
// constants has words in each of the two languages.
const std::vector<DialogsFixture::Language> TwoLanguages = {{"English", 'E'}, {"German", 'G'}};
// Two records that name each other as equivalents: word 1 points to 2 and word 2 to 1. This is
// only the record part; the file on disk compares equal to Header() + House. Counts in the tests
// start from these 2 records.
const std::string House =
    Record({"house", "", 1, 'E', 0, {{2, ""}}}) + Record({"Haus", "", 2, 'G', 0, {{1, ""}}});

// One line of the version list as text, just as the window shows it. With no backups the list
// still holds one row, whose time is the message saying so, so a row count of 1 alone does not
// prove that a version exists.
struct Row {
    std::string time, size, count;
    bool operator==(const Row&) const = default;
};
// Lets a failed comparison or a streamed message show the row's three texts instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.time << " | " << r.size << " | " << r.count << "}";
}

// Drives the windows with simulated clicks and keys. Modal windows and questions run inside the
// click or key press that opens them, so what the scripted user shall do is registered first and
// the input sent after it. Done() then tells whether all that was expected has come.
class Restore : public DialogsFixture {
  protected:
    // The Restore window's controls, by their names.
    static QPushButton* RestoreBtn() { return Control<QPushButton>(RestoreForm, "RestoreBtn"); }
    static QPushButton* CloseBtn() { return Control<QPushButton>(RestoreForm, "CloseBtn"); }
    static QTreeWidget* VersionList() { return Control<QTreeWidget>(RestoreForm, "VersionList"); }
    static QComboBox* FileBox() { return Control<QComboBox>(RestoreForm, "FileBox"); }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // "&Add..." in the vocabulary window: one word with its equivalents, saved at once.
    void AddWord(const char* word, const char* expression) {
        // A new word and a new equivalent are one record each, and the pair is one save. From
        // House the file goes from 2 to 4 records and keeps one more version.
        Click(Control<QPushButton>(VocabularyForm, "AddWordBtn"));
        QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), QString::fromUtf8(word));
        QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"),
                         QString::fromUtf8(expression));
        Click(Control<QPushButton>(AddNew_Form, "AddBtn"));
        // The word is already saved by "AddBtn"; this only closes the window so that the
        // vocabulary window can be used again.
        Click(Control<QPushButton>(AddNew_Form, "CancelBtn"));
    }

    // The setup window from the vocabulary window's "Setup" button; `inSetup` runs in it and
    // the window is left with "&OK".
    void InSetup(const std::function<void()>& inSetup) {
        // Registered before the click below, because the setup window lives and ends inside that
        // click. The function is captured by value, so the handler owns what it calls.
        user.ExpectModal("SetupForm", [inSetup](QObject*) {
            inSetup();
            Click(Control<QPushButton>(SetupForm, "OKBtn"));
        });
        Click(Control<QPushButton>(VocabularyForm, "SetupBtn"));
        // Fails if the setup window did not come up, or if an expectation registered within
        // `inSetup` was left over. Tests that click in the Restore window without their own Done()
        // lean on this one.
        EXPECT_TRUE(user.Done());
    }

    // Ctrl+R in the setup window, with the focus on `where`; `inRestore` runs in the Restore
    // window, which it leaves open: Esc closes it then.
    void RestoreByKey(QWidget* where, const std::function<void()>& inRestore) {
        // The handler runs while the key press below is still being processed, so everything
        // `inRestore` checks happens before RestoreByKey returns.
        user.ExpectModal("RestoreForm", [inRestore](QObject*) {
            inRestore();
            PressKey(VersionList(), Qt::Key_Escape);
        });
        PressKey(where, Qt::Key_R, Qt::ControlModifier);
    }

    // A right click on `where` and "Restore..." chosen from the menu it opens.
    void RestoreByMenu(QWidget* where, const std::function<void()>& inRestore) {
        user.ExpectModal("RestoreForm", [inRestore](QObject*) {
            inRestore();
            Click(CloseBtn());
        });
        bool chosen = false;
        // Queued before the event is sent, since the menu keeps control in its own event loop
        // until it is closed. The timer fires in that loop, when the menu is the active popup, and
        // the reference to `chosen` is still valid then.
        QTimer::singleShot(0, [&chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // An ASSERT in a lambda leaves only the lambda. The test goes on, and the check of
            // `chosen` at the end fails as well.
            ASSERT_NE(menu, nullptr) << "no context menu";
            for (QAction* item : menu->actions()) {
                if (item->text() != "Restore...") continue;
                EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
                chosen = true;
                // A click at the item's place in the menu rather than a trigger of the action, so
                // the item has to be shown and enabled as it would for a learner.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
            // Reached only when no item matched. Without it the menu would stay open and sendEvent
            // would not return.
            menu->close();
        });
        const QPoint inside = where->rect().center();
        // The event carries the place twice, in the widget's own coordinates and on the screen;
        // the latter is where a menu is usually opened.
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, where->mapToGlobal(inside));
        QApplication::sendEvent(where, &event);
        EXPECT_TRUE(chosen) << "the menu offers \"Restore...\"";
    }

    static void ChooseFile(const char* name) {
        // findText gives -1 for a name the box does not hold, which the next line reports together
        // with the name.
        const int index = FileBox()->findText(QString::fromUtf8(name));
        ASSERT_GE(index, 0) << name;
        // The box signals a change only when the index differs, so choosing the file already shown
        // does not make the window read its versions again.
        FileBox()->setCurrentIndex(index);
    }
    static std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (int i = 0; i < FileBox()->count(); ++i)
            names.push_back(FileBox()->itemText(i).toStdString());
        return names;
    }
    // Reads the list afresh on each call. A copy taken before a version is put back still holds
    // the old rows, so tests call this again afterwards.
    static std::vector<Row> Rows() {
        std::vector<Row> rows;
        QTreeWidget* list = VersionList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            // A hidden count column gives "-", which keeps it apart from a shown column with an
            // empty cell.
            rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                            list->isColumnHidden(2) ? "-" : item->text(2).toStdString()});
        }
        return rows;
    }
    // Empty when the column is hidden, the sign that the chosen file is one whose contents are not
    // counted.
    static std::string CountHeader() {
        QTreeWidget* list = VersionList();
        return list->isColumnHidden(2) ? "" : list->headerItem()->text(2).toStdString();
    }
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to the list itself.
    static void ChooseRow(int row) {
        QTreeWidget* list = VersionList();
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << "no row " << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    // Puts back the one version kept of each file, uncounted, answering its question Yes.
    void PutBackTheOnlyVersionOf(std::initializer_list<const char*> names) {
        // Works once for each file: putting a version back keeps the one it replaces, so a second
        // call for the same name would find two rows and stop at the size check.
        for (const std::string name : names) {
            ChooseFile(name.c_str());
            ASSERT_EQ(Rows().size(), 1u) << name;
            EXPECT_EQ(CountHeader(), "") << name;
            ChooseRow(0);
            // The question must quote the time exactly as the row shows it, so the expected text
            // is built from the row itself, before the click that asks it.
            user.ExpectQuestion("Put back \"" + name + "\" as it was on " + Rows()[0].time +
                                    "? Its present version is kept as a backup.",
                                true);
            Click(RestoreBtn());
            EXPECT_TRUE(user.Done()) << name;
        }
    }
    // The list shows whole seconds, so the result may lie up to a second before the real moment.
    // Text that is no time, such as the message of an empty list, gives an invalid QDateTime.
    static QDateTime TimeOf(const Row& row) {
        return QDateTime::fromString(QString::fromStdString(row.time), "yyyy-MM-dd HH:mm:ss");
    }
    // The size column holds the plain number of bytes, without separators or a unit, so 112 bytes
    // are "112".
    static std::string Size(const std::string& bytes) { return std::to_string(bytes.size()); }

    // The versions kept of one file, newest first: the order in which the window lists them too.
    static std::vector<Platform::TBackup> Kept(const std::string& path) {
        return Platform::BackupsOf(path);
    }
    static std::string Bytes(const Platform::TBackup& version) {
        return TempDir::Read(version.Path);
    }
};

// Three states of the file are made by two saves, the oldest is put back, and then both the disk
// and the table in memory are checked. The next save is the real proof, as it would write the
// dropped words again if the old table were still in use.
TEST_F(Restore, PutsTheChosenVersionBackOnDiskAndInMemoryAndKeepsThePresentOne) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    // Page 0 is the Teacher page; the word lists and the button for adding are used on page 1.
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    // Moved back because the listed times lose their fraction: a version kept at 12:00:05.7 is
    // listed as 12:00:05, which must not count as earlier than the start.
    const QDateTime begun = QDateTime::currentDateTime().addSecs(-1);
    const std::string first = Words();
    AddWord("tree", "Baum");
    const std::string second = Words();
    AddWord("dog", "Hund");
    const std::string third = Words();
    // One second of slack on the other side of the range.
    const QDateTime saved = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"dog", "house", "tree"}));

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            EXPECT_EQ(RestoreForm->windowTitle(), "Restore");
            // The vocabulary comes first, and its name also begins the names of the schedule and
            // the history. A file is offered even when nothing was kept of it yet.
            EXPECT_EQ(Files(),
                      (std::vector<std::string>{"words.voc", "voc.ini", "langset.cfg", "setup.ini",
                                                "dovaziva.dat", "notebook.txt", "learning.ini",
                                                "words.voc.schedule", "words.voc.history",
                                                "voices.ini", "study.ini"}));
            EXPECT_EQ(FileBox()->currentText(), "words.voc");
            EXPECT_EQ(CountHeader(), "Words");
            std::vector<Row> rows = Rows();
            // The version before "tree" has 2 records and the one before "dog" has 4. The present
            // file with 6 is not a version until something replaces it.
            ASSERT_EQ(rows.size(), 2u) << "a version before each of the two saves";
            EXPECT_EQ(rows[0].size, Size(second));
            EXPECT_EQ(rows[0].count, "4");
            EXPECT_EQ(rows[1].size, Size(first));
            EXPECT_EQ(rows[1].count, "2");
            for (const Row& row : rows) {
                EXPECT_TRUE(TimeOf(row).isValid()) << row;
                EXPECT_GE(TimeOf(row), begun.addSecs(-1)) << row;
                EXPECT_LE(TimeOf(row), saved) << row;
            }
            // Not strictly later: both saves can fall within the same second.
            EXPECT_GE(TimeOf(rows[0]), TimeOf(rows[1])) << "newest first";
            EXPECT_FALSE(RestoreBtn()->isEnabled()) << "no version chosen yet";

            ChooseRow(1);
            EXPECT_TRUE(RestoreBtn()->isEnabled());
            user.ExpectQuestion("Put back \"words.voc\" as it was on " + rows[1].time +
                                    "? Its present version is kept as a backup.",
                                true);
            Click(RestoreBtn());
            EXPECT_TRUE(user.Done());

            // Read from the disk while the Restore window is still open, so the file is replaced
            // by the click and not when the windows are left.
            EXPECT_EQ(Words(), first) << "the chosen version, byte for byte";
            const std::vector<Platform::TBackup> kept = Kept(WorkPath("words.voc"));
            // The two versions from before and the one just replaced. The version put back stays
            // in the list, so it can be chosen again.
            ASSERT_EQ(kept.size(), 3u);
            EXPECT_EQ(Bytes(kept[0]), third) << "the version it replaced is the newest backup";
            rows = Rows();
            ASSERT_EQ(rows.size(), 3u) << "the list shows it at once";
            EXPECT_EQ(rows[0].size, Size(third));
            // The records of house, tree and dog with one equivalent each.
            EXPECT_EQ(rows[0].count, "6");
            // Filling the list again drops the choice, so a second click cannot put back a row the
            // learner did not pick.
            EXPECT_FALSE(RestoreBtn()->isEnabled());
        });
        EXPECT_FALSE(RestoreForm->isVisible()) << "Esc closed it";
        EXPECT_EQ(SetupForm->SelectedFile, "words.voc");
    });
    // The table in memory is the one put back: the lists show it and the next save builds on it.
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house"}));
    EXPECT_EQ(WordCount, 2);
    AddWord("cat", "Katze");
    const std::string next = Words();
    // Holds for the old table as well, since that began with the same records; only the search for
    // the dropped words below tells the two apart.
    EXPECT_EQ(next.substr(0, first.size()), first);
    EXPECT_NE(next.find("\x02"
                        "Katze"),
              std::string::npos);
    // The literals are split because a hex escape takes all the hex digits that follow it:
    // "\x02dog" would be read as \x02d and then "og".
    for (const char* gone : {"\x02"
                             "tree",
                             "\x02"
                             "dog"})
        EXPECT_EQ(next.find(gone), std::string::npos) << gone;
    EndProgram();
    // Ending the program must not save a table read before the version was put back, nor change
    // the bytes in any other way.
    EXPECT_EQ(Words(), next) << "the end writes nothing over it";
}

TEST_F(Restore, NoChangesNothingAndTheContextMenuOfTheWindowAndItsListsOpensIt) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    AddWord("tree", "Baum");
    const std::string now = Words();
    InSetup([&] {
        // The lists get the event on their viewports. The button does nothing with it, so Qt
        // passes it on to its parents, which tests the window's own menu. The casts give the
        // braces one common type.
        for (QWidget* where :
             {static_cast<QWidget*>(Control<QListWidget>(SetupForm, "LangList")->viewport()),
              static_cast<QWidget*>(Control<QListWidget>(SetupForm, "FileListBox")->viewport()),
              static_cast<QWidget*>(Control<QPushButton>(SetupForm, "OKBtn"))}) {
            SCOPED_TRACE(where->objectName().toStdString());
            RestoreByMenu(where, [&] {
                ASSERT_EQ(Rows().size(), 1u);
                ChooseRow(0);
                // With the answer No, the file, the list and the number of versions kept must all
                // stay as they were.
                user.ExpectQuestionStarting("Put back \"words.voc\" as it was on ", false);
                Click(RestoreBtn());
                EXPECT_TRUE(user.Done());
                EXPECT_EQ(Words(), now);
                EXPECT_EQ(Rows().size(), 1u);
                // Putting a version back would have kept the present file first, making this 2.
                EXPECT_EQ(Kept(WorkPath("words.voc")).size(), 1u);
            });
        }
        // A file no save has replaced yet.
        RestoreByKey(Control<QPushButton>(SetupForm, "OKBtn"), [] {
            ChooseFile("setup.ini");
            EXPECT_EQ(CountHeader(), "") << "a count only for words and tasks";
            // The one row is the message itself, not a version.
            ASSERT_EQ(Rows().size(), 1u);
            EXPECT_EQ(Rows()[0].time, "No backups of this file yet.");
            ChooseRow(0);
            // The message row can be clicked like the others but must not enable the button.
            EXPECT_FALSE(RestoreBtn()->isEnabled());
        });
    });
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house", "tree"}));
}

// The first attempt fails because the version is gone, the second succeeds with the same version
// brought back. The unsaved change must survive the first and be dropped by the second.
TEST_F(Restore, AFailureTakesNothingInAndUnsavedChangesAreNamedThenDropped) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    AddWord("tree", "Baum");
    const std::string withTree = Words();
    // Hidden but not saved: the table in memory differs from the file.
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "tree");
    Click(Control<QPushButton>(VocabularyForm, "HideWordBtn"));
    // This flag is what the warning about unsaved changes depends on here, so the test makes sure
    // that it is set before going on.
    ASSERT_TRUE(VocabularyForm->HiddenChanged);

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "LangList"), [&] {
            // A version gone since the list was filled: the system's message, nothing taken in.
            ASSERT_EQ(Rows().size(), 1u);
            ChooseRow(0);
            const Platform::TBackup version = Kept(WorkPath("words.voc")).front();
            // Renamed rather than deleted, so the same bytes can come back for the second attempt.
            // The window's list was filled before and still shows the row.
            ASSERT_TRUE(QFile::rename(QString::fromStdString(version.Path),
                                      QString::fromStdString(version.Path + ".away")));
            // Two messages in order: the question, answered Yes, and then the error. The error is
            // matched only by its opening quotation mark here, and its wording is looked up in the
            // log below.
            user.ExpectQuestionStarting("Put back \"words.voc\" as it was on ", true)
                .ExpectError("\"");
            Click(RestoreBtn());
            EXPECT_TRUE(user.Done());
            // The last entry of the log is the error, as it came after the question.
            EXPECT_NE(user.Log().back().find("is not a kept version"), std::string::npos)
                << user.Log().back();
            EXPECT_EQ(Words(), withTree);
            EXPECT_TRUE(VocabularyForm->HiddenChanged) << "the table in memory is kept";
            EXPECT_EQ(Rows()[0].time, "No backups of this file yet.") << "the list is read again";

            ASSERT_TRUE(QFile::rename(QString::fromStdString(version.Path + ".away"),
                                      QString::fromStdString(version.Path)));
            // Going to another file and back makes the window read the versions again; choosing
            // "words.voc" directly would change nothing, as it is the current one.
            ChooseFile("voc.ini");
            ChooseFile("words.voc");
            ChooseRow(0);
            user.ExpectQuestionStarting("Put back \"words.voc\" as it was on ", true);
            Click(RestoreBtn());
            // The last message is the question itself, since a successful put back says nothing
            // more.
            const std::string asked = user.Log().back();
            EXPECT_NE(asked.find("? Its present version is kept as a backup. Changes not saved "
                                 "yet are lost."),
                      std::string::npos)
                << asked;
            EXPECT_EQ(Words(), Header() + House);
            // The newest backup is the file as last saved, with "tree" in it. The hidden state
            // that was never saved is in neither file.
            EXPECT_EQ(Bytes(Kept(WorkPath("words.voc")).front()), withTree);
        });
    });
    // Both flags must be cleared with the table they belonged to; one left set would raise a
    // question on closing about changes that no longer exist.
    EXPECT_FALSE(VocabularyForm->HiddenChanged);
    EXPECT_FALSE(Teacher::ScoreChanged);
    // Closing asks nothing: the scripted user fails on any question.
    Click(Control<QPushButton>(VocabularyForm, "CloseBtn"));
    EXPECT_EQ(Words(), Header() + House);
}

// One task record as "dovaziva.dat" holds it.
std::string Task(const std::string& text) {
    Dovaziva::TTask task;
    task.SetTaskText(text);
    task.SetTaskDate(46400);
    // Built with an explicit length, so zero bytes inside the record are kept. Each record is 56
    // bytes, and the fixed date makes two calls with the same text give the same bytes.
    return std::string(reinterpret_cast<const char*>(task.Bytes().data()), Dovaziva::TTask::Size);
}

TEST_F(Restore, TheTaskFilePutBackIsTheTaskListsAtOnce) {
    Start(TwoLanguages, "English", "German");
    const std::string two = Task("lesson") + Task("exam");
    // Written past the program, so the tasks have to be loaded and the list filled by hand in the
    // next two lines.
    PutProgramFile("dovaziva.dat", two);
    VodirazuForm->LoadTasks();
    VodirazuForm->RefreshTaskList();
    VodirazuForm->ShowWindow();
    // Each cut saves the file and keeps what it held: first 112 bytes with two tasks, then 56
    // bytes with one. The file that remains is empty.
    for (int cut = 0; cut < 2; ++cut) {
        Control<QListWidget>(VodirazuForm, "TaskList")->setCurrentRow(0);
        Click(Control<QPushButton>(VodirazuForm, "CutTaskBtn"));
    }
    ASSERT_EQ(ProgramFile("dovaziva.dat"), "");
    ASSERT_EQ(Control<QListWidget>(VodirazuForm, "TaskList")->count(), 0);

    ShowVocabulary();
    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            ChooseFile("dovaziva.dat");
            EXPECT_EQ(CountHeader(), "Tasks");
            const std::vector<Row> rows = Rows();
            // Newest first: the row with one task is from the second cut, the row with two from
            // the first.
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].size, "56");
            EXPECT_EQ(rows[0].count, "1");
            EXPECT_EQ(rows[1].size, "112");
            EXPECT_EQ(rows[1].count, "2");
            ChooseRow(1);
            user.ExpectQuestion("Put back \"dovaziva.dat\" as it was on " + rows[1].time +
                                    "? Its present version is kept as a backup.",
                                true);
            Click(RestoreBtn());
        });
    });
    EXPECT_EQ(ProgramFile("dovaziva.dat"), two);
    // The task window stayed open all the while, so its list must be refilled by the put back
    // itself.
    ASSERT_EQ(Control<QListWidget>(VodirazuForm, "TaskList")->count(), 2);
    EXPECT_NE(Control<QListWidget>(VodirazuForm, "TaskList")->item(1)->text().indexOf("TASK: exam"),
              -1);
    // The next change builds on the tasks put back.
    Control<QListWidget>(VodirazuForm, "TaskList")->setCurrentRow(0);
    Click(Control<QPushButton>(VodirazuForm, "CutTaskBtn"));
    // Cutting the first task, "lesson", leaves "exam" alone. A program still holding its empty
    // list would have had nothing to cut.
    EXPECT_EQ(ProgramFile("dovaziva.dat"), Task("exam"));
}

// Three files are put back one after another in a single visit to the Restore window, each
// belonging to a different window that has to show the new contents without being opened again.
TEST_F(Restore, LanguagesLaunchChoiceAndNotesPutBackAreTakenInAtOnce) {
    Start({{"English", 'E'}, {"German", 'G'}, {"Czech", 'C'}}, "English", "German", House);
    const std::string threeLanguages = WorkFile("langset.cfg");
    PutProgramFile("notebook.txt", "Verbs of motion");
    ShowVocabulary();

    // A language deleted (written at once), the launcher's choice changed, the notes changed.
    InSetup([] {
        // The setup list is sorted by name, so row 0 is Czech although it was the last of the
        // three given to Start.
        ClickRow(Control<QListWidget>(SetupForm, "LangList"), 0);
        Click(Control<QPushButton>(SetupForm, "DeleteLangBtn"));
    });
    ASSERT_NE(WorkFile("langset.cfg"), threeLanguages);
    user.ExpectModal("TolvaneSetup", [](QObject*) {
        TolvaneSetup->findChild<QAbstractButton*>("NotebookItem")->click();
        Click(Control<QPushButton>(TolvaneSetup, "OKBtn"));
    });
    Tolvane->SetupBtnClick();
    ASSERT_EQ(TTolvaneSetup::LaunchChoice, 2);
    NotebookForm->ShowWindow();
    // Ctrl+End puts the cursor behind the last character, so that the typed text is appended to
    // the notes.
    QTest::keyClick(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), Qt::Key_End,
                    Qt::ControlModifier);
    QTest::keyClicks(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), " and rest");
    Click(Control<QPushButton>(NotebookForm, "OKBtn"));
    ASSERT_EQ(ProgramFile("notebook.txt"), "Verbs of motion and rest");
    // Open again, with typing not kept yet.
    NotebookForm->ShowWindow();
    QTest::keyClick(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), Qt::Key_End,
                    Qt::ControlModifier);
    // Typed but not confirmed with OK: this single character is what the question about the notes
    // must warn of.
    QTest::keyClicks(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), "!");

    InSetup([&] {
        ASSERT_EQ(Lines(Control<QListWidget>(SetupForm, "LangList")).size(), 2u);
        RestoreByKey(Control<QListWidget>(SetupForm, "LangList"), [&] {
            ChooseFile("langset.cfg");
            // Row 0 is the newest version: the set before the deletion.
            ChooseRow(0);
            user.ExpectQuestionStarting("Put back \"langset.cfg\" as it was on ", true);
            Click(RestoreBtn());

            ChooseFile("setup.ini");
            ChooseRow(0);
            user.ExpectQuestionStarting("Put back \"setup.ini\" as it was on ", true);
            Click(RestoreBtn());

            ChooseFile("notebook.txt");
            ChooseRow(0);
            user.ExpectQuestionStarting("Put back \"notebook.txt\" as it was on ", true);
            Click(RestoreBtn());
            EXPECT_TRUE(user.Done());
            // Read after the third question, so it belongs to "notebook.txt", the file with typing
            // not kept yet.
            EXPECT_NE(user.Log().back().find("Changes not saved yet are lost."), std::string::npos)
                << user.Log().back();
        });
        // Checked while the setup window is still open, after Restore has closed.
        EXPECT_EQ(Lines(Control<QListWidget>(SetupForm, "LangList")),
                  (std::vector<std::string>{"Czech    with ID: C", "English    with ID: E",
                                            "German    with ID: G"}))
            << "the setup window shows the languages put back";
    });
    EXPECT_EQ(WorkFile("langset.cfg"), threeLanguages);
    // Counted from 1 in the order of the set, so Czech is third here but first in the sorted list
    // above.
    EXPECT_EQ(LangSet.Name(3), "Czech");
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->count(), 3)
        << "the language boxes are filled again";
    EXPECT_EQ(TTolvaneSetup::LaunchChoice, 3);
    EXPECT_EQ(Control<Platform::TMemo>(NotebookForm, "NoteMemo")->toPlainText(), "Verbs of motion");
    // Leaving the notebook keeps what it shows now: the notes put back.
    Click(Control<QPushButton>(NotebookForm, "OKBtn"));
    EXPECT_EQ(ProgramFile("notebook.txt"), "Verbs of motion");
    EndProgram();
    EXPECT_EQ(WorkFile("langset.cfg"), threeLanguages) << "the end writes the set put back";
    // The file is a single byte holding the launch choice, 3, the same number LaunchChoice has
    // above.
    EXPECT_EQ(WorkFile("setup.ini"), "\x03");
}

// The learning options, the schedule and the answer history are kept like the other files; one
// put back is what the Teacher page goes on with at once.
TEST_F(Restore, TheLearningFilesPutBackAreTakenInAtOnce) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    // Each written twice: the version kept is the first.
    Control<QAction>(VocabularyForm, "DueWordsFirstItem")->trigger();
    Control<QAction>(VocabularyForm, "DueWordsFirstItem")->trigger();
    ASSERT_FALSE(LearningOptions::Options.DueWordsFirst);
    const std::int32_t today = Platform::Today();
    // Word 1 due today. The check is made from the word's text, so it has to be given the spelling
    // that House has for that id.
    const Schedule::TEntries dueToday = {
        Schedule::FromLadder(1, today, 1, Schedule::CheckOf("house"))};
    ASSERT_TRUE(Schedule::ReplaceEntries(dueToday));
    // Moves word 1 three days ahead and adds word 2 for tomorrow, so nothing is due now. That is
    // why the tab below carries no number until the first schedule is back.
    ASSERT_TRUE(Schedule::ReplaceEntries(
        {Schedule::FromLadder(1, today + 3, 2, Schedule::CheckOf("house")),
         Schedule::FromLadder(2, today + 1, 1, Schedule::CheckOf("Haus"))}));
    // The history is kept once a day, before that day's answers: yesterday's one answer.
    Platform::SetTodayForTests(today - 1);
    AnswerHistory::RecordAnswer(1, true, 100);
    Platform::SetTodayForTests(today);
    AnswerHistory::RecordAnswer(2, false, 40);
    ASSERT_EQ(AnswerHistory::Answers().size(), 2u);
    EXPECT_EQ(Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->tabText(0), "&Teacher");

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            PutBackTheOnlyVersionOf({"learning.ini", "words.voc.schedule", "words.voc.history"});
        });
    });
    EXPECT_TRUE(LearningOptions::Options.DueWordsFirst);
    // The menu item has its own check mark, which must follow the option read from the file.
    EXPECT_TRUE(Control<QAction>(VocabularyForm, "DueWordsFirstItem")->isChecked());
    EXPECT_EQ(Schedule::Entries(), dueToday);
    EXPECT_EQ(Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->tabText(0),
              "&Teacher (1 due)");
    ASSERT_EQ(AnswerHistory::Answers().size(), 1u);
    EXPECT_EQ(AnswerHistory::Answers()[0].WordId, 1);
    // The next answer is added to the history put back, and the next start reads the same.
    AnswerHistory::RecordAnswer(2, true, 100);
    AnswerHistory::TAnswers saved;
    // Parsed from the disk, so the check covers what the next start would read and not just the
    // list in memory: the answer put back, then the new one.
    ASSERT_EQ(AnswerHistory::ParseHistory(WorkFile("words.voc.history"), saved),
              AnswerHistory::TProblem::None);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].WordId, 1);
    EXPECT_EQ(saved[1].WordId, 2);
    // The options in memory and the bytes in the file must agree after the put back.
    EXPECT_EQ(WorkFile("learning.ini"), LearningOptions::Bytes(LearningOptions::Options));
    EndProgram();
}

// In a folder a sync tool keeps, the history offered and put back is the one this device writes,
// not the single file it no longer follows.
TEST_F(Restore, InASyncedFolderTheHistoryThisDeviceWritesIsPutBack) {
    // Made before Start, so that the program finds it when it settles which history file to write.
    ASSERT_TRUE(std::filesystem::create_directory(WorkPath(".stfolder")));
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    const std::int32_t today = Platform::Today();
    Platform::SetTodayForTests(today - 1);
    AnswerHistory::RecordAnswer(1, true, 100);
    Platform::SetTodayForTests(today);
    AnswerHistory::RecordAnswer(2, false, 40);
    ASSERT_EQ(AnswerHistory::Answers().size(), 2u);
    // The full name differs between devices, so it is asked of the program; the box shows names
    // without a folder.
    const std::string own =
        QFileInfo(QString::fromStdString(AnswerHistory::FileName())).fileName().toStdString();
    ASSERT_TRUE(own.starts_with("words.voc.history.")) << own;

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            const std::vector<std::string> files = Files();
            EXPECT_NE(std::find(files.begin(), files.end(), own), files.end())
                << ::testing::PrintToString(files);
            // Offering both would let a learner put back a file that this device does not read any
            // more.
            EXPECT_EQ(std::find(files.begin(), files.end(), "words.voc.history"), files.end())
                << ::testing::PrintToString(files);
            PutBackTheOnlyVersionOf({own.c_str()});
        });
    });
    ASSERT_EQ(AnswerHistory::Answers().size(), 1u);
    EXPECT_EQ(AnswerHistory::Answers()[0].WordId, 1);
    EndProgram();
}

// The voices and the Study window's options are kept like the other files: one put back is
// what the next word spoken and the next study session go on with.
TEST_F(Restore, TheVoicesAndTheStudyOptionsPutBackAreTakenInAtOnce) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    // Each written twice: the version kept is the first.
    const Voices::TVoice slow{"de_DE", "", -5}, fast{"de_AT", "", 7};
    // The first save makes the file and the second keeps it as a backup, so the only version holds
    // `slow` while the file and the memory hold `fast`. The options below go the same way with 7
    // and 30.
    Voices::KeepVoice('G', "German", slow);
    ASSERT_TRUE(Voices::SaveVoices());
    Voices::KeepVoice('G', "German", fast);
    ASSERT_TRUE(Voices::SaveVoices());
    StudyOptions::Options.NewPerDay = 7;
    ASSERT_TRUE(StudyOptions::SaveStudyOptions());
    StudyOptions::Options.NewPerDay = 30;
    ASSERT_TRUE(StudyOptions::SaveStudyOptions());
    // The file as it is just before the put back, which must turn up afterwards as the newest
    // backup.
    const std::string voicesAfter = WorkFile("voices.ini");

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            PutBackTheOnlyVersionOf({"voices.ini", "study.ini"});
        });
    });
    EXPECT_EQ(Voices::VoiceOf('G', "German"), slow);
    EXPECT_EQ(StudyOptions::Options.NewPerDay, 7);
    EXPECT_EQ(TempDir::Read(Platform::BackupsOf(WorkPath("voices.ini")).front().Path), voicesAfter)
        << "the version replaced is kept";
    EndProgram();
}

// A save that failed left the latest answers in memory only: putting back a version of their
// file drops them, which the question says as it does for the words.
TEST_F(Restore, AnswersAFailedSaveLeftInMemoryAreNamedBeforeAPutBackDropsThem) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    const std::int32_t today = Platform::Today();
    // Each written twice, the history on two days: the version kept is the first.
    for (int i = 0; i < 2; ++i) {
        // The first round has the word due today with an answer from yesterday, the second has it
        // due tomorrow with an answer from today. After the loop the test's date is today again.
        ASSERT_TRUE(Schedule::ReplaceEntries(
            {Schedule::FromLadder(1, today + i, 1, Schedule::CheckOf("house"))}));
        Platform::SetTodayForTests(today - 1 + i);
        AnswerHistory::RecordAnswer(1, true, 100);
    }
    // Each case pairs a file with an action that changes its contents in memory and tries to save
    // them.
    const struct Case {
        const char* name;
        std::function<void()> answer;
    } cases[] = {
        {"words.voc.schedule",
         [today] { Schedule::RecordAnswer(1, Memory::TGrade::Again, today); }},
        {"words.voc.history", [] { AnswerHistory::RecordAnswer(2, false, 40); }},
    };
    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const std::string question =
                    "Put back \"" + std::string(c.name) + "\" as it was on ";
                ChooseFile(c.name);
                ChooseRow(0);
                // Nothing left unsaved yet: the plain question; and no.
                user.ExpectQuestion(
                    question + Rows()[0].time + "? Its present version is kept as a backup.",
                    false);
                // Asked once while memory and disk agree, so the longer question further down can
                // only come from the answer that could not be saved.
                Click(RestoreBtn());
                EXPECT_TRUE(user.Done());

                user.ExpectInformationStarting("");
                {
                    // The limit makes the save fail and is lifted at the end of the block. It must
                    // be gone before the put back, which has to write files itself.
                    EngineTest::FileSizeLimit full(1);
                    c.answer();
                }
                EXPECT_TRUE(user.Done()) << "the failed save is said";
                user.ExpectQuestion(question + Rows()[0].time +
                                        "? Its present version is kept as a backup. Changes not "
                                        "saved yet are lost.",
                                    true);
                // No row is chosen again: the one picked before the No is still selected, and the
                // button still enabled, after the failed save.
                Click(RestoreBtn());
                EXPECT_TRUE(user.Done());
            }
        });
    });
    EXPECT_EQ(Schedule::Entries().size(), 1u) << "the version put back, without the answer";
    // With the version read in, memory and file agree again; a flag left set would bring the
    // warning up at the next put back.
    EXPECT_FALSE(Schedule::HoldsUnsavedEntries());
    // Only yesterday's answer. Today's saved one and the one that failed to save are both gone
    // from memory.
    ASSERT_EQ(AnswerHistory::Answers().size(), 1u);
    EXPECT_FALSE(AnswerHistory::HoldsUnsavedAnswers());
    EndProgram();
}

// Putting back voc.ini changes which vocabulary is in use, so more than the settings must follow:
// the table, the window's lists, the file box and the file that the next save writes to.
TEST_F(Restore, AVocIniNamingAnotherVocabularyLoadsThatOne) {
    Start(TwoLanguages, "English", "German", House);
    const std::string other = Header() + Record({"tree", "", 1, 'E', 0, {}});
    PutWorkFile("other.voc", other);
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    // "&Load Voc." of another file; voc.ini names it from the end of this run on.
    InSetup([] {
        // Row 0 is "other.voc", which sorts before "words.voc".
        ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 0);
        Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    });
    ASSERT_EQ(VocSettings.VocFileName(), WorkPath("other.voc"));
    // The end writes voc.ini with the new name and keeps the version that named "words.voc"; the
    // new start then reads "other.voc" from it.
    EndProgram();
    StartProgram();
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    ASSERT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"tree"}));
    // Hidden, not saved: lost with the table when voc.ini names another vocabulary.
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "tree");
    Click(Control<QPushButton>(VocabularyForm, "HideWordBtn"));

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            // voc.ini keeps a vocabulary of the working folder by its name there.
            EXPECT_EQ(Files().front(), "other.voc");
            ChooseFile("voc.ini");
            // The oldest: the one the first run started with (its end wrote voc.ini).
            ASSERT_GE(Rows().size(), 1u);
            // The list is newest first, so the last row is the oldest. Counting from the end holds
            // however many times voc.ini has been written.
            ChooseRow(static_cast<int>(Rows().size()) - 1);
            user.ExpectQuestionStarting("Put back \"voc.ini\" as it was on ", true);
            Click(RestoreBtn());
            // The unsaved change is in the vocabulary, not in voc.ini. It is named all the same,
            // because the table it belongs to is about to be replaced.
            EXPECT_NE(user.Log().back().find("backup. Changes not saved yet are lost."),
                      std::string::npos)
                << user.Log().back();
            // The box was filled again with the names that go with the new vocabulary, without
            // losing the file the learner had chosen.
            EXPECT_EQ(Files().front(), "words.voc") << "the file box names the vocabulary now";
            EXPECT_EQ(FileBox()->currentText(), "voc.ini") << "still chosen";
        });
        EXPECT_EQ(SetupForm->SelectedFile, "words.voc");
    });
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house"}))
        << "the vocabulary voc.ini names is the one in memory";
    EXPECT_FALSE(VocabularyForm->HiddenChanged);
    AddWord("dog", "Hund");
    // The new word went behind the records of "words.voc", so both the table and the name to save
    // under have changed together.
    EXPECT_EQ(Words().substr(0, Header().size() + House.size()), Header() + House);
    EXPECT_EQ(WorkFile("other.voc"), other) << "its table was not written over another file";
    Click(Control<QPushButton>(VocabularyForm, "CloseBtn"));  // no question: nothing unsaved
}

TEST_F(Restore, VersionsTheProgramCannotReadAreSaidSoAndNotPutBack) {
    Start(TwoLanguages, "English", "German", House);
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    AddWord("tree", "Baum");
    const std::string now = Words();
    const std::vector<Platform::TBackup> kept = Kept(WorkPath("words.voc"));
    ASSERT_EQ(kept.size(), 1u);
    // The version kept turned to garbage; beside it a directory, a sparse file beyond what the
    // program loads, and a large vocabulary whose records run across the pieces it is read in.
    TempDir::Write(kept[0].Path, "\x01\x02not a vocabulary");
    const QString folder = QFile::decodeName(
        QByteArray::fromStdString(Platform::BackupFolderOf(WorkPath("words.voc"))));
    // Its name has the form of a version's, so only its being a directory can keep it out of the
    // list.
    ASSERT_TRUE(QDir(folder).mkdir("words.voc.20200101-000000"));
    QFile huge(folder + "/words.voc.20200102-000000");
    // One byte more than 2 to the power of 30, 1073741825 in all. Setting the size without writing
    // data keeps the test quick.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64{1} << 30) + 1));
    huge.close();
    std::string large = Header();
    // Three bytes for each record, so the file has 1200000 bytes after the header. Here the escape
    // needs no split, as "w" is no hex digit.
    for (int i = 0; i < 400000; ++i) large += "\x01\x02w";
    TempDir::Write(QFile::encodeName(folder + "/words.voc.20200103-000000").toStdString(), large);
    // A task file cut inside its second record.
    const std::string cutTasks = Task("lesson") + Task("exam").substr(0, 4);
    const QString taskFolder = QFile::decodeName(
        QByteArray::fromStdString(Platform::BackupFolderOf(ProgramPath("dovaziva.dat"))));
    // No task file was saved in this test, so the folder for its backups is made here.
    ASSERT_TRUE(QDir().mkpath(taskFolder));
    TempDir::Write(QFile::encodeName(taskFolder + "/dovaziva.dat.20200101-000000").toStdString(),
                   cutTasks);

    InSetup([&] {
        RestoreByKey(Control<QListWidget>(SetupForm, "FileListBox"), [&] {
            const std::vector<Row> rows = Rows();
            ASSERT_EQ(rows.size(), 3u) << "a directory is no version";
            EXPECT_EQ(rows[0].count, "unreadable");
            // The time comes from the name: "20200103-000000" is shown as 2020-01-03 00:00:00. The
            // two made-up dates sort behind the version kept just now.
            EXPECT_EQ(rows[1], (Row{"2020-01-03 00:00:00", Size(large), "400000"}));
            EXPECT_EQ(rows[2], (Row{"2020-01-02 00:00:00", "1073741825", "unreadable"}));
            // The rows with garbage and with too large a file; row 1 between them is the one that
            // can be read.
            for (int row : {0, 2}) {
                ChooseRow(row);
                EXPECT_FALSE(RestoreBtn()->isEnabled()) << row;
                // Enter on the row asks nothing either.
                PressKey(VersionList(), Qt::Key_Return);
            }
            EXPECT_EQ(Words(), now);

            ChooseRow(1);
            user.ExpectQuestion(
                "Put back \"words.voc\" as it was on 2020-01-03 00:00:00? Its "
                "present version is kept as a backup.",
                true);
            // On a readable row Enter does the same as the button, question included.
            PressKey(VersionList(), Qt::Key_Return);
            EXPECT_TRUE(user.Done());
            // Compared with == inside EXPECT_TRUE, so a failure does not print two texts of more
            // than a million bytes.
            EXPECT_TRUE(Words() == large) << "the large version, byte for byte";
            EXPECT_EQ(WordCount, 400000);

            ChooseFile("dovaziva.dat");
            ASSERT_EQ(Rows().size(), 1u);
            // 60 divided by 56 gives one whole record; the 4 bytes left over are not counted, and
            // the version still passes as readable.
            EXPECT_EQ(Rows()[0], (Row{"2020-01-01 00:00:00", "60", "1"})) << "whole records only";
            ChooseRow(0);
            user.ExpectQuestionStarting("Put back \"dovaziva.dat\" as it was on ", true);
            Click(RestoreBtn());
            // The file is put back with its incomplete tail, byte for byte, while the task list
            // takes in only the whole record.
            EXPECT_EQ(ProgramFile("dovaziva.dat"), cutTasks);
            EXPECT_EQ(Control<QListWidget>(VodirazuForm, "TaskList")->count(), 1);
        });
    });
}

}  // namespace
