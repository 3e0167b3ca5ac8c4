// The task list, its dialogs and the warnings, as the learner meets them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <optional>

#include "launcher/TolvaneU.h"
#include "platform/Clock.h"
#include "support/ProgramFixture.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskStore.h"
#include "tasks/Warning.h"

namespace {

using Dovaziva::TTask;

// The fixture's today: 15 December 2026, day-first dates with '.'.
const int kToday = Platform::DayNumber(2026, 12, 15);

// Builds one task through TTask's own setters and returns its raw bytes, so a test can write or
// expect records of dovaziva.dat without spelling out their layout. Records joined end to end make
// up a whole file. The days are cut to one byte, so only 0 to 255 come back as they were given.
std::string Record(const std::string& text, double date, int days) {
    TTask task;
    task.SetTaskText(text);
    task.SetTaskDate(date);
    task.SetPreWarning(static_cast<std::uint8_t>(days));
    return std::string(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
}

// Works the task list and its dialogs through their widgets and compares both the list's lines and
// the bytes of dovaziva.dat. A test either calls StartWith or, when warnings are due during the
// start, puts the files in place itself. Each modal window is made known to user before the action
// that opens it, because that action does not come back until the window is closed.
class TaskWindows : public ProgramFixture {
  protected:
    // Starts with these records in dovaziva.dat and opens the task list.
    void StartWith(const std::string& records) {
        // The files have to be there before StartProgram, since due tasks are announced while the
        // program starts. No warning is expected here, so the records passed in must not be due:
        // they lie in the past or further ahead than their days.
        WriteQuietStartFiles();
        PutProgramFile("dovaziva.dat", records);
        StartProgram();
        Control<QToolButton>(Tolvane, "Dovaziva")->click();
        ASSERT_TRUE(VodirazuForm->isVisible());
    }

    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Control<QListWidget>(VodirazuForm, "TaskList")->count(); ++i)
            items << Control<QListWidget>(VodirazuForm, "TaskList")->item(i)->text();
        return items;
    }

    void Select(int row) {
        QListWidget* list = Control<QListWidget>(VodirazuForm, "TaskList");
        // The click goes to the viewport, which is the widget that gets an item view's mouse
        // events, and visualItemRect gives its rectangle in the same coordinates. A real click
        // also has its effect on a row that is already selected, which setting the current row
        // would not.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(VodirazuForm->SelectedTask(), row);
    }

    // Types into an edit as the learner does, after clearing it.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // Selecting all and deleting empties the field first, whatever it held. With an empty text
        // keyClicks sends nothing, so Type(edit, "") simply leaves the field empty. The characters
        // arrive one by one and meet the field's length limit as typed ones do.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Expects a warning that shows this date and text; `close` closes it as the learner does.
    void ExpectWarning(const std::string& date, const std::string& text,
                       std::function<void()> close) {
        // The handler runs later, when the warning opens, so it holds copies of the texts and of
        // close instead of references to parameters that are gone by then. close comes last,
        // because the checks need the window still shown.
        user.ExpectModal("WarningForm", [date, text, close](QObject*) {
            EXPECT_TRUE(WarningForm->isVisible());
            EXPECT_EQ(Control<QLabel>(WarningForm, "wDateLabel")->text().toStdString(), date);
            EXPECT_EQ(Control<QLabel>(WarningForm, "wTaskLabel")->text().toStdString(), text);
            close();
        });
    }

    static void ClickClose() {
        QTest::mouseClick(Control<TClickLabel>(WarningForm, "CloseBtn"), Qt::LeftButton);
    }
    static void PressEsc() { QTest::keyClick(WarningForm, Qt::Key_Escape); }
};

