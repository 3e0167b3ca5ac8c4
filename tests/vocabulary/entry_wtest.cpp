// The word entry dialog as the learner uses it: the fields, the expression, "Add", the file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/Controls.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

// The ids are the language values that the expected tables below compare with. UNI with id 255
// lets a text match a word of any language, as the universal box case shows: Haus typed under UNI
// finds the stored German word. UNI stands last, so it is item 2 of each language box.
const std::vector<DialogsFixture::Language> Languages = {
    {"English", 'E'}, {"German", 'G'}, {"UNI", 255}};

// The helpers act on the global AddNew_Form, so a test calls Start() first and then Open(). They
// type and click as a user would, which also exercises the dialog's own reactions to input.
class WordEntry : public DialogsFixture {
  protected:
    // Opens the dialog as the vocabulary window's "&Add..." does.
    void Open() {
        // ShowWindow() keeps whatever the opener put into these two fields, so without clearing
        // them here, text from an earlier use would stay in front of what the test types.
        Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText(QString());
        Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText(QString());
        AddNew_Form->ShowWindow();
        Pump();
    }
    static void SetLanguage(QComboBox* box, const std::string& text) {
        // The box already shows a language when the dialog opens, and typed keys are added to the
        // text that is there. Clearing first makes the result exactly `text`; an empty `text`
        // leaves the box empty, which the test of unknown languages relies on.
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), Platform::ToQt(text));
    }
    static void TypeExpression(const std::vector<std::string>& lines) {
        // Return is pressed between lines but not after the last, so {"Haus", "Heim"} gives two
        // memo lines with no trailing break, and an empty vector leaves the memo untouched.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(Control<Platform::TMemo>(AddNew_Form, "Exp1"), Qt::Key_Return);
            QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"),
                             Platform::ToQt(lines[i]));
        }
    }
    // The click is handled before this returns, so any message box it brings up must be registered
    // with `user` beforehand.
    static void PressAdd() {
        QTest::mouseClick(Control<QPushButton>(AddNew_Form, "AddBtn"), Qt::LeftButton);
    }
};

// The expression mixes both pronunciation forms, [haus] and (haim), with a /remark/ and the ';'
// separator. One click must store three words, with ids given in order: the word first, then its
// equivalents as typed.
TEST_F(WordEntry, OneStepStoresTheWordAndItsEquivalentsLinkedBothWays) {
    Start(Languages, "English", "German");
    Open();
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "English");
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->currentText(), "German");
    EXPECT_FALSE(Control<QPushButton>(AddNew_Form, "AddBtn")->isEnabled());

    // A word alone enables "Add"; the pronunciation and the memo are still empty at this point.
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "house");
    EXPECT_TRUE(Control<QPushButton>(AddNew_Form, "AddBtn")->isEnabled());
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "PronuncStr"), "hauz");
    TypeExpression({"Haus [haus] /building/; Heim (haim)"});
    PressAdd();

    // Comparing the whole file fixes the order of words and links as well as their content. The
    // note "building" belongs to the link from house to Haus only; the link back carries none.
    EXPECT_EQ(Words(), Header() +
                           // house, E, id 1: Haus with the note "building", Heim without
                           Hex("01 02 68 6F 75 73 65 03 68 61 75 7A 07 31 05 45 08 30 30"
                               "   04 32 06 62 75 69 6C 64 69 6E 67 04 33 00") +
                           // Haus, G, id 2, and Heim, G, id 3: each links back to id 1
                           Hex("01 02 48 61 75 73 03 68 61 75 73 07 32 05 47 08 30 30 04 31 00") +
                           Hex("01 02 48 65 69 6D 03 68 61 69 6D 07 33 05 47 08 30 30 04 31 00"));
    // post-autoclear: empty fields, "Add" disabled, the window stays open.
    EXPECT_TRUE(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(AddNew_Form, "PronuncStr")->text().isEmpty());
    EXPECT_TRUE(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toPlainText().isEmpty());
    EXPECT_FALSE(Control<QPushButton>(AddNew_Form, "AddBtn")->isEnabled());
    EXPECT_TRUE(AddNew_Form->isVisible());
}

// One row of the table a case must end with. Links are given by row index, not by id, so a case
// need not know which ids the program hands out: {1, "a | b"} in the row of house means a link to
// row 1, Haus, with that note.
struct Expected {
    std::string word;
    std::uint8_t lang;
    std::string pron;
    std::vector<std::pair<int, std::string>> equls;  // (index in the table, note)
};

