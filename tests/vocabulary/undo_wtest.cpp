// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) in the vocabulary window, as the learner presses them:
// each table-changing action taken back and done again, in the lists and in the file; the
// close question after a hide taken back; the keys in a text field; the modification dialog
// left open meanwhile.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/Controls.h"
#include "teacher/Teacher.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/entry_fixture.h"

namespace {

using namespace VocEngine;
using VocabularyTest::Word;

class Undo : public DialogsFixture {
  protected:
    // house (E) links to Haus with a note and to Heim; both link back; apple (E) stands alone.
    void StartWithHouse(std::uint8_t startPage = 1) {
        Start({{"English", 'E'}, {"German", 'G'}}, "English", "German",
              Record({"house", "haus", 1, 'E', 2, {{2, "das Haus"}, {3, ""}}}) +
                  Record({"Haus", "", 2, 'G', 4, {{1, ""}}}) +
                  Record({"Heim", "", 3, 'G', 0, {{1, ""}}}) +
                  Record({"apple", "", 4, 'E', 1, {}}));
        VocSettings.SetStartPage(startPage);
        ShowVocabulary();
        f = VocabularyForm;
        ASSERT_TRUE(f->isVisible());
    }
    void TearDown() override {
        for (QWidget* w : {static_cast<QWidget*>(AddNew_Form), static_cast<QWidget*>(ModifyForm)})
            if (w && w->isVisible()) w->hide();
        if (f && f->isVisible()) f->hide();
    }

    // The keys, pressed while `focus` has the focus (a list: no text field's own undo).
    void Undo_(QWidget* focus = nullptr) {
        PressKey(focus ? focus : Control<TWordListBox>(f, "List1"), Qt::Key_Z, Qt::ControlModifier);
    }
    void Redo(QWidget* focus = nullptr) {
        PressKey(focus ? focus : Control<TWordListBox>(f, "List1"), Qt::Key_Z,
                 Qt::ControlModifier | Qt::ShiftModifier);
    }
    void RedoByY() { PressKey(Control<TWordListBox>(f, "List1"), Qt::Key_Y, Qt::ControlModifier); }

    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void OpenModifyFor(const std::string& word) {
        ClickLine(Control<TWordListBox>(f, "List1"), word);
        Click(Control<QPushButton>(f, "ModifyWordBtn"));
        ASSERT_TRUE(ModifyForm->isVisible());
    }