TEST_F(TaskWindows, StartAnnouncesTheDueTasksInListOrderBeforeTheLauncherAppears) {
    WriteQuietStartFiles();
    // A task is due from its date minus its days up to its date, both included. Two days ahead
    // with 2 days is due and three days ahead with 2 is not; 255 days ahead with 255 is due, the
    // farthest that one byte of days can reach. Yesterday's task and the one with date 0 lie in
    // the past, so 9 or 255 days make no difference to them.
    PutProgramFile("dovaziva.dat",
                   Record("today, no days", kToday, 0) + Record("yesterday", kToday - 1, 9) +
                       Record("in two days", kToday + 2, 2) +
                       Record("in three days", kToday + 3, 2) + Record("invalid date", 0, 255) +
                       Record("far ahead", kToday + 255, 255));
    // Starts as true so that the check after the start also fails when the handler below never
    // ran.
    bool launcherShown = true;
    user.ExpectModal("WarningForm", [&](QObject*) {
        launcherShown = Tolvane->windowHandle() && Tolvane->windowHandle()->isVisible();
        EXPECT_EQ(Control<QLabel>(WarningForm, "wDateLabel")->text(), "15.12.2026");
        EXPECT_EQ(Control<QLabel>(WarningForm, "wTaskLabel")->text(), "today, no days");
        ClickClose();
    });
    ExpectWarning("17.12.2026", "in two days", PressEsc);
    ExpectWarning("27.08.2027", "far ahead", ClickClose);
    StartProgram();
    EXPECT_TRUE(user.Done());
    EXPECT_FALSE(launcherShown);
    EXPECT_TRUE(Tolvane->isVisible());

    // Nothing is removed or recorded: the list still holds every task, "Check It!" warns again.
    Control<QToolButton>(Tolvane, "Dovaziva")->click();
    EXPECT_EQ(Items(),
              QStringList({"15.12.2026   TASK: today, no days", "14.12.2026   TASK: yesterday",
                           "17.12.2026   TASK: in two days", "18.12.2026   TASK: in three days",
                           "30.12.1899   TASK: invalid date", "27.08.2027   TASK: far ahead"}));
    for (int check = 0; check < 2; ++check) {
        ExpectWarning("15.12.2026", "today, no days", ClickClose);
        ExpectWarning("17.12.2026", "in two days", ClickClose);
        ExpectWarning("27.08.2027", "far ahead", PressEsc);
        Control<QPushButton>(VodirazuForm, "CheckBtn")->click();
        EXPECT_TRUE(user.Done());
    }
    EXPECT_FALSE(WarningForm->isVisible());
}

TEST_F(TaskWindows, NoDueTaskMeansNoWarningAlsoOnRequest) {
    // The warning span ends on the task's own day, so 5 days of warning change nothing for a task
    // of yesterday. The empty log covers the start as well as the button.
    StartWith(Record("yesterday", kToday - 1, 5));
    Control<QPushButton>(VodirazuForm, "CheckBtn")->click();
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(TaskWindows, AddingFollowsTheFieldsAndStoresSilentlyWhatDaysCannotBeRead) {
    StartWith("");
    Control<QPushButton>(VodirazuForm, "AddTaskBtn")->click();
    ASSERT_TRUE(AddTask->isVisible());
    QPushButton* confirm = Control<QPushButton>(AddTask, "AddTask");
    EXPECT_FALSE(confirm->isEnabled());
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "Buy bread");
    EXPECT_FALSE(confirm->isEnabled());
    // The button looks only at whether text and date are empty: "ab" is no date and still enables
    // it. Whether the date can be read is decided at the confirm.
    Type(Control<QLineEdit>(AddTask, "inputTaskDate"), "ab");
    EXPECT_TRUE(confirm->isEnabled());
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "");
    EXPECT_FALSE(confirm->isEnabled());
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), " ");
    EXPECT_TRUE(confirm->isEnabled()) << "a space is a character";
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "Buy bread");

    struct Case {
        const char* date;
        const char* days;
        int storedDate;
        int storedDays;
    };
    // A date without a year takes the one of today, 2026, even when that day has passed: "05/01"
    // is 5 January 2026. A two-digit 27 becomes 2027, and blanks around the numbers are ignored.
    // The days go into one byte, so -1 is stored as 256 - 1 = 255 and -9 as 256 - 9 = 247; an
    // empty field or "x" is stored as 0.
    const Case cases[] = {
        {"24.12", "", Platform::DayNumber(2026, 12, 24), 0},
        {"05/01", "2", Platform::DayNumber(2026, 1, 5), 2},  // the label's "/" read too
        {"24.12.2003", "-1", Platform::DayNumber(2003, 12, 24), 255},
        {" 1 . 1 . 27 ", "-9", Platform::DayNumber(2027, 1, 1), 247},
        {"1.1.2027", "x", Platform::DayNumber(2027, 1, 1), 0},
        {"1.1.2027", "99", Platform::DayNumber(2027, 1, 1), 99},
    };
    std::string expected;
    // The text stays in its field from one round to the next, so only date and days are typed. The
    // whole file is compared after each confirm, which shows that the new record went to the end,
    // was saved at once and left the earlier ones as they were.
    for (const Case& c : cases) {
        Type(Control<QLineEdit>(AddTask, "inputTaskDate"), c.date);
        Type(Control<QLineEdit>(AddTask, "inputPreWarning"), c.days);
        QTest::mouseClick(confirm, Qt::LeftButton);
        expected += Record("Buy bread", c.storedDate, c.storedDays);
        EXPECT_EQ(ProgramFile("dovaziva.dat"), expected) << c.date << " / " << c.days;
    }
    EXPECT_TRUE(user.Log().empty()) << "nothing is reported";
    EXPECT_TRUE(AddTask->isVisible()) << "the dialog stays open";
    EXPECT_EQ(Items().first(), "24.12.2026   TASK: Buy bread");
    EXPECT_EQ(Items().last(), "01.01.2027   TASK: Buy bread");

    // Pressed again, the same task is added once more.
    confirm->click();
    ASSERT_EQ(Items().size(), 7);
    EXPECT_EQ(Items()[6], Items()[5]);
}

