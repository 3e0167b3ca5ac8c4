// The word modification dialog as the learner uses it after "Modify..." in the vocabulary
// window: the equivalents list, notes, "Add e.", "Cut e." and "&Modify".
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Controls.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;
using ModifyW::ModWordIndex;
using ModifyW::NoteIndex;

namespace {

// house (English) links to Haus with a note, to Heim without a pronunciation and to the
// hidden Bau; each of them links back. Dach has no equivalents.
const std::string Table =
    Record({"house", "hauz", 1, 'E', 0, {{2, "building"}, {3, ""}, {4, ""}}}) +
    Record({"Haus", "haus", 2, 'G', 0, {{1, ""}}}) + Record({"Heim", "", 3, 'G', 0, {{1, ""}}}) +
    Record({"Bau", "bau", 4, 'G', 255, {{1, ""}}}) + Record({"Dach", "", 5, 'G', 0, {}});

class ModifyDialog : public DialogsFixture {
  protected:
    void SetUp() override {
        Start({{"English", 'E'}, {"German", 'G'}, {"Czech", 'C'}}, "English", "German", Table);
        VocabularyForm->Lang1Id = 'E';
    }
    // As the vocabulary window's "Modify..." opens the dialog.
    static void Open(const std::string& word, const std::string& pron, const std::string& lang) {
        ModifyForm->Open(word, pron, Platform::ToQt(lang));
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void TypeNote(const std::string& text) {
        Control<Platform::TMemo>(ModifyForm, "NotesMemo")->selectAll();
        QTest::keyClick(Control<Platform::TMemo>(ModifyForm, "NotesMemo"), Qt::Key_Delete);
        const QStringList lines = Platform::ToQt(text).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(Control<Platform::TMemo>(ModifyForm, "NotesMemo"), Qt::Key_Return);
            QTest::keyClicks(Control<Platform::TMemo>(ModifyForm, "NotesMemo"), lines[i]);
        }
    }
    static std::vector<std::string> ListedLines() {
        return Lines(Control<QListWidget>(ModifyForm, "IncludedEquls"));
    }
    // A word's notes, one per equivalent: a missing note is an empty one.
    static TNotes NotesOf(const std::string& text, std::uint8_t lang) {
        const TVocWord& word = WordOf(text, lang);
        TNotes notes = word.Notes;
        notes.resize(word.Equls.size());
        return notes;
    }
};

TEST_F(ModifyDialog, ListsTheVisibleEquivalentsWithPronunciationAndLanguage) {
    Open("house", "hauz", "English");
    EXPECT_EQ(ModifyForm->OrigWord, "house");
    EXPECT_EQ(ModWordIndex, 0);
    EXPECT_EQ(ListedLines(), (std::vector<std::string>{"Haus [ haus ] /G", "Heim [  ] /G"}))
        << "the hidden Bau is left out";
    EXPECT_FALSE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());

    Control<QPushButton>(ModifyForm, "OKBtn")->click();
    Open("Dach", "", "German");
    EXPECT_TRUE(ListedLines().empty()) << "Lang1Id is English: no English Dach";
    VocabularyForm->Lang1Id = 'G';
    Control<QPushButton>(ModifyForm, "OKBtn")->click();
    Open("Dach", "", "German");
    EXPECT_EQ(ModWordIndex, 4);
    EXPECT_TRUE(ListedLines().empty());
}

TEST_F(ModifyDialog, ClickingAnEquivalentShowsItsNoteAndModifyStoresTheEditedNote) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    EXPECT_EQ(Control<Platform::TMemo>(ModifyForm, "NotesMemo")->toPlainText(), "building");
    EXPECT_EQ(NoteIndex, 0);
    EXPECT_TRUE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());

    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 1);
    EXPECT_EQ(Control<Platform::TMemo>(ModifyForm, "NotesMemo")->toPlainText(), "");
    EXPECT_EQ(NoteIndex, 1);
    TypeNote("  a home\n");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));

    EXPECT_FALSE(ModifyForm->isVisible());
    EXPECT_EQ(
        Words(),
        Header() + Record({"house", "hauz", 1, 'E', 0, {{2, "building"}, {3, "a home"}, {4, ""}}}) +
            Table.substr(
                Record({"house", "hauz", 1, 'E', 0, {{2, "building"}, {3, ""}, {4, ""}}}).size()));
}

TEST_F(ModifyDialog, ALinkOfAWordWithoutAnyNoteCanBeGivenOne) {
    VocabularyForm->Lang1Id = 'G';
    Open("Haus", "haus", "German");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    EXPECT_EQ(NoteIndex, 0);
    TypeNote("dwelling");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    const std::string haus = Record({"Haus", "haus", 2, 'G', 0, {{1, "dwelling"}}});
    EXPECT_NE(Words().find(haus), std::string::npos);
}