    TVocabularyForm* f = nullptr;
};

// Add, Modify (with its note) and Cut e. write the file at once; taking them back and doing
// them again writes it at once too, byte for byte as before and after the action.
TEST_F(Undo, EachSavedActionTakenBackAndDoneAgainInListsAndFile) {
    StartWithHouse();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Add of a word with a new and an existing equivalent",
         [&] {
             Click(Control<QPushButton>(f, "AddWordBtn"));
             QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "tree");
             QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"), "Baum {m.}; Haus");
             Click(Control<QPushButton>(AddNew_Form, "AddBtn"));
             Click(Control<QPushButton>(AddNew_Form, "CancelBtn"));
         }},
        {"Modify of text, pronunciation and a note",
         [&] {
             OpenModifyFor("house");
             for (QLineEdit* field : {Control<QLineEdit>(ModifyForm, "IncludedWord"),
                                      Control<QLineEdit>(ModifyForm, "IncludedPron")}) {
                 field->selectAll();
                 QTest::keyClicks(field, field == Control<QLineEdit>(ModifyForm, "IncludedWord")
                                             ? "home"
                                             : "hoom");
             }
             ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 1);  // Heim, no note yet
             QTest::keyClicks(Control<Platform::TMemo>(ModifyForm, "NotesMemo"), "das Heim");
             Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
         }},
        {"Cut e. of the first link, which has a note",
         [&] {
             OpenModifyFor("house");
             ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
             Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
             Click(Control<QPushButton>(ModifyForm, "OKBtn"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Words();
        const std::vector<std::string> listBefore = Lines(Control<TWordListBox>(f, "List1"));
        c.act();
        const std::string after = Words();
        const std::vector<std::string> listAfter = Lines(Control<TWordListBox>(f, "List1"));
        ASSERT_NE(after, before);

        Undo_();
        EXPECT_EQ(Words(), before);
        EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")), listBefore);
        Redo();
        EXPECT_EQ(Words(), after);
        EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")), listAfter);
        Undo_();
        RedoByY();
        EXPECT_EQ(Words(), after);
        Undo_();  // the next case starts from the same table
        EXPECT_EQ(Words(), before);
    }
    // As many steps back as were made, and no further.
    const std::string original = Words();
    cases[0].act();
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    Click(Control<QPushButton>(f, "HideWordBtn"));
    cases[1].act();
    const std::string last = Words();
    for (int i = 0; i < 4; ++i) Undo_();
    EXPECT_EQ(Words(), original);
    EXPECT_EQ(Vocabulary[3].Score, 1) << "the hide taken back too";
    EXPECT_EQ(WordCount, 4);
    for (int i = 0; i < 4; ++i) Redo();
    EXPECT_EQ(Words(), last);
    EXPECT_EQ(Vocabulary[3].Score, 255);
    EXPECT_TRUE(user.Log().empty()) << "no box on the way";
}

// A hide taken back marks the table as the hide did: the close question comes, and Yes writes
// the word back visible.
TEST_F(Undo, AHideTakenBackAsksOnClosingAsTheHideDid) {
    StartWithHouse();
    const std::string original = Words();
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    Click(Control<QPushButton>(f, "HideWordBtn"));
    user.ExpectQuestion("You've hide some words, do you want to save changes?", true);
    Click(Control<QPushButton>(f, "CloseBtn"));
    EXPECT_NE(Words(), original);

    ShowVocabulary();
    Undo_();
    EXPECT_EQ(Vocabulary[3].Score, 1);
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"apple", "house"}));
    user.ExpectQuestion("You've hide some words, do you want to save changes?", true);
    Click(Control<QPushButton>(f, "CloseBtn"));
    EXPECT_EQ(Words(), original);

    // Refresh likewise asks its own question when taken back.
    ShowVocabulary();
    Redo();
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    Click(Control<QPushButton>(f, "RefreshWordBtn"));
    Click(Control<QCheckBox>(f, "ShowHiddenCheck"));
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false)
        .ExpectQuestion("You've refreshed some words, do you want to save changes?", false);
    Click(Control<QPushButton>(f, "CloseBtn"));
    ShowVocabulary();
    Undo_();
    EXPECT_EQ(Vocabulary[3].Score, 255) << "hidden again";
    user.ExpectQuestion("You've refreshed some words, do you want to save changes?", false);
    Click(Control<QPushButton>(f, "CloseBtn"));
}

// "Clear Score of all" and the Teacher's hide set no mark, taken back or not; the score the
// Teacher raised for an exact answer is not taken back with the hide that followed it.
TEST_F(Undo, TheTeachersClearingAndHidingTakenBack) {
    StartWithHouse(0);
    const std::string original = Words();
    Click(Control<QPushButton>(f, "ClrTotScr"));
    for (const TVocWord& w : Vocabulary) EXPECT_EQ(w.Score, 0);
    Undo_(Control<QPushButton>(f, "ClrTotScr"));
    EXPECT_EQ(Vocabulary[0].Score, 2);
    EXPECT_EQ(Vocabulary[1].Score, 4);
    EXPECT_EQ(Vocabulary[3].Score, 1);
    Redo(Control<QPushButton>(f, "ClrTotScr"));
    EXPECT_EQ(Vocabulary[1].Score, 0);
    Undo_(Control<QPushButton>(f, "ClrTotScr"));

    // An exact answer, and the word hidden from the equivalents window; the focus is back in
    // the emptied answer field, where Ctrl+Z reaches the table.
    const std::int32_t asked = Teacher::CurrentWord;
    ASSERT_TRUE(Teacher::AskingWord());
    const std::uint8_t score = Vocabulary[asked].Score;
    const TVocWord& word = Vocabulary[asked];
    ASSERT_FALSE(word.Equls.empty());
    const std::string answer = Vocabulary[IndexOfId(word.Equls[0])].Word.str();
    user.ExpectModal("EqulsListForm", [](QObject*) {
        Click(Control<QCheckBox>(EqulsListForm, "HideCheck"));
        Click(Control<QPushButton>(EqulsListForm, "OKBtn"));
    });
    TypeAnswer(answer);
    PressEnterInAnswer();
    ASSERT_EQ(Vocabulary[asked].Score, 255);
    Undo_(Control<QLineEdit>(f, "InputQuery"));
    EXPECT_EQ(Vocabulary[asked].Score, score + 1) << "the raise for the exact answer stays";
    Redo(Control<QLineEdit>(f, "InputQuery"));
    EXPECT_EQ(Vocabulary[asked].Score, 255);
    Undo_(Control<QLineEdit>(f, "InputQuery"));

    // Only the score question of the exact answer; No keeps the file.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    Click(Control<QPushButton>(f, "CloseBtn"));
    EXPECT_EQ(Words(), original);
}