// A date that reads as no date would be stored as day 0 (30.12.1899) and the learner's date
// lost: both dialogs refuse it, say which forms are read, and keep what was typed.
TEST_F(TaskWindows, ADateThatIsNoDateIsRefusedAndTheDialogKeepsWhatWasTyped) {
    StartWith(Record("Call Eva", kToday + 3, 1));
    const std::string before = ProgramFile("dovaziva.dat");
    const char* const forms =
        " is not a date. Type the day and the month as dd.mm or dd/mm, with the year after them "
        "if you like (dd.mm.yyyy), for example 24.12.2026.";
    Control<QPushButton>(VodirazuForm, "AddTaskBtn")->click();
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "Buy bread");
    // Each text fails in its own way: no numbers, a day February does not have, a separator that
    // is not read, and a real date that is refused because it is day 0, the value an unreadable
    // date would be stored as. The file must stay byte for byte the same after each.
    for (const char* typed : {"ab", "31.2", "24-12", "30.12.1899"}) {
        Type(Control<QLineEdit>(AddTask, "inputTaskDate"), typed);
        user.ExpectInformation(std::string("\"") + typed + "\"" + forms);
        QTest::mouseClick(Control<QPushButton>(AddTask, "AddTask"), Qt::LeftButton);
        EXPECT_TRUE(user.Done()) << typed;
        EXPECT_EQ(ProgramFile("dovaziva.dat"), before) << typed;
        EXPECT_TRUE(AddTask->isVisible());
        EXPECT_EQ(Control<QLineEdit>(AddTask, "inputTaskDate")->text(), typed);
        EXPECT_EQ(Control<QLineEdit>(AddTask, "InputTaskQuery")->text(), "Buy bread");
        EXPECT_EQ(AddTask->focusWidget(), Control<QLineEdit>(AddTask, "inputTaskDate"));
    }
    EXPECT_EQ(Items().size(), 1);
    AddTask->CloseWindow();

    Select(0);
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    ASSERT_EQ(Control<QLineEdit>(EditTask, "inputTaskDate")->text(), "18.12.2026");
    // There is no month 13, so this dialog refuses it as the add dialog refuses its dates. It
    // stays open and usable: "19/12" typed next is stored as 19 December 2026, which is kToday +
    // 4, while text and days remain those of the record.
    Type(Control<QLineEdit>(EditTask, "inputTaskDate"), "18.13");
    user.ExpectInformation(std::string("\"18.13\"") + forms);
    QTest::mouseClick(Control<QPushButton>(EditTask, "AddTask"), Qt::LeftButton);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(ProgramFile("dovaziva.dat"), before);
    EXPECT_TRUE(EditTask->isVisible());
    EXPECT_EQ(Control<QLineEdit>(EditTask, "inputTaskDate")->text(), "18.13");
    Type(Control<QLineEdit>(EditTask, "inputTaskDate"), "19/12");
    QTest::mouseClick(Control<QPushButton>(EditTask, "AddTask"), Qt::LeftButton);
    EXPECT_EQ(ProgramFile("dovaziva.dat"), Record("Call Eva", kToday + 4, 1));
}