TEST_F(ModifyDialog, AnEmptyNotesBoxChangesNoNote) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    TypeNote(" \n ");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(NotesOf("house", 'E'), (TNotes{"building", "", ""}));
    EXPECT_EQ(Words(), Header() + Table);
}

TEST_F(ModifyDialog, ChangingOnlyTheLanguageMovesTheWordWithItsLinks) {
    Open("house", "hauz", "English");
    Control<QComboBox>(ModifyForm, "MLangBox")->lineEdit()->selectAll();
    QTest::keyClicks(Control<QComboBox>(ModifyForm, "MLangBox")->lineEdit(), "Czech");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    const std::string moved =
        Record({"house", "hauz", 1, 'C', 0, {{2, "building"}, {3, ""}, {4, ""}}});
    EXPECT_EQ(Words().substr(15, moved.size()), moved);
    EXPECT_EQ(IndexOfId(WordOf("Haus", 'G').Equls[0]), 0) << "Haus still reaches house";
}

TEST_F(ModifyDialog, TypedTextRenamesTheWordItWasOpenedFor) {
    Open("house", "hauz", "English");
    QTest::keyClicks(Control<QLineEdit>(ModifyForm, "IncludedWord"), "s");
    EXPECT_EQ(ModifyForm->OrigWord, "house") << "typing is no new opening";
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(Vocabulary[0].Word, "houses");
    EXPECT_EQ(Vocabulary[0].Equls.size(), 3u);
}

TEST_F(ModifyDialog, CutRemovesOnlyTheWordsLinkAndSavesIt) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
    EXPECT_EQ(ListedLines(), (std::vector<std::string>{"Heim [  ] /G"}));
    EXPECT_FALSE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
    LoadVocabulary();  // what the file holds
    EXPECT_EQ(WordOf("house", 'E').Equls, (TEquls{3, 4}));
    EXPECT_EQ(NotesOf("house", 'E'), (TNotes{"", ""}));
    EXPECT_EQ(WordOf("Haus", 'G').Equls, (TEquls{1})) << "Haus still lists house";
}

// "Cut e." waits for a row chosen by a click (or the arrow keys): tabbing into the list, which
// makes its first row current, or a right-click chooses none.
TEST_F(ModifyDialog, CutIsEnabledByAClickNotByTabbingIn) {
    Open("house", "hauz", "English");
    QApplication::setActiveWindow(ModifyForm);
    Control<QLineEdit>(ModifyForm, "IncludedPron")->setFocus();
    QTest::keyClick(Control<QLineEdit>(ModifyForm, "IncludedPron"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Control<QListWidget>(ModifyForm, "IncludedEquls"));
    EXPECT_FALSE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
    RightClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    EXPECT_FALSE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
    EXPECT_TRUE(Control<QListWidget>(ModifyForm, "IncludedEquls")->selectedItems().isEmpty());
    QTest::keyClick(Control<QListWidget>(ModifyForm, "IncludedEquls"), Qt::Key_Down);
    EXPECT_TRUE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled())
        << "an arrow key chooses a row";
    ModifyForm->hide();
    Open("house", "hauz", "English");
    EXPECT_FALSE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 1);
    EXPECT_TRUE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
}

TEST_F(ModifyDialog, CutChangesNothingWithoutARowOrForEditedTexts) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    // "Add e." refills the list while "Cut e." stays enabled.
    user.ExpectModal("AddNew_Form",
                     [](QObject*) { Control<QPushButton>(AddNew_Form, "CancelBtn")->click(); });
    Click(Control<QPushButton>(ModifyForm, "AddEquls"));
    ASSERT_TRUE(Control<QPushButton>(ModifyForm, "CutEquBtn")->isEnabled());
    Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
    EXPECT_EQ(Vocabulary[0].Equls.size(), 3u);

    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    QTest::keyClicks(Control<QLineEdit>(ModifyForm, "IncludedWord"),
                     "s");  // "houses" names no word
    Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
    Control<QLineEdit>(ModifyForm, "IncludedWord")->setText("house");
    Control<QLineEdit>(ModifyForm, "IncludedWord")->setModified(true);
    Control<QComboBox>(ModifyForm, "MLangBox")->setEditText("German");  // no German house
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    Click(Control<QPushButton>(ModifyForm, "CutEquBtn"));
    EXPECT_EQ(Vocabulary[0].Equls, (TEquls{2, 3, 4}));
    EXPECT_EQ(Words(), Header() + Table);
}