// One run of the dialog: `records` is the vocabulary before it starts (empty for no words), the
// next fields are what is typed, and `table` lists the complete result in storage order. `boxes`
// registers the expected message boxes and is null where none may appear.
struct EntryCase {
    const char* name;
    std::string records;
    std::string box1, word, pron, box2;
    std::vector<std::string> memo;
    std::function<void(ScriptedUser&)> boxes;
    std::vector<Expected> table;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure, where it would otherwise dump the struct's bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// The faulty expression "Haus;;" is expected to bring up both messages, this one first. The word
// house is stored all the same, without links and without Haus.
const char* const WordMissing = "Word string null, enter equivalent please..";
const char* const NotValid = "Input data aren't valid! CHECK your expression!";

// The table is built on the first call, so it does not depend on the order in which globals are
// initialised. Each case pins one rule. For example, " house" with its leading blank does not
// match the stored house, so it becomes row 1 and its equivalent Haus row 2. Pronunciations typed
// for words already stored are dropped: house keeps "old" although "new" is entered.
const std::vector<EntryCase>& EntryCases() {
    static const std::vector<EntryCase> cases = {
        {"EquivalentWrittenTwiceIsAddedOnceAndItsNotesAreJoinedOnYes",
         "",
         "English",
         "house",
         "",
         "German",
         {"Haus /a/; Haus /b/"},
         [](ScriptedUser& u) {
             // The first Haus creates the link with note "a"; the second finds that link and asks
             // before touching its note. Yes joins the two as "a | b", and Haus is still stored
             // once.
             u.ExpectQuestion("Note already exist (\"a\"), do you wish to add \"b\" ?", true);
         },
         {{"house", 'E', "", {{1, "a | b"}}}, {"Haus", 'G', "", {{0, ""}}}}},
        {"EquivalentEqualToTheWordLinksTheWordToItself",
         "",
         "German",
         "Haus",
         "",
         "German",
         {"Haus"},
         nullptr,
         {{"Haus", 'G', "", {{0, ""}}}}},
        {"UniversalBoxFindsTheTextInAnyLanguage",
         Record({"Haus", "haus", 1, 'G', 0, {}}),
         "English",
         "house",
         "",
         "UNI",
         {"Haus (hoos)"},
         nullptr,
         {{"Haus", 'G', "haus", {{1, ""}}}, {"house", 'E', "", {{0, ""}}}}},
        {"TwoMemoLinesAreOneEquivalent",
         "",
         "English",
         "house",
         "",
         "German",
         {"Haus", "Heim"},
         nullptr,
         {{"house", 'E', "", {{1, ""}}}, {"HausHeim", 'G', "", {{0, ""}}}}},
        {"ExistingWordsKeepTheirPronunciations",
         Record({"house", "old", 1, 'E', 0, {}}) + Record({"Haus", "haus", 2, 'G', 0, {}}),
         "English",
         "house",
         "new",
         "German",
         {"Haus (neu)"},
         nullptr,
         {{"house", 'E', "old", {{1, ""}}}, {"Haus", 'G', "haus", {{0, ""}}}}},
        {"TheWordIsNotTrimmed",
         Record({"house", "", 1, 'E', 0, {}}),
         "English",
         " house",
         "",
         "German",
         {"Haus"},
         nullptr,
         {{"house", 'E', "", {}}, {" house", 'E', "", {{2, ""}}}, {"Haus", 'G', "", {{1, ""}}}}},
        {"FaultyExpressionStoresTheWordAlone",
         "",
         "English",
         "house",
         "",
         "German",
         {"Haus;;"},
         [](ScriptedUser& u) { u.ExpectInformation(WordMissing).ExpectInformation(NotValid); },
         {{"house", 'E', "", {}}}},
        {"EmptyMemoAddsNothingToAnExistingWord",
         Record({"house", "", 1, 'E', 0, {}}),
         "English",
         "house",
         "",
         "German",
         {},
         nullptr,
         {{"house", 'E', "", {}}}},
    };
    return cases;
}

// TEST_P needs a fixture that also supplies the parameter. Keeping this apart from WordEntry lets
// the plain TEST_F tests use the same helpers without one.
class WordEntryCases : public WordEntry, public ::testing::WithParamInterface<EntryCase> {};

void ExpectTable(const std::vector<Expected>& table) {
    // ASSERT leaves this function on a wrong count, which keeps the loop from indexing past the
    // end of Vocabulary. It does not stop the calling test.
    ASSERT_EQ(WordCount, static_cast<std::int32_t>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("word " + std::to_string(i));
        const TVocWord& w = Vocabulary[i];
        EXPECT_EQ(w.Word, table[i].word);
        EXPECT_EQ(w.Lang, table[i].lang);
        EXPECT_EQ(w.Pron, table[i].pron);
        ASSERT_EQ(w.Equls.size(), table[i].equls.size());
        for (std::size_t k = 0; k < w.Equls.size(); ++k) {
            // Equls holds word ids, so the expected row index is turned into the id of the word
            // standing there.
            EXPECT_EQ(w.Equls[k], Vocabulary[table[i].equls[k].first].Id);
            // Notes may be shorter than Equls; a link without an entry there counts as having an
            // empty note.
            EXPECT_EQ(k < w.Notes.size() ? w.Notes[k] : "", table[i].equls[k].second);
        }
    }
}

// Each case is checked twice, first in memory and then after reloading from the file. The
// languages are entered after Open() because showing the dialog resets them.
TEST_P(WordEntryCases, AddStoresWhatTheExpressionSays) {
    const EntryCase& c = GetParam();
    Start(Languages, "English", "German", c.records);
    Open();
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox1"), c.box1);
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox2"), c.box2);
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), Platform::ToQt(c.word));
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "PronuncStr"), Platform::ToQt(c.pron));
    TypeExpression(c.memo);
    // Calling an empty std::function throws, hence the test for cases that expect no box.
    if (c.boxes) c.boxes(user);
    PressAdd();

    ExpectTable(c.table);
    // The file holds the same table.
    LoadVocabulary();
    // If the check above passed and this one fails, the difference arose in saving or loading, not
    // in adding.
    ExpectTable(c.table);
}