// Lines longer than the list are clipped at its edge, as in a plain list box: no "…".
TEST_F(TaskWindows, ALongLineIsClippedNotShortened) {
    StartWith(Record(std::string(40, 'W'), kToday + 5, 0));
    EXPECT_EQ(Control<QListWidget>(VodirazuForm, "TaskList")->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(Control<QListWidget>(VodirazuForm, "TaskList")->horizontalScrollBarPolicy(),
              Qt::ScrollBarAlwaysOff);
    const QListWidgetItem* line = Control<QListWidget>(VodirazuForm, "TaskList")->item(0);
    // The two settings above only matter for a line that does not fit, so this proves that forty W
    // really are wider than the visible part of the list.
    EXPECT_GT(Control<QListWidget>(VodirazuForm, "TaskList")
                  ->fontMetrics()
                  .horizontalAdvance(line->text()),
              Control<QListWidget>(VodirazuForm, "TaskList")->viewport()->width())
        << "the line is longer than the list";
}

// A right-click chooses no task: "Modify Task" and "Cut Task" stay disabled.
TEST_F(TaskWindows, ARightClickChoosesNoTask) {
    StartWith(Record("a", kToday + 5, 0) + Record("b", kToday + 6, 0));
    QListWidget* list = Control<QListWidget>(VodirazuForm, "TaskList");
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(VodirazuForm->SelectedTask(), -1);
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());
    // A left click on the same row does select it, so the checks above did not pass merely because
    // the list takes no clicks.
    Select(1);
    EXPECT_TRUE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());
}

TEST_F(TaskWindows, FieldsTakeNoMoreThanTheirLengthAndEscClosesTheDialogs) {
    StartWith("");
    Control<QPushButton>(VodirazuForm, "AddTaskBtn")->click();
    Type(Control<QLineEdit>(AddTask, "inputPreWarning"), "123");
    EXPECT_EQ(Control<QLineEdit>(AddTask, "inputPreWarning")->text(), "12");
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), QString(45, 'x'));
    EXPECT_EQ(Control<QLineEdit>(AddTask, "InputTaskQuery")->text(), QString(40, 'x'));

    for (QLineEdit* edit : {Control<QLineEdit>(AddTask, "inputTaskDate"),
                            Control<QLineEdit>(AddTask, "inputPreWarning"),
                            Control<QLineEdit>(AddTask, "InputTaskQuery")}) {
        AddTask->ShowWindow();
        PressKey(edit, Qt::Key_Escape);
        EXPECT_FALSE(AddTask->isVisible()) << edit->objectName().toStdString();
    }
    AddTask->ShowWindow();
    EXPECT_EQ(Control<QLineEdit>(AddTask, "InputTaskQuery")->text(), QString(40, 'x'))
        << "fields are kept";

    // The task goes straight into the table, past the dialogs, so the list has to be refilled by
    // hand before its row can be clicked.
    Dovaziva::AppendTask().SetTaskText("t");
    VodirazuForm->RefreshTaskList();
    Select(0);
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    ASSERT_TRUE(EditTask->isVisible());
    PressKey(Control<QLineEdit>(EditTask, "InputTaskQuery"), Qt::Key_Escape);
    EXPECT_FALSE(EditTask->isVisible());
    PressKey(Control<QListWidget>(VodirazuForm, "TaskList"), Qt::Key_Escape);
    EXPECT_FALSE(VodirazuForm->isVisible());
}