TEST_F(ModifyDialog, AddEquivalentsThroughTheWordEntryDialogShownModally) {
    Open("house", "hauz", "English");
    user.ExpectModal("AddNew_Form", [](QObject*) {
        EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), "house");
        EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "PronuncStr")->text(), "hauz");
        EXPECT_TRUE(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toPlainText().isEmpty());
        EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->currentText(), "German");
        QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"), "Dach /roof/");
        Control<QPushButton>(AddNew_Form, "AddBtn")->click();
        Control<QPushButton>(AddNew_Form, "CancelBtn")->click();
    });
    Click(Control<QPushButton>(ModifyForm, "AddEquls"));
    EXPECT_EQ(ListedLines(),
              (std::vector<std::string>{"Haus [ haus ] /G", "Heim [  ] /G", "Dach [  ] /G"}));
    EXPECT_EQ(NotesOf("house", 'E'), (TNotes{"building", "", "", "roof"}));
}

TEST_F(ModifyDialog, AddEquivalentsWhileTheWordEntryDialogIsOpenBringsItForward) {
    AddNew_Form->ShowWindow();  // opened beside the vocabulary window
    Open("house", "hauz", "English");
    Click(Control<QPushButton>(ModifyForm,
                               "AddEquls"));  // no modal showing is scripted: none may happen
    EXPECT_TRUE(AddNew_Form->isVisible());
    EXPECT_FALSE(AddNew_Form->ModalShowing());
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), "house");

    QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"), "Dach");
    Control<QPushButton>(AddNew_Form, "AddBtn")->click();
    Control<QPushButton>(AddNew_Form, "CancelBtn")->click();
    EXPECT_EQ(ListedLines().size(), 3u) << "the list follows once the dialog is closed";
}

TEST_F(ModifyDialog, OpenFillsTheFieldsAndKeepsALanguageNotInTheList) {
    Open("d\xF9m", "d\xF9m", "Klingon");
    EXPECT_EQ(Control<QLineEdit>(ModifyForm, "IncludedWord")->text(), QStringLiteral(u"d\u016Fm"));
    EXPECT_EQ(Control<QLineEdit>(ModifyForm, "IncludedPron")->text(), QStringLiteral(u"d\u016Fm"));
    EXPECT_EQ(Control<QComboBox>(ModifyForm, "MLangBox")->currentText(), "Klingon");
    EXPECT_EQ(Control<QComboBox>(ModifyForm, "MLangBox")->count(), 3) << "the list is not extended";
    EXPECT_TRUE(ModifyForm->isVisible());
}

TEST_F(ModifyDialog, AddEquivalentsRefusesAFieldTheCodePageCannotHold) {
    Open("house", "hauz", "English");
    // Set past the gate, as only the program can: handing it on would make it "?".
    Control<QLineEdit>(ModifyForm, "IncludedWord")->setText(QStringLiteral(u"house\u4E2D"));
    user.ExpectInformation(Platform::RefusalMessage(0x4E2D));
    Click(Control<QPushButton>(ModifyForm,
                               "AddEquls"));  // no modal showing is scripted: none may happen
    EXPECT_FALSE(AddNew_Form->isVisible());
    EXPECT_EQ(Words(), Header() + Table);
}

TEST_F(ModifyDialog, NoNoteIsWrittenWhenTheWordIsNoLongerFound) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    VocabularyForm->Lang1Id = 'G';  // the vocabulary window's first language changed
    TypeNote("other");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(Words(), Header() + Table);
}

TEST_F(ModifyDialog, AWordWithoutEquivalentsGetsNoNote) {
    VocabularyForm->Lang1Id = 'G';
    Open("Dach", "", "German");
    TypeNote("roof");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_TRUE(WordOf("Dach", 'G').Notes.empty()) << "a note belongs to a link";
}

TEST_F(ModifyDialog, ANoteClickedForOneWordIsNotStoredIntoTheNext) {
    Open("house", "hauz", "English");
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    Control<QPushButton>(ModifyForm, "OKBtn")->click();
    VocabularyForm->Lang1Id = 'G';
    Open("Haus", "haus", "German");
    EXPECT_EQ(Control<Platform::TMemo>(ModifyForm, "NotesMemo")->toPlainText(), "");
    EXPECT_EQ(NoteIndex, -1);
    TypeNote("typed without a click");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(NotesOf("Haus", 'G'), (TNotes{""}));
}

TEST_F(ModifyDialog, OpenedAgainForAnotherWordWhileVisibleItWorksOnThatWord) {
    Open("house", "hauz", "English");
    VocabularyForm->Lang1Id = 'G';
    Open("Haus", "haus", "German");  // still visible: no new showing
    EXPECT_EQ(ModifyForm->OrigWord, "Haus");
    EXPECT_EQ(ListedLines(), (std::vector<std::string>{"house [ hauz ] /E"}));
    Control<QLineEdit>(ModifyForm, "IncludedPron")->setText("hous");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_EQ(WordOf("Haus", 'G').Pron, "hous");
    EXPECT_EQ(WordOf("house", 'E').Pron, "hauz");
}

}  // namespace