// In a text field the keys first take back the field's own typing, then reach the table.
TEST_F(Undo, InATextFieldItsOwnTypingComesFirst) {
    StartWithHouse();
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    Click(Control<QPushButton>(f, "HideWordBtn"));
    ASSERT_EQ(Vocabulary[3].Score, 255);
    QTest::keyClicks(Control<QLineEdit>(f, "FindWord"), "ho");
    Undo_(Control<QLineEdit>(f, "FindWord"));
    EXPECT_EQ(Control<QLineEdit>(f, "FindWord")->text(), "") << "the field's typing taken back";
    EXPECT_EQ(Vocabulary[3].Score, 255) << "the table untouched";
    Redo(Control<QLineEdit>(f, "FindWord"));
    EXPECT_EQ(Control<QLineEdit>(f, "FindWord")->text(), "ho") << "the field's typing done again";
    Undo_(Control<QLineEdit>(f, "FindWord"));
    Undo_(Control<QLineEdit>(f, "FindWord"));
    EXPECT_EQ(Vocabulary[3].Score, 1) << "nothing left in the field: the table's undo";
    Redo(Control<QLineEdit>(f, "FindWord"));
    EXPECT_EQ(Control<QLineEdit>(f, "FindWord")->text(), "ho") << "the field's own redo first";
    EXPECT_EQ(Vocabulary[3].Score, 1);
    Redo(Control<QLineEdit>(f, "FindWord"));
    EXPECT_EQ(Vocabulary[3].Score, 255) << "nothing to do again in the field: the table's redo";
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false);
    Click(Control<QPushButton>(f, "CloseBtn"));
}

// The modification dialog stays open while a Cut e. is taken back: its list shows the link
// again, and the note typed for a link is stored on that link, wherever it now stands.
TEST_F(Undo, TheModificationDialogFollowsALinkTakenBack) {
    StartWithHouse();
    OpenModifyFor("house");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);  // Haus
    Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
    ASSERT_EQ(Lines(Control<QListWidget>(ModifyForm, "IncludedEquls")),
              std::vector<std::string>{"Heim [  ] /G"});
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);  // Heim, now the first link
    QTest::keyClicks(Control<Platform::TMemo>(ModifyForm, "NotesMemo"), "das Heim");

    Undo_();
    ASSERT_TRUE(ModifyForm->isVisible());
    EXPECT_EQ(Lines(Control<QListWidget>(ModifyForm, "IncludedEquls")),
              (std::vector<std::string>{"Haus [  ] /G", "Heim [  ] /G"}));
    EXPECT_EQ(ModifyW::NoteIndex, 1);
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(Words(),
              Header() + Record({"house", "haus", 1, 'E', 2, {{2, "das Haus"}, {3, "das Heim"}}}) +
                  Record({"Haus", "", 2, 'G', 4, {{1, ""}}}) +
                  Record({"Heim", "", 3, 'G', 0, {{1, ""}}}) +
                  Record({"apple", "", 4, 'E', 1, {}}));
}

}  // namespace