TEST_F(TaskWindows, ModifyWritesIntoTheTaskSelectedAtTheMomentOfTheConfirm) {
    const std::string first = Record("first", kToday + 10, 3);
    StartWith(first + Record("second", kToday + 300, 255) + Record("third", kToday + 30, 1));
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());

    Select(1);
    EXPECT_TRUE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    ASSERT_TRUE(EditTask->isVisible());
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(EditTask, "InputTaskQuery")->text(), "second");
    EXPECT_EQ(Control<QLineEdit>(EditTask, "inputTaskDate")->text(), "11.10.2027");
    EXPECT_EQ(Control<QLineEdit>(EditTask, "inputPreWarning")->text(), "255")
        << "shown whole, though only 2 can be typed";
    EXPECT_TRUE(Control<QPushButton>(EditTask, "AddTask")->isEnabled());

    // Confirmed unchanged, the task stays byte for byte as it was.
    const std::string before = ProgramFile("dovaziva.dat");
    Control<QPushButton>(EditTask, "AddTask")->click();
    EXPECT_EQ(ProgramFile("dovaziva.dat"), before);

    // Another task selected while the dialog is open receives the fields.
    Select(2);
    // The selection has moved but the fields were not loaded anew, so they still hold the date and
    // days of "second". The third task therefore ends with the new text "2nd", the date 11.10.2027
    // instead of its own 14.01.2027 and 255 days, while "second" is left alone.
    Type(Control<QLineEdit>(EditTask, "InputTaskQuery"), "2nd");
    Control<QPushButton>(EditTask, "AddTask")->click();
    EXPECT_EQ(Items(), QStringList({"25.12.2026   TASK: first", "11.10.2027   TASK: second",
                                    "11.10.2027   TASK: 2nd"}));
    EXPECT_EQ(Dovaziva::Tasks[2].PreWarning(), 255);

    // Days that are no number stop the storing: the text is new, the days stay.
    Select(0);
    Type(Control<QLineEdit>(EditTask, "InputTaskQuery"), "one");
    Type(Control<QLineEdit>(EditTask, "inputTaskDate"), "25.12.2026");
    Type(Control<QLineEdit>(EditTask, "inputPreWarning"), "x");
    Control<QPushButton>(EditTask, "AddTask")->click();
    std::string expected = first;
    // A text is stored as a length byte followed by its characters. "one" writes the four bytes 3,
    // o, n, e over 5, f, i, r and leaves "st" behind, past the new length. As many bytes go in as
    // come out, so the record remains 56 bytes long. Its 3 days are unchanged, where adding with
    // "x" would store 0.
    expected.replace(0, 4, std::string("\3one", 4));
    EXPECT_EQ(ProgramFile("dovaziva.dat").substr(0, 56), expected) << "the older text's tail stays";
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(TaskWindows, WithNoTaskSelectedCutAndModifyTouchNoRecord) {
    StartWith(Record("a", kToday + 1, 0) + Record("b", kToday + 2, 0) + Record("c", kToday + 3, 0));
    Select(1);
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    QTest::mouseClick(Control<QPushButton>(VodirazuForm, "CutTaskBtn"),
                      Qt::LeftButton);  // no question
    EXPECT_EQ(Items(), QStringList({"16.12.2026   TASK: a", "18.12.2026   TASK: c"}));
    EXPECT_EQ(ProgramFile("dovaziva.dat"), Record("a", kToday + 1, 0) + Record("c", kToday + 3, 0));
    EXPECT_EQ(VodirazuForm->SelectedTask(), -1);
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());

    // The open "Modify Task" has no task to write into now.
    const std::string file = ProgramFile("dovaziva.dat");
    Type(Control<QLineEdit>(EditTask, "InputTaskQuery"), "changed");
    Control<QPushButton>(EditTask, "AddTask")->click();
    // The handlers are called directly, because a disabled button ignores click(). Each one has to
    // check the selection itself: SelectedTask() is -1 here and must not be used as an index.
    VodirazuForm->CutTaskBtnClick();
    VodirazuForm->EditTaskBtnClick();
    EXPECT_EQ(ProgramFile("dovaziva.dat"), file);
    EXPECT_EQ(Items().size(), 2);

    // Opened afresh with nothing selected, the dialog reads no task.
    EditTask->hide();
    EditTask->ShowWindow();
    EXPECT_EQ(Control<QLineEdit>(EditTask, "InputTaskQuery")->text(), "changed");

    // After an add the list has no selection, and the buttons wait for one.
    Select(0);
    AddTask->ShowWindow();
    Type(Control<QLineEdit>(AddTask, "inputTaskDate"), "1.1");
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "new");
    Control<QPushButton>(AddTask, "AddTask")->click();
    EXPECT_EQ(VodirazuForm->SelectedTask(), -1);
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    Select(0);
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
    // The row stays 0, so a handler that waits for the current row to change would miss this
    // click.
    Select(0);  // a click on the selected task enables the buttons again
    EXPECT_TRUE(Control<QPushButton>(VodirazuForm, "EditTaskBtn")->isEnabled());
}

