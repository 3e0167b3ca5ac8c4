// Every edit and memo that takes a learner's text into the data refuses, whole, a typed key or a
// paste holding a character that cannot be stored there, and says which; what can be stored
// goes in as it was typed. Text that reaches a control some other way is stopped on its way
// from the control into the data.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "launcher/TolvaneU.h"
#include "notebook/notebook.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/QtDialogs.h"
#include "platform/TextGate.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskStore.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/entry_fixture.h"

namespace {

using Platform::RefusalMessage;
using Platform::TextKind;

// Used together they make one character of two code units; High is also used alone, as half a
// character that stands for nothing.
const QChar High(0xD83D), Low(0xDE00);  // U+1F600 as a surrogate pair

// The control must be a memo or a line edit, since the second cast is not checked. For a combo box
// the tests therefore pass its inner line edit.
QString TextOf(QWidget* control) {
    if (auto* memo = qobject_cast<Platform::TMemo*>(control)) return memo->Text();
    return qobject_cast<QLineEdit*>(control)->text();
}

// The code units of a text, readable in a failure.
std::string Codes(const QString& text) {
    // Control characters and lone surrogates would be invisible or garbled in a failure message.
    // The emoji comes out as "D83D DE00 ", an empty text as an empty string.
    std::string codes;
    for (QChar c : text) codes += QString::asprintf("%04X ", c.unicode()).toStdString();
    return codes;
}

// The tests expect new text to be appended to the old, so the cursor has to stand at the end with
// nothing selected; a selection would be replaced by the first key.
void CursorToEnd(QWidget* control) {
    if (auto* memo = qobject_cast<Platform::TMemo*>(control))
        memo->moveCursor(QTextCursor::End);
    else
        qobject_cast<QLineEdit*>(control)->end(false);
}

// Ctrl+V, as the learner pastes.
void Paste(QWidget* control, const QString& text) {
    // Overwrites the clipboard each time and goes through the control's own key handling, so the
    // paste takes the path a real one does.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}

// A key that types this text (an input method's key, a dead key, a keyboard of that script).
void TypeKey(QWidget* control, const QString& text, Qt::Key key = Qt::Key_unknown,
             Qt::KeyboardModifiers modifiers = {}) {
    // Sends a press and a release that carry the text. The unknown key code leaves the text as the
    // one thing the control can go by, unless a test names a real key such as Backspace.
    QTest::sendKeyEvent(QTest::Click, control, key, text, modifiers);
}

// Builds the content of a task file with one record. The length is passed explicitly, so zero
// bytes inside the record do not cut the string short.
std::string Task(const std::string& text) {
    Dovaziva::TTask task;
    task.SetTaskText(text);
    task.SetTaskDate(Platform::DayNumber(2026, 12, 24));
    task.SetPreWarning(2);
    return std::string(reinterpret_cast<const char*>(task.Bytes().data()), Dovaziva::TTask::Size);
}

// Gives each test the running program with known data: the words house and Haus, a notebook
// holding "notes" and one task, "Buy bread". The tests compare against these values to show that
// nothing was stored.
class TextGate : public DialogsFixture {
  protected:
    void SetUp() override {
        PutProgramFile("notebook.txt", "notes");
        Start({{"English", 'E'}, {"German", 'G'}}, "English", "German",
              Record({"house", "hauz", 1, 'E', 0, {{2, "building"}}}) +
                  Record({"Haus", "haus", 2, 'G', 0, {{1, ""}}}));
        // One task, read as the task list reads its file.
        PutProgramFile("dovaziva.dat", Task("Buy bread"));
        // The task file is written after the program has started, so it has to be loaded here by
        // hand; the visible list is refreshed after the load so that it shows the new task.
        VodirazuForm->LoadTasks();
        VodirazuForm->RefreshTaskList();
        VocabularyForm->Lang1Id = 'E';
    }

    // Hands the control back so that showing a window and naming its field fit in one expression.
    // Events are pumped first, so the control is already visible when the caller gets it.
    static QWidget* Shown(TForm* window, QWidget* control) {
        window->ShowWindow();
        Pump();
        return control;
    }
    // What the vocabulary window's "Modify..." does for house.
    static void OpenModify() {
        // Static, like Shown, so the lambdas in the tables below can call it without capturing the
        // fixture.
        Control<QLineEdit>(ModifyForm, "IncludedWord")->setText(QStringLiteral("house"));
        Control<QLineEdit>(ModifyForm, "IncludedPron")->setText(QStringLiteral("hauz"));
        Control<QComboBox>(ModifyForm, "MLangBox")->setEditText(QStringLiteral("English"));
        ModifyForm->ShowWindow();
        Pump();
    }
    void OpenNotebook() {
        PressKey(Tolvane, Qt::Key_F7);
        Pump();
    }
    void OpenVocabulary() {
        PressKey(Tolvane, Qt::Key_F5);
        Pump();
    }
    // The task list with its one task selected, as "Modify Task" needs it.
    void OpenEditTask() {
        // The checks here end this helper alone and not the test that called it; the caller goes
        // on and has to check for itself that its control is visible.
        Control<QToolButton>(Tolvane, "Dovaziva")->click();
        Pump();
        QListWidget* list = Control<QListWidget>(VodirazuForm, "TaskList");
        ASSERT_EQ(list->count(), 1);
        // An item view takes its mouse events on the viewport, and visualItemRect is in the
        // viewport's coordinates, so the click is sent there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(VodirazuForm->SelectedTask(), 0);
        Control<QPushButton>(VodirazuForm, "EditTaskBtn")->click();
        Pump();
    }
};

struct Field {
    const char* name;
    // Decides which of a character's two flags applies to this field: plainHolds for Plain,
    // vocabularyHolds for VocabularyText.
    TextKind kind;
    std::function<QWidget*()> open;  // opens its window as the learner does
};

struct Character {
    const char* name;
    QString text;
    // The code the refusal box must name. For a surrogate pair it is the whole character, so the
    // emoji has two code units in text but the one code 0x1F600 here; a lone surrogate is named by
    // its own unit, 0xD83D.
    char32_t code;
    // The two flags differ for control characters such as U+0005, which plain text can hold and
    // the vocabulary cannot. The tab is held by both.
    bool plainHolds;
    bool vocabularyHolds;
    // How a key carrying it is treated: as typed text, as an editing key (Backspace carries
    // U+0008, Ctrl+E U+0005), or it is only pasted (Tab moves on).
    enum Typed { Text, EditingKey, PastedOnly } typed;
};

// Tries each of the 13 fields with each of the 11 characters, once as a key and once as a paste;
// the tab is only pasted. The field's text keeps growing from one character to the next, so each
// step compares with the text just before it.
TEST_F(TextGate, EveryFieldRefusesAKeyOrAPasteWholeAndTakesWhatItCanHold) {
    // Reached through lambdas so that each window is opened afresh for its field.
    const Field fields[] = {
        {"word entry: word", TextKind::VocabularyText,
         [] { return Shown(AddNew_Form, Control<QLineEdit>(AddNew_Form, "WordStrInput")); }},
        {"word entry: pronunciation", TextKind::VocabularyText,
         [] { return Shown(AddNew_Form, Control<QLineEdit>(AddNew_Form, "PronuncStr")); }},
        {"word entry: expression", TextKind::VocabularyText,
         [] { return Shown(AddNew_Form, Control<Platform::TMemo>(AddNew_Form, "Exp1")); }},
        {"word entry: language", TextKind::Plain,
         [] {
             // The combo box's inner line edit is what takes the typing, and it is a control that
             // TextOf and CursorToEnd can handle.
             return Shown(AddNew_Form, Control<QComboBox>(AddNew_Form, "LangBox2")->lineEdit());
         }},
        {"modify: word", TextKind::VocabularyText,
         []() -> QWidget* {
             OpenModify();
             return Control<QLineEdit>(ModifyForm, "IncludedWord");
         }},
        {"modify: pronunciation", TextKind::VocabularyText,
         []() -> QWidget* {
             OpenModify();
             return Control<QLineEdit>(ModifyForm, "IncludedPron");
         }},
        {"modify: note", TextKind::VocabularyText,
         []() -> QWidget* {
             OpenModify();
             return Control<Platform::TMemo>(ModifyForm, "NotesMemo");
         }},
        {"modify: language", TextKind::Plain,
         []() -> QWidget* {
             OpenModify();
             return Control<QComboBox>(ModifyForm, "MLangBox")->lineEdit();
         }},
        {"add task: text", TextKind::Plain,
         [] { return Shown(AddTask, Control<QLineEdit>(AddTask, "InputTaskQuery")); }},
        {"modify task: text", TextKind::Plain,
         [this]() -> QWidget* {
             OpenEditTask();
             return Control<QLineEdit>(EditTask, "InputTaskQuery");
         }},
        {"notebook", TextKind::Plain,
         [this]() -> QWidget* {
             OpenNotebook();
             return Control<Platform::TMemo>(NotebookForm, "NoteMemo");
         }},
        // Words are answered and looked up: what no word can hold is refused there too.
        {"answer", TextKind::VocabularyText,
         [this]() -> QWidget* {
             OpenVocabulary();
             return Control<QLineEdit>(VocabularyForm, "InputQuery");
         }},
        {"find word", TextKind::VocabularyText,
         [this]() -> QWidget* {
             OpenVocabulary();
             // The field lies on the second tab and is not visible until that tab is chosen, which
             // the visibility check in the loop relies on.
             Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
             return Control<QLineEdit>(VocabularyForm, "FindWord");
         }},
    };
    const Character characters[] = {
        {"U+0001", QString(QChar(0x01)), 0x01, true, false, Character::EditingKey},
        {"U+0005", QString(QChar(0x05)), 0x05, true, false, Character::EditingKey},
        {"U+0008", QString(QChar(0x08)), 0x08, true, false, Character::EditingKey},
        {"emoji", QString(High) + Low, 0x1F600, false, false, Character::Text},
        {"CJK", QStringLiteral(u"\u4E2D"), 0x4E2D, false, false, Character::Text},
        {"lone surrogate", QString(High), 0xD83D, false, false, Character::Text},
        {"C1 control outside the code page", QStringLiteral(u"\u0085"), 0x85, false, false,
         Character::EditingKey},
        {"e acute", QStringLiteral(u"\u00E9"), 0xE9, true, true, Character::Text},
        {"c caron", QStringLiteral(u"\u010D"), 0x10D, true, true, Character::Text},
        {"no-break space", QStringLiteral(u"\u00A0"), 0xA0, true, true, Character::Text},
        {"tab", QStringLiteral("\t"), 0x09, true, true, Character::PastedOnly},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QWidget* control = field.open();
        // Also catches an opening helper that stopped early at one of its own checks.
        ASSERT_TRUE(control && control->isVisible());
        control->setFocus();
        CursorToEnd(control);
        // Puts an ordinary letter in first, so the field is not empty and a refusal that wiped out
        // the existing text would show.
        QTest::keyClicks(control, "x");
        for (const Character& c : characters) {
            SCOPED_TRACE(c.name);
            const bool holds = field.kind == TextKind::Plain ? c.plainHolds : c.vocabularyHolds;
            // The box count is compared with this, so a box too many is noticed as well as a
            // missing one.
            const std::size_t boxes = user.Log().size();

            if (c.typed != Character::PastedOnly) {
                const QString before = TextOf(control);
                // A box is due only for typed text the field cannot hold. U+0005 sent as a key to
                // a vocabulary field is not held either, but as an editing key it must pass
                // without a box.
                const bool refused = !holds && c.typed == Character::Text;
                // Set before the key is sent, because the box comes up while the key is being
                // handled.
                if (refused) user.ExpectInformation(RefusalMessage(c.code));
                TypeKey(control, c.text);
                Pump();
                EXPECT_TRUE(user.Done());
                // Text is expected to grow only if it is held and counts as typed text. U+0001 in
                // the notebook can be held, yet as a key it inserts nothing; pasted below, it goes
                // in.
                EXPECT_EQ(Codes(TextOf(control)),
                          Codes(holds && c.typed == Character::Text ? before + c.text : before));
                EXPECT_EQ(user.Log().size(), boxes + (refused ? 1 : 0));
            }

            // Between two letters, so that a paste cut to what the field holds would show.
            const QString before = TextOf(control);
            // Counted afresh, since the key just typed may have added a box of its own.
            const std::size_t pastedBoxes = user.Log().size();
            // Here the kind of key no longer matters: a pasted U+0005 is refused with a box in a
            // vocabulary field, though the same character passed silently as a key.
            if (!holds) user.ExpectInformation(RefusalMessage(c.code));
            Paste(control, "a" + c.text + "b");
            Pump();
            EXPECT_TRUE(user.Done());
            EXPECT_EQ(Codes(TextOf(control)), Codes(holds ? before + "a" + c.text + "b" : before));
            EXPECT_EQ(user.Log().size(), pastedBoxes + (holds ? 0 : 1));
        }
        // Backspace (U+0008) and Ctrl+A (U+0001) keep their meaning and show nothing.
        const QString before = TextOf(control);
        // The last paste was the tab between "a" and "b", which both kinds of field take, so
        // Backspace has the "b" to remove.
        TypeKey(control, QString(QChar(0x08)), Qt::Key_Backspace);
        EXPECT_EQ(Codes(TextOf(control)), Codes(before.chopped(1)));
        // Ctrl+A must select the whole text for the next Backspace to empty the field. Had the
        // gate swallowed it, Backspace would have removed a single character and the check below
        // would fail.
        TypeKey(control, QString(QChar(0x01)), Qt::Key_A, Qt::ControlModifier);
        TypeKey(control, QString(QChar(0x08)), Qt::Key_Backspace);
        Pump();
        EXPECT_EQ(Codes(TextOf(control)), "");
        EXPECT_TRUE(user.Done());
        // Closes the window so that the next entry, often a field of the same window, opens it
        // afresh.
        control->window()->hide();
    }
}

TEST_F(TextGate, TypingAndPastingKeepTheLimitsOfTheirFields) {
    // The expression takes 200 characters; a refused paste is refused whatever its length.
    Shown(AddNew_Form, Control<Platform::TMemo>(AddNew_Form, "Exp1"));
    // Leaves room for exactly one more character, so the next steps can tell a refused paste from
    // a shortened one.
    Paste(Control<Platform::TMemo>(AddNew_Form, "Exp1"), QString(199, 'a'));
    // The "b" would still have fitted, but the paste is refused as a whole. Had it gone in, there
    // would be no room for the "c" below.
    user.ExpectInformation(RefusalMessage(0x4E2D));
    Paste(Control<Platform::TMemo>(AddNew_Form, "Exp1"), QStringLiteral(u"b\u4E2D"));
    Pump();
    // Text that can be stored is cut to the limit without a box: of "cd" only the "c" fits, which
    // makes 200. The "e" typed afterwards finds the field full and is dropped.
    Paste(Control<Platform::TMemo>(AddNew_Form, "Exp1"), QStringLiteral("cd"));
    EXPECT_EQ(Control<Platform::TMemo>(AddNew_Form, "Exp1")->Text(), QString(199, 'a') + "c");
    TypeKey(Control<Platform::TMemo>(AddNew_Form, "Exp1"), QStringLiteral("e"));
    EXPECT_EQ(Control<Platform::TMemo>(AddNew_Form, "Exp1")->Text().size(), 200);

    // The days of warning take two characters typed, yet show the 255 of a stored task.
    Shown(AddTask, Control<QLineEdit>(AddTask, "inputPreWarning"));
    // Empties what the window may have put in on opening, so the limit is measured from zero.
    Control<QLineEdit>(AddTask, "inputPreWarning")->clear();
    QTest::keyClicks(Control<QLineEdit>(AddTask, "inputPreWarning"), "123");
    EXPECT_EQ(Control<QLineEdit>(AddTask, "inputPreWarning")->text(), "12");
    // Text set by the program is not cut. QLineEdit's own maximum length would shorten it to "25",
    // so the limit has to act on typing and not on the control as a whole.
    Control<QLineEdit>(AddTask, "inputPreWarning")->setText(QStringLiteral("255"));
    EXPECT_EQ(Control<QLineEdit>(AddTask, "inputPreWarning")->text(), "255");
    // The emoji is two code units long and would fit a limit of two, so it is the character that
    // gets it refused and not the length. The field is cleared first for the same reason.
    user.ExpectInformation(RefusalMessage(0x1F600));
    Control<QLineEdit>(AddTask, "inputPreWarning")->clear();
    Paste(Control<QLineEdit>(AddTask, "inputPreWarning"), QString(High) + Low);
    Pump();
    EXPECT_EQ(Control<QLineEdit>(AddTask, "inputPreWarning")->text(), QString());
    EXPECT_TRUE(user.Done());
}

// An input method's text and a drop pass the same gate as a paste.
TEST_F(TextGate, InputMethodsAndDropsAreJudgedLikeAPaste) {
    Shown(AddNew_Form, Control<QLineEdit>(AddNew_Form, "WordStrInput"));
    // Delivers finished text the way an input method does, without any key event, so a check on
    // keys alone would miss it.
    const auto commit = [](QWidget* control, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(control, &event);
    };
    // A drop follows a drag that entered the widget, so both events are sent. The data can live on
    // the stack because sendEvent returns only after the event has been handled.
    const auto drop = [](QWidget* control, const QString& text) {
        QMimeData data;
        data.setText(text);
        QWidget* target = control;
        // A text area takes drags on its viewport, as it does mouse events; a line edit takes them
        // itself.
        if (auto* memo = qobject_cast<Platform::TMemo*>(control)) target = memo->viewport();
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    };
    // One control of each sort: a line edit, a memo and the line edit inside a combo box.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Control<QLineEdit>(AddNew_Form, "WordStrInput"),
                                         Control<Platform::TMemo>(AddNew_Form, "Exp1"),
                                         Control<QComboBox>(AddNew_Form, "LangBox1")->lineEdit()}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        const QString before = TextOf(control);
        user.ExpectInformation(RefusalMessage(0x4E2D));
        // Neither character can be stored, but one box is expected, naming the first of them.
        commit(control, QStringLiteral(u"\u4E2D\u6587"));
        Pump();
        EXPECT_EQ(Codes(TextOf(control)), Codes(before));
        user.ExpectInformation(RefusalMessage(0x1F600));
        // The leading "x" could be stored by itself; leaving the text unchanged shows that the
        // drop is refused whole.
        drop(control, QString("x") + High + Low);
        Pump();
        EXPECT_EQ(Codes(TextOf(control)), Codes(before));
        EXPECT_TRUE(user.Done());

        // Text that can be stored must get through both ways. The checks ask whether it is
        // contained and do not compare the whole text, because a drop lands where the mouse is and
        // not at the cursor.
        commit(control, QStringLiteral(u"\u00E9"));
        drop(control, QStringLiteral(u"\u010D"));
        Pump();
        EXPECT_TRUE(TextOf(control).contains(QStringLiteral(u"\u00E9")));
        EXPECT_TRUE(TextOf(control).contains(QStringLiteral(u"\u010D")));
    }
}

