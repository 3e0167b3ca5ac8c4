// The base of every window, a QDialog kept to the program's own behaviour: Esc closes through
// the closing question with any modifier held, or not at all where a window says so; Enter
// presses no button from elsewhere; showing makes no button the default and moves no window; a
// window key reaches the window before its controls, those constructed later too; the modal
// showing returns once hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/Form.h"
#include "support/ScriptedUser.h"

namespace {

// An edit and two buttons, of which only First is auto-default, so both kinds can be told apart.
// The counters record how often the base class called the hooks and how often a button was
// pressed; allowClose is the answer to the closing question.
class TestForm final : public TForm {
  public:
    explicit TestForm(bool closesOnEscape = true) {
        setObjectName(QStringLiteral("TestForm"));
        edit = new QLineEdit(QStringLiteral("typed"), this);
        edit->move(0, 0);
        first = new QPushButton(QStringLiteral("First"), this);
        first->setAutoDefault(true);  // a form's auto-default button, drawn so when focused
        first->move(0, 30);
        second = new QPushButton(QStringLiteral("Second"), this);
        second->setAutoDefault(false);
        second->move(0, 60);
        for (QPushButton* button : {first, second})
            connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        // This goes through the base class's own opt-out, so the closing hook below needs no case
        // for Escape.
        if (!closesOnEscape) KeepOpenOnEscape();
        resize(200, 100);
    }
    using TForm::OnWindowKey;
    QLineEdit* edit;
    QPushButton* first;
    QPushButton* second;
    int clicks = 0;
    int shown = 0;
    int closeAsked = 0;
    bool allowClose = true;

  protected:
    void FormShow() override { ++shown; }
    // The call is counted before the answer is given, so a refused close still shows as one
    // question asked.
    bool FormCloseQuery() override {
        ++closeAsked;
        return allowClose;
    }
};

// The order matters: a control in an inactive window gets the keyboard focus only once its window
// is active. The event loop then runs so that the focus and its effects on the buttons have
// settled before a test sends keys.
void ShowAndFocus(TestForm& form) {
    form.ShowWindow();
    QApplication::setActiveWindow(&form);
    form.edit->setFocus();
    QApplication::processEvents();
}

// A refused close and a window that ignores Escape both stay visible; closeAsked tells them apart.
// With allowClose false the question is asked once and the window stays. With closesOnEscape false
// it is asked zero times, although the answer would have been yes.
TEST(Form, EscClosesThroughTheClosingQuestionWithAnyModifierUnlessTheWindowStaysOpen) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool closesOnEscape;
        bool allowClose;
        bool closed;
    } cases[] = {
        {Qt::NoModifier, true, true, true},      {Qt::ShiftModifier, true, true, true},
        {Qt::ControlModifier, true, true, true}, {Qt::NoModifier, true, false, false},
        {Qt::NoModifier, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifiers " << c.modifiers.toInt() << " closes "
                                        << c.closesOnEscape << " allowed " << c.allowClose);
        TestForm form(c.closesOnEscape);
        form.allowClose = c.allowClose;
        ShowAndFocus(form);
        QTest::keyClick(form.edit, Qt::Key_Escape, c.modifiers);
        EXPECT_EQ(form.isVisible(), !c.closed);
        EXPECT_EQ(form.closeAsked, c.closesOnEscape ? 1 : 0);
        form.allowClose = true;
        form.hide();
    }
}

TEST(Form, ShowingMakesNoButtonTheDefaultAndEnterPressesOnlyTheFocusedOne) {
    TestForm form;
    ShowAndFocus(form);
    EXPECT_FALSE(form.first->isDefault());
    EXPECT_FALSE(form.second->isDefault());
    EXPECT_EQ(form.edit->selectedText(), QString()) << "showing selects no text";
    // Return and the keypad's Enter are separate key codes in Qt, so both are sent. A plain
    // QDialog would press its default or auto-default button on either of them, even with the
    // focus in the edit.
    QTest::keyClick(form.edit, Qt::Key_Return);
    QTest::keyClick(form.edit, Qt::Key_Enter);
    EXPECT_EQ(form.clicks, 0);
    // The auto-default button takes Enter while focused, and is the default only then.
    form.first->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form.first->isDefault());
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 1);
    // Taking the focus away must also take the default away. The next Return goes to the edit, so
    // the count stays at the 1 reached above.
    form.edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form.first->isDefault());
    QTest::keyClick(form.edit, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 1);
    form.hide();
}

TEST(Form, ShowingLeavesAWindowTheProgramHasNotPlacedWhereItIs) {
    TestForm form;
    // Read before the first showing, since that is when a QDialog without a set position would be
    // moved.
    const QPoint before = form.pos();
    ShowAndFocus(form);
    EXPECT_EQ(form.pos(), before) << "not centred as a QDialog would be";
    form.hide();
}

TEST(Form, AWindowKeyComesBeforeTheControlsThoseConstructedLaterToo) {
    TestForm form;
    int pressed = 0;
    // Registered before the second edit exists, so handling that reached only the controls present
    // at registration would miss the key sent to it.
    form.OnWindowKey(Qt::Key_F5, [&] { ++pressed; });
    auto* later = new QLineEdit(&form);
    later->move(0, 90);
    ShowAndFocus(form);
    later->setFocus();
    // Shift is held here and not on the next press; both count, which gives 2, so a modifier does
    // not stop a window key.
    QTest::keyClick(later, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(form.edit, Qt::Key_F5);
    EXPECT_EQ(pressed, 2);
    // A second window of the same class with no key registered: its F5 must leave the first
    // window's counter at 2.
    TestForm other;
    ShowAndFocus(other);
    QTest::keyClick(other.edit, Qt::Key_F5);
    EXPECT_EQ(pressed, 2) << "another window's key";
}

TEST(Form, AnErrorOfAWindowKeyIsShownAndTheKeyIsTakenAgain) {
    ScriptedUser user;
    TestForm form;
    int pressed = 0;
    form.OnWindowKey(Qt::Key_F6, [&] {
        // The press is counted before the throw, so the failing first press gives 1 and the quiet
        // second one gives 2. A handler dropped after its error would leave the count at 1.
        if (++pressed == 1) throw std::runtime_error("first press");
    });
    ShowAndFocus(form);
    // The box's text is the exception's message with a period added.
    user.ExpectError("first press.");
    QTest::keyClick(form.edit, Qt::Key_F6);
    QTest::keyClick(form.edit, Qt::Key_F6);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(user.Done());
}

TEST(Form, ShowModalRunsTheWindowsExecUntilItIsHiddenShowingItAnewWhenItShowedAlready) {
    TestForm form;
    form.ShowWindow();
    EXPECT_EQ(form.shown, 1);
    bool modalInside = false;
    // ShowModal blocks, so the checks made while it runs have to be queued beforehand; the timer
    // fires once its event loop turns. The Escape sent there is also what lets ShowModal return.
    QTimer::singleShot(0, &form, [&] {
        modalInside = form.isModal() && form.ModalShowing();
        QTest::keyClick(form.edit, Qt::Key_Escape);
    });
    form.ShowModal();
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(form.shown, 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ModalShowing());
    EXPECT_FALSE(form.isModal()) << "shown without blocking afterwards";
}

}  // namespace