TEST_F(TaskWindows, AFailedSaveIsReportedAndTheChangeStaysInTheList) {
    StartWith(Record("a", kToday + 1, 0));
    // The folder is changed after the records were read, so the cut works in memory and only its
    // save fails. Nothing is rolled back: the list is empty while the file in the first folder
    // still holds the record.
    Dovaziva::ProgramDir = ProgramPath("missing/");
    user.ExpectInformation("Can't write on hdd! \"dovaziva.dat\"");
    Select(0);
    Control<QPushButton>(VodirazuForm, "CutTaskBtn")->click();
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_EQ(ProgramFile("dovaziva.dat"), Record("a", kToday + 1, 0));
}

// A control's expected place. A null caption means its text is not compared, while "" demands that
// the text is empty.
struct Placed {
    const char* name;
    QRect geometry;
    const char* caption;
};

// Finds each control by its object name and compares its geometry and text. A missing control ends
// the call, because the checks after it would go through a null pointer; the controls further down
// the list are then not checked.
void ExpectPlaced(QWidget* window, const std::vector<Placed>& controls) {
    for (const Placed& p : controls) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.geometry) << p.name;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(control)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(control)) text = l->text();
        if (auto* e = qobject_cast<QLineEdit*>(control)) text = e->text();
        if (p.caption) {
            EXPECT_EQ(text, QString::fromLatin1(p.caption)) << p.name;
        }
    }
}

// Tab goes from each control to the next; controls that take no focus are passed over.
void ExpectTabOrder(const std::vector<QWidget*>& order) {
    // Comparing i + 1 with the size keeps an empty list from wrapping around, as size() - 1 would
    // in an unsigned type. The step from the last control back to the first is not checked.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // The focus chain is a ring, so the walk also stops when it is back at its start. Only the
        // focus policy counts, not whether a control is enabled, so buttons that are disabled
        // without a selection keep their place in the order.
        while (next != order[i] && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << "after " << order[i]->objectName().toStdString();
    }
}

TEST_F(TaskWindows, WindowsAreLaidOutAsDesigned) {
    StartWith("");
    EXPECT_EQ(VodirazuForm->windowTitle(), "Zuzuvavu");
    EXPECT_EQ(VodirazuForm->size(), QSize(387, 202));
    ExpectPlaced(VodirazuForm, {{"TaskList", {0, 0, 305, 201}, nullptr},
                                {"AddTaskBtn", {305, 0, 81, 25}, "&Add Task"},
                                {"EditTaskBtn", {305, 25, 81, 25}, "&Modify Task"},
                                {"CutTaskBtn", {305, 50, 81, 25}, "C&ut Task"},
                                {"CheckBtn", {305, 80, 81, 25}, "Check It!"},
                                {"CancelBtn", {305, 176, 81, 25}, "&Cancel"}});
    ExpectTabOrder({Control<QPushButton>(VodirazuForm, "AddTaskBtn"),
                    Control<QPushButton>(VodirazuForm, "EditTaskBtn"),
                    Control<QPushButton>(VodirazuForm, "CutTaskBtn"),
                    Control<QPushButton>(VodirazuForm, "CheckBtn"),
                    Control<QPushButton>(VodirazuForm, "CancelBtn"),
                    Control<QListWidget>(VodirazuForm, "TaskList")});

    const std::vector<Placed> dialog = {{"DateLabel", {0, 0, 35, 16}, "Date :"},
                                        {"Label1", {40, 0, 98, 16}, "format: dd/(.)mm"},
                                        {"Label2", {144, 0, 118, 16}, "Warn before [days]:"},
                                        {"inputTaskDate", {0, 16, 121, 24}, ""},
                                        {"inputPreWarning", {152, 16, 121, 24}, "2"},
                                        {"InputTaskQuery", {0, 56, 273, 24}, ""},
                                        {"CancelBtn", {192, 80, 75, 25}, "&Cancel"}};
    EXPECT_EQ(AddTask->windowTitle(), "Add Task");
    EXPECT_EQ(AddTask->size(), QSize(275, 106));
    ExpectPlaced(AddTask, dialog);
    ExpectPlaced(AddTask, {{"InTaskLabel", {0, 40, 34, 16}, "Task:"},
                           {"AddTask", {104, 80, 83, 25}, "&Add Task"}});
    EXPECT_EQ(Control<QLineEdit>(AddTask, "InputTaskQuery")->maxLength(), 40);
    EXPECT_EQ(EditTask->windowTitle(), "Modify Task");
    EXPECT_EQ(EditTask->size(), QSize(275, 106));
    ExpectPlaced(EditTask, dialog);
    ExpectPlaced(EditTask, {{"InTaskLabel", {0, 40, 37, 16}, "Task :"},
                            {"AddTask", {88, 80, 99, 25}, "&Modify Task"}});
    for (TAddTask* d : {AddTask, static_cast<TAddTask*>(EditTask)}) {
        ExpectTabOrder({Control<QLineEdit>(d, "inputTaskDate"),
                        Control<QLineEdit>(d, "inputPreWarning"),
                        Control<QLineEdit>(d, "InputTaskQuery"), Control<QPushButton>(d, "AddTask"),
                        Control<QPushButton>(d, "CancelBtn")});
        d->show();  // captions are fitted as the window is shown
        Pump();
        for (QLabel* label : d->findChildren<QLabel*>())  // no caption is cut off
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << label->objectName().toStdString();
        // Hidden again, as the wait at the end for the add dialog to appear would otherwise be met
        // at once.
        d->hide();
    }

    // Access keys work with Alt (the button shows its press before it acts).
    PressKey(Control<QListWidget>(VodirazuForm, "TaskList"), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return AddTask->isVisible(); }, 2000));
}