// Text put into a control by the program (or dropped by means the control does not check)
// is checked again where a window turns it into data: the box, and nothing stored.
TEST_F(TextGate, TextThatGotIntoAFieldIsStoppedBeforeAnythingIsStored) {
    struct Case {
        const char* name;
        // Opens the window and sets the text from code, which the checks on typing and pasting do
        // not see.
        std::function<void()> openAndPlant;
        // A function and not a pointer, so the button is looked up only after its window has been
        // opened.
        std::function<QPushButton*()> confirm;
        char32_t refused;
        // Reads the file that this window would write, to compare it before and after the refused
        // confirmation.
        std::function<std::string()> file;
        std::function<bool()> stillOpen;
    };
    const auto words = [this] { return Words(); };
    const auto tasks = [this] { return ProgramFile("dovaziva.dat"); };
    const auto notes = [this] { return ProgramFile("notebook.txt"); };
    // Fills in an entry that is valid throughout. Each case then spoils one field, so the refusal
    // can come from that field alone.
    const auto openEntry = [] {
        Shown(AddNew_Form, Control<QLineEdit>(AddNew_Form, "WordStrInput"));
        Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText(QStringLiteral("roof"));
        Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText(QStringLiteral("ruf"));
        Control<Platform::TMemo>(AddNew_Form, "Exp1")->SetLines({"Dach"});
    };
    const Case cases[] = {
        {"word entry: word",
         [&] {
             openEntry();
             // The control character stands in the middle, where trimming the ends of the word
             // would not remove it.
             Control<QLineEdit>(AddNew_Form, "WordStrInput")
                 ->setText(QString("ro") + QChar(0x05) + "of");
         },
         [] { return Control<QPushButton>(AddNew_Form, "AddBtn"); }, 0x05, words,
         [] { return AddNew_Form->isVisible(); }},
        {"word entry: pronunciation",
         [&] {
             openEntry();
             Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText(QString(QChar(0x01)));
         },
         [] { return Control<QPushButton>(AddNew_Form, "AddBtn"); }, 0x01, words,
         [] { return AddNew_Form->isVisible(); }},
        {"word entry: expression",
         [&] {
             openEntry();
             Control<Platform::TMemo>(AddNew_Form, "Exp1")
                 ->setPlainText(QString("Dach") + QChar(0x08));
         },
         [] { return Control<QPushButton>(AddNew_Form, "AddBtn"); }, 0x08, words,
         [] { return AddNew_Form->isVisible(); }},
        {"word entry: language",
         [&] {
             openEntry();
             // The language is plain text, which can hold control characters, so a character that
             // plain text cannot hold is planted instead. Two are set, and the box is expected to
             // name the first.
             Control<QComboBox>(AddNew_Form, "LangBox2")
                 ->setEditText(QStringLiteral(u"\u4E2D\u6587"));
         },
         [] { return Control<QPushButton>(AddNew_Form, "AddBtn"); }, 0x4E2D, words,
         [] { return AddNew_Form->isVisible(); }},
        {"modify: word",
         [] {
             OpenModify();
             Control<QLineEdit>(ModifyForm, "IncludedWord")->setModified(true);
             Control<QLineEdit>(ModifyForm, "IncludedWord")
                 ->setText(QString("hou") + QChar(0x07) + "se");
         },
         [] { return Control<QPushButton>(ModifyForm, "ModifyBtn"); }, 0x07, words,
         [] { return ModifyForm->isVisible(); }},
        {"modify: pronunciation",
         [] {
             OpenModify();
             Control<QLineEdit>(ModifyForm, "IncludedPron")->setText(QString(High) + Low);
         },
         [] { return Control<QPushButton>(ModifyForm, "ModifyBtn"); }, 0x1F600, words,
         [] { return ModifyForm->isVisible(); }},
        {"modify: note",
         [] {
             OpenModify();
             // Selects the first meaning, whose note the memo edits. The row is clicked before the
             // text is planted, so nothing the click does to the memo can undo it.
             ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
             Control<Platform::TMemo>(ModifyForm, "NotesMemo")
                 ->setPlainText(QString("new") + QChar(0x06) + "note");
         },
         [] { return Control<QPushButton>(ModifyForm, "ModifyBtn"); }, 0x06, words,
         [] { return ModifyForm->isVisible(); }},
        {"add task",
         [] {
             Shown(AddTask, Control<QLineEdit>(AddTask, "InputTaskQuery"));
             // A date is filled in so that a missing one cannot be what stops the task from being
             // added.
             Control<QLineEdit>(AddTask, "inputTaskDate")->setText(QStringLiteral("24.12"));
             Control<QLineEdit>(AddTask, "InputTaskQuery")->setText(QString("gift ") + High + Low);
         },
         [] { return Control<QPushButton>(AddTask, "AddTask"); }, 0x1F600, tasks,
         [] { return AddTask->isVisible(); }},
        {"modify task",
         [this] {
             OpenEditTask();
             // Ends in half a surrogate pair. It has no character to name, so the box gives the
             // code unit itself, 0xD83D.
             Control<QLineEdit>(EditTask, "InputTaskQuery")->setText(QString("Buy ") + High);
         },
         [] { return Control<QPushButton>(EditTask, "AddTask"); }, 0xD83D, tasks,
         [] { return EditTask->isVisible(); }},
        {"notebook: OK",
         [this] {
             OpenNotebook();
             // Set through Qt's own function, since SetLines takes text in the code page, where
             // this character does not exist.
             Control<Platform::TMemo>(NotebookForm, "NoteMemo")
                 ->setPlainText(QStringLiteral(u"notes \u4E2D"));
         },
         [] { return Control<QPushButton>(NotebookForm, "OKBtn"); }, 0x4E2D, notes,
         [] { return NotebookForm->isVisible(); }},
        {"notebook: save as (before the file dialog)",
         [this] {
             // No file dialog is scripted for this case: the refusal has to come first, and the
             // program's own notebook file must stay as it was.
             OpenNotebook();
             Control<Platform::TMemo>(NotebookForm, "NoteMemo")
                 ->setPlainText(QString("notes ") + High + Low);
         },
         [] { return Control<QPushButton>(NotebookForm, "SaveAsBtn"); }, 0x1F600, notes,
         [] { return NotebookForm->isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.openAndPlant();
        Pump();
        // A box at this point would mean that the text was caught on entering the control, and the
        // case would no longer test the check made on confirming.
        ASSERT_TRUE(user.Done()) << "planting the text shows nothing";
        const std::string before = c.file();
        // From here to the end of the loop, words and tasks are the counts before the click and
        // hide the file readers of the same names. They show what a file comparison cannot: an
        // entry added in memory but not yet written.
        const std::int32_t words = VocEngine::WordCount;
        const std::size_t tasks = Dovaziva::Tasks.size();
        user.ExpectInformation(RefusalMessage(c.refused));
        QTest::mouseClick(c.confirm(), Qt::LeftButton);
        Pump();
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(c.file(), before);
        EXPECT_EQ(VocEngine::WordCount, words);
        EXPECT_EQ(Dovaziva::Tasks.size(), tasks);
        EXPECT_TRUE(c.stillOpen()) << "the learner can still mend the text";
        // The window is left open by design, and "modify task" has the task list open behind it,
        // so everything but the main window is hidden before the next case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != Tolvane && w->isVisible()) w->hide();
    }
    // Nothing in memory was changed either.
    EXPECT_EQ(WordOf("house", 'E').Pron, "hauz");
    // The counts above would not notice an existing entry being changed, so the values that the
    // modify cases tried to replace are read back.
    EXPECT_EQ(VocEngine::NoteOf(WordOf("house", 'E'), 0), "building");
    EXPECT_EQ(Dovaziva::Tasks[0].TaskText(), "Buy bread");
}

// The input box of the language set: the real dialog, with the scripted user telling.
TEST_F(TextGate, TheInputBoxRefusesWholeAndNeverGivesBackACutText) {
    // Called directly for its input box, while the refusal boxes still go to the scripted user,
    // whose expectations are set below.
    Platform::QtDialogs dialogs;
    // Must be called before InputQuery, which blocks: the timer fires inside the dialog's own
    // event loop, where it is the active modal window. The action is captured by value because the
    // parameter is gone by then.
    const auto answer = [](std::function<void(QInputDialog*, QLineEdit*)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            act(dialog, edit);
        });
    };

    answer([this](QInputDialog* dialog, QLineEdit* edit) {
        // Removes the text the dialog opened with, so the result holds just what is entered here.
        edit->clear();
        QTest::keyClicks(edit, "Fran");
        user.ExpectInformation(RefusalMessage(0x1F600));
        Paste(edit, QString("x") + High + Low);
        Pump();
        EXPECT_EQ(edit->text(), "Fran");
        // Typed after the refused paste, to show that the field still takes input. In the code
        // page the letter is the single byte 0xE7, which the result below ends with.
        TypeKey(edit, QStringLiteral(u"\u00E7"));
        dialog->accept();
    });
    std::string text = "first";
    EXPECT_TRUE(dialogs.InputQuery("Add Lang.", "Enter Name of Lang.", text));
    EXPECT_EQ(text, "Fran\xE7");
    EXPECT_TRUE(user.Done());

    answer([](QInputDialog* dialog, QLineEdit* edit) {
        // Setting the text from code gets past the check on input, so the check made when the
        // dialog is accepted has to catch it.
        edit->setText(QStringLiteral(u"Fran\u00E7ais \u4E2D"));
        dialog->accept();
    });
    // Set before the call, because the box appears while InputQuery is still running.
    user.ExpectInformation(RefusalMessage(0x4E2D));
    // A value that occurs nowhere in the dialog, so any write to it would show. The part that
    // could be stored must not come back either: the result is false and the caller's text stays
    // untouched.
    text = "kept";
    EXPECT_FALSE(dialogs.InputQuery("Add Lang.", "Enter Name of Lang.", text));
    EXPECT_EQ(text, "kept");
}

}  // namespace