// The case name becomes the end of the test name, so it must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, WordEntryCases, ::testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordEntry, AddingTwiceWithoutAutoclearAsksAboutTheNoteAndAddsNothingElse) {
    Start(Languages, "English", "German");
    Open();
    // The box starts checked, so one click turns it off and the fields survive "Add" for the
    // repeated presses.
    Control<QCheckBox>(AddNew_Form, "autoclear")->click();
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "house");
    TypeExpression({"Haus /building/; Heim"});
    PressAdd();
    const std::string once = Words();
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), "house");
    EXPECT_EQ(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toPlainText(),
              "Haus /building/; Heim");

    // Only Haus raises a question, since Heim was entered without a note.
    user.ExpectQuestion("Note already exist (\"building\"), do you wish to add \"building\" ?",
                        false);
    PressAdd();
    EXPECT_EQ(Words(), once) << "no word and no link added, the note unchanged on No";

    user.ExpectQuestion("Note already exist (\"building\"), do you wish to add \"building\" ?",
                        true);
    PressAdd();
    EXPECT_EQ(WordCount, 3);
    // Notes run parallel to the links: Haus first, then Heim with an empty one. Yes appends the
    // note even when it equals the stored one.
    EXPECT_EQ(WordOf("house", 'E').Notes, (TNotes{"building | building", ""}));
}

TEST_F(WordEntry, ALanguageBoxNamingNoLanguageAddsNothing) {
    Start(Languages, "English", "German");
    Open();
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox2"), "Germna");
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "house");
    TypeExpression({"Haus"});
    user.ExpectInformation("Language \"Germna\" is not in the language set!");
    PressAdd();
    // With the second box corrected, the message can only come from the first, so each box is
    // shown to be checked.
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox1"), "");
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox2"), "German");
    user.ExpectInformation("Language \"\" is not in the language set!");
    PressAdd();
    EXPECT_EQ(WordCount, 0);
    EXPECT_EQ(Words(), Header());
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), "house")
        << "the fields stay for a correction";
}