TEST_F(TaskWindows, TheWarningIsARedBorderlessWindowOnTop) {
    StartWith("");
    EXPECT_EQ(WarningForm->size(), QSize(533, 243));
    EXPECT_EQ(WarningForm->pos(), QPoint(278, 233));
    EXPECT_TRUE(WarningForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(WarningForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(WarningForm->palette().color(QPalette::Window), QColor(Qt::red));
    struct Look {
        const char* name;
        QRect geometry;
        QColor background, text;
        int pixels;
    };
    // The last three labels end at x = 537, four pixels past the window's width of 533, for
    // instance 448 + 89 for CloseBtn. The heading's text colour comes from the application's
    // palette, so its expected value is read from there.
    const Look looks[] = {
        {"Label1",
         {0, 32, 352, 46},
         Qt::yellow,
         QApplication::palette().color(QPalette::WindowText),
         40},
        {"wDateLabel", {56, 104, 481, 36}, QColor(0, 0, 128), QColor(192, 192, 192), 30},
        {"wTaskLabel", {0, 176, 537, 29}, QColor(128, 0, 0), Qt::white, 23},
        {"CloseBtn", {448, 216, 89, 25}, QColor(192, 192, 192), QColor(0, 128, 0), 20},
    };
    for (const Look& l : looks) {
        auto* label = Control<QLabel>(WarningForm, l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), l.geometry) << l.name;
        // Without this a label would not paint its own background, and the palette colour checked
        // next would not be seen.
        EXPECT_TRUE(label->autoFillBackground()) << l.name;
        EXPECT_EQ(label->palette().color(QPalette::Window), l.background) << l.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), l.text) << l.name;
        EXPECT_EQ(label->font().pixelSize(), l.pixels) << l.name;
        EXPECT_TRUE(label->font().bold()) << l.name;
    }
    EXPECT_EQ(Control<QLabel>(WarningForm, "Label1")->text(), "Warning!");
    EXPECT_EQ(Control<TClickLabel>(WarningForm, "CloseBtn")->text(), "Close");

    // A long task is narrowed until it shows whole: centred in a label that reaches past the
    // window's right edge, it must end before that edge (21 W are as wide as the window in the
    // design font: they would lose their last pixels). The next task starts again from the
    // design's font.
    const struct {
        std::string text;
        // nullopt accepts either outcome where it depends on the font in use whether the text has
        // to be narrowed; only the fit is then checked.
        std::optional<bool> narrowed;
    } tasks[] = {{std::string(40, 'W'), true},
                 {std::string(21, 'W'), std::nullopt},
                 {"Czech lesson", false},
                 {"", false}};
    for (const auto& t : tasks) {
        TTask task;
        task.SetTaskText(t.text);
        task.SetTaskDate(kToday);
        user.ExpectModal("WarningForm", [&](QObject*) {
            const QLabel* label = Control<QLabel>(WarningForm, "wTaskLabel");
            EXPECT_EQ(label->text().toStdString(), t.text);
            EXPECT_EQ(Control<QLabel>(WarningForm, "wDateLabel")->text(), "15.12.2026");
            const QFont font = label->font();
            const int width = QFontMetrics(font).horizontalAdvance(label->text());
            // Everything is doubled so that the centre of an odd width stays a whole number. With
            // x 0 and width 537 the doubled centre is 537, and twice the window is 1066, so the
            // text may be at most 1066 - 537 = 529 pixels wide; the left edge alone would allow
            // 537.
            const int doubledCentre = 2 * label->x() + label->width();
            EXPECT_GE(doubledCentre - width, 0) << t.text;
            EXPECT_LE(doubledCentre + width, 2 * WarningForm->width()) << t.text;
            if (t.narrowed) {
                // Both ways of narrowing count, a font smaller than the design's 23 pixels or a
                // stretch below normal. As the two sides are compared for equality, a short text
                // must show neither.
                EXPECT_EQ(font.pixelSize() < 23 || font.stretch() < QFont::Unstretched, *t.narrowed)
                    << t.text << ": " << font.pixelSize() << " pixels, stretch " << font.stretch();
            }
            EXPECT_TRUE(font.bold());
            ClickClose();
        });
        WarningForm->Announce(task);
        EXPECT_TRUE(user.Done());
        EXPECT_FALSE(WarningForm->isVisible());
    }
}

}  // namespace

TEST_F(TaskWindows, CtrlZTakesBackAddModifyAndCutAndCtrlShiftZDoesThemAgain) {
    const std::string original = Record("first", kToday + 10, 3) + Record("second", kToday + 20, 1);
    StartWith(original);
    const auto press = [this](QKeyCombination keys) {
        PressKey(Control<QListWidget>(VodirazuForm, "TaskList"), keys.key(),
                 keys.keyboardModifiers());
    };

    // Cut the first, modify the (new) first, add one: three steps.
    Select(0);
    Control<QPushButton>(VodirazuForm, "CutTaskBtn")->click();
    const std::string afterCut = ProgramFile("dovaziva.dat");
    Select(0);
    Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
    Type(Control<QLineEdit>(EditTask, "InputTaskQuery"), "2nd");
    Control<QPushButton>(EditTask, "AddTask")->click();
    EditTask->CloseWindow();
    // Kept from the file rather than built with Record: "2nd" written over "second" leaves "ond"
    // behind the new length, bytes that a fresh record would not have.
    const std::string afterModify = ProgramFile("dovaziva.dat");
    Control<QPushButton>(VodirazuForm, "AddTaskBtn")->click();
    Type(Control<QLineEdit>(AddTask, "InputTaskQuery"), "third");
    Type(Control<QLineEdit>(AddTask, "inputTaskDate"), "1.1.2027");
    Control<QPushButton>(AddTask, "AddTask")->click();
    AddTask->CloseWindow();
    const std::string afterAdd = ProgramFile("dovaziva.dat");
    ASSERT_EQ(Items(), QStringList({"04.01.2027   TASK: 2nd", "01.01.2027   TASK: third"}));

    // Each undo is saved at once, so the file follows the list step by step.
    for (const std::string* expected : {&afterModify, &afterCut, &original}) {
        // The newest change goes first: taking back the add gives the file after the modify, then
        // the one after the cut, then the original with "first" in front again.
        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(ProgramFile("dovaziva.dat"), *expected);
    }
    EXPECT_EQ(Items(), QStringList({"25.12.2026   TASK: first", "04.01.2027   TASK: second"}));
    // A fourth undo finds no step left. It neither changes the file nor opens a message, as the
    // empty log at the end shows.
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(ProgramFile("dovaziva.dat"), original) << "nothing older to take back";

    // Both shortcuts redo on the same history: this press does the cut again, and the two Ctrl+Y
    // then bring back the modify and the add.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(ProgramFile("dovaziva.dat"), afterCut);
    press(Qt::CTRL | Qt::Key_Y);
    press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(ProgramFile("dovaziva.dat"), afterAdd);
    EXPECT_EQ(Items(), QStringList({"04.01.2027   TASK: 2nd", "01.01.2027   TASK: third"}));
    EXPECT_FALSE(Control<QPushButton>(VodirazuForm, "CutTaskBtn")->isEnabled())
        << "no task is selected after a refill";
    EXPECT_TRUE(user.Log().empty());
}