TEST_F(WordEntry, ShowingResetsLanguagesAndMemoButKeepsTheOpenersFields) {
    Start(Languages, "English", "German");
    Open();
    SetLanguage(Control<QComboBox>(AddNew_Form, "LangBox1"), "UNI");
    TypeExpression({"Haus"});
    Control<QPushButton>(AddNew_Form, "CancelBtn")->click();
    EXPECT_FALSE(AddNew_Form->isVisible());

    Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText("house");
    Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText("hauz");
    AddNew_Form->ShowWindow();
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "English");
    EXPECT_TRUE(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toPlainText().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), "house");
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "PronuncStr")->text(), "hauz");
    // "Add" follows the word set by the opener; no key has to be typed after showing.
    EXPECT_TRUE(Control<QPushButton>(AddNew_Form, "AddBtn")->isEnabled());

    // A language added in the setup dialog refills the boxes and empties their texts.
    AddNew_Form->FillLanguageBoxes();
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "");
    // Three items, not six: refilling replaces the old entries.
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->count(), 3);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->itemText(2), "UNI");
}

TEST_F(WordEntry, CaptionsTooltipAndTheMemoLimit) {
    Start(Languages, "English", "German");
    Open();
    EXPECT_EQ(AddNew_Form->windowTitle(), "Add New...");
    EXPECT_EQ(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toolTip(),
              "separators(next word): '.' ';' '|' pronunciation identifires: '[ ]'  '( )'  "
              "remarks: '//' '{ }'");
    EXPECT_EQ(Control<QCheckBox>(AddNew_Form, "autoclear")->text(), "post-autoclear");
    EXPECT_TRUE(Control<QCheckBox>(AddNew_Form, "autoclear")->isChecked());
    EXPECT_EQ(Control<QPushButton>(AddNew_Form, "CancelBtn")->text(), "OK");

    // Five characters more than the memo takes; the surplus is dropped and the first 200 stay.
    const std::string typed(205, 'x');
    QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"), QString::fromStdString(typed));
    EXPECT_EQ(Control<Platform::TMemo>(AddNew_Form, "Exp1")->toPlainText().size(), 200);
}

TEST_F(WordEntry, KeyboardOrderOfTheThreeDialogs) {
    Start(Languages, "English", "German",
          Record({"house", "", 1, 'E', 0, {{2, ""}}}) + Record({"Haus", "", 2, 'G', 0, {{1, ""}}}));
    // Disabled buttons take no focus: each window is brought to a state where all are enabled.
    Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText("house");
    AddNew_Form->ShowWindow();
    // Eight steps from the first field visit all eight controls and return to it, so the expected
    // list has nine names and proves that the cycle closes.
    EXPECT_EQ(TabOrder(Control<QLineEdit>(AddNew_Form, "WordStrInput"), 8),
              (std::vector<std::string>{"WordStrInput", "PronuncStr", "Exp1", "AddBtn", "CancelBtn",
                                        "LangBox1", "LangBox2", "autoclear", "WordStrInput"}));
    Control<QPushButton>(AddNew_Form, "CancelBtn")->click();

    // The language and word are set before showing, so that the dialog opens on the stored house.
    // Its link to Haus provides the row clicked next.
    VocabularyForm->Lang1Id = 'E';
    Control<QLineEdit>(ModifyForm, "IncludedWord")->setText("house");
    ModifyForm->ShowWindow();
    ClickRow(Control<QListWidget>(ModifyForm, "IncludedEquls"), 0);
    EXPECT_EQ(TabOrder(Control<QComboBox>(ModifyForm, "MLangBox"), 9),
              (std::vector<std::string>{"MLangBox", "IncludedWord", "IncludedPron", "IncludedEquls",
                                        "AddEquls", "CutEquBtn", "ModifyBtn", "OKBtn", "NotesMemo",
                                        "MLangBox"}));
    Control<QPushButton>(ModifyForm, "OKBtn")->click();

    SetupForm->ShowWindow();
    ClickRow(Control<QListWidget>(SetupForm, "LangList"), 0);
    // Tab reaches the chosen item of the radio group.
    EXPECT_EQ(TabOrder(Control<QListWidget>(SetupForm, "FileListBox"), 9),
              (std::vector<std::string>{"FileListBox", "ReloadBtn", "CreateNewVocBtn", "LangList",
                                        "AddLangBtn", "DeleteLangBtn", "AllLangCheck", "Teacher",
                                        "OKBtn", "FileListBox"}));
    Control<QPushButton>(SetupForm, "OKBtn")->click();
}

}  // namespace
