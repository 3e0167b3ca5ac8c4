// "My Vocabulary" as the learner browses it: the two languages, the word lists, the notes,
// the search, hiding and bringing back words, and the questions on closing.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <functional>

#include "platform/Controls.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/WordListBox.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;
using VocEngine::Vocabulary;

// Each test starts from the ten words of Words(), with English and German chosen and the word page
// shown. Controls are looked up by object name, so renaming one in the form breaks the tests that
// use it. A box the program is to raise is announced to `user` before the action that raises it.
class VocabularyWindow : public VocabularyFixture {
  protected:
    // The files are written before the program starts and the program is started before the window
    // is shown, so what the window shows comes from these files. The last argument of WriteFiles
    // is the page to open on: 1 is the page with the word lists, 0 the Teacher page.
    void SetUp() override {
        WriteFiles(Words(), "English", "German", 1);
        StartProgram();
        ShowVocabulary();
        ASSERT_TRUE(VocabularyForm->isVisible());
        f = VocabularyForm;
    }
    // A window left open is taken down with hide(), which sends no close event, whereas the Close
    // button and Escape bring the questions about saving. A test that wants those questions has to
    // close the window itself.
    void TearDown() override {
        if (f->isVisible()) f->hide();
    }

    // house links to Haus with a note of its own, to casa whose note is on the link back, and
    // to a hidden German word; "old" is a hidden English word.
    static std::vector<Word> Words() {
        // The fields are the word, its pronunciation, its id, its language, its score and its
        // links, each link being the id of the other word and a note. A score of 255 hides a word.
        // The ids run from 1 in the order of the list, so the word with id 7, "apple", is
        // Words()[6] and Vocabulary[6]; the tests index by that, and a word put in the middle
        // would shift them. \xE4 is the Latin-1 byte of "ä".
        return {
            {"house", "haus", 1, English, 0, {{2, "das Haus"}, {3, ""}, {4, ""}}},
            {"Haus", "", 2, German, 0, {{1, "other way"}}},
            {"casa", "kasa", 3, Spanish, 0, {{1, "f."}}},
            {"Geb\xE4ude", "", 4, German, 255, {{1, ""}}},
            {"old", "", 5, English, 255, {}},
            {"car", "", 6, English, 0, {}},
            {"apple", "", 7, English, 0, {}},
            {"cab", "", 8, English, 0, {}},
            {"banana", "", 9, English, 0, {}},
            {"Apfel", "", 10, German, 0, {}},
        };
    }

    // The lines are joined with nothing between them, so a note of two lines "a" and "b" reads
    // "ab", and an empty memo gives "".
    std::string Memo() const {
        const auto lines = Control<Platform::TMemo>(f, "NotesMemo")->Lines();
        std::string text;
        for (const auto& l : lines) text += l;
        return text;
    }

    // A control as a failed check names it.
    static std::string Name(const QWidget* w) {
        // The object name is preferred because it tells controls apart. Without one, the class
        // name and, for a button, its text have to do, and two such controls can then get the same
        // name.
        if (!w->objectName().isEmpty()) return w->objectName().toStdString();
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        return std::string(w->metaObject()->className()) + " " +
               (button ? button->text().toStdString() : std::string());
    }
    static std::vector<std::string> Names(const std::vector<QWidget*>& controls) {
        std::vector<std::string> names;
        for (const QWidget* w : controls) names.push_back(Name(w));
        return names;
    }

    // The controls that Tab (or Shift+Tab) visits after `first`, `count` steps; an editable box
    // stands for its line edit, the pages for their tab bar.
    static std::vector<std::string> TabOrder(QWidget* first, Qt::Key key, int count) {
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window is made active before `first` takes the focus.
        QApplication::setActiveWindow(first->window());
        first->setFocus();
        std::vector<QWidget*> order;
        for (int i = 0; i < count; ++i) {
            // The key goes to whichever control has the focus now, not to `first`, so every step
            // goes on from where the last one landed.
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focus = QApplication::focusWidget();
            // With the focus lost the walk ends early. The list is then shorter than the expected
            // one, and the caller's comparison fails instead of the next key click getting a null
            // widget.
            if (!focus) break;
            // The focus may sit on an inner part of a control: a QTabWidget, for one, passes its
            // focus on to its tab bar. The parent is recorded instead if it names this child as
            // its focus proxy or is a combo box; otherwise the focused widget itself is recorded.
            if (QWidget* owner = focus->parentWidget();
                owner && (owner->focusProxy() == focus || qobject_cast<QComboBox*>(owner)))
                focus = owner;
            order.push_back(focus);
        }
        return Names(order);
    }

    TVocabularyForm* f = nullptr;
};

TEST_F(VocabularyWindow, ShowsTheStoredLanguagesAndTheirWordsSorted) {
    EXPECT_EQ(Control<QTabWidget>(f, "TabbedVocabulary")->currentIndex(), 1);
    EXPECT_EQ(Control<QComboBox>(f, "Lang1")->currentText(), "English");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "German");
    EXPECT_EQ(f->Lang1Id, English);
    EXPECT_EQ(f->Lang2Id, German);
    // "old" is English too but hidden, so five of the six English words are listed; "Geb\xE4ude"
    // is missing from the German list for the same reason.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"apple", "banana", "cab", "car", "house"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")),
              (std::vector<std::string>{"Apfel", "Haus"}));
    QStringList items;
    for (int i = 0; i < Control<QComboBox>(f, "Lang1")->count(); ++i)
        items << Control<QComboBox>(f, "Lang1")->itemText(i);
    EXPECT_EQ(items, (QStringList{"English", "German", "Spanish", "UNI"}));
    // No line is selected yet, so the three buttons that act on a chosen word are off.
    EXPECT_FALSE(Control<QPushButton>(f, "ModifyWordBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(f, "HideWordBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(f, "RefreshWordBtn")->isEnabled());
    EXPECT_EQ(Control<QLabel>(f, "Label1")->text().size(), 1) << "the arrow between the lists";
}

TEST_F(VocabularyWindow, AChosenWordShowsItsEquivalentsAndTheNotesOfEitherLink) {
    Control<QCheckBox>(f, "AutoSwapCheck")->setChecked(false);
    ClickLine(Control<TWordListBox>(f, "List1"), "house");
    // With a word chosen, the second list holds its equivalents in the second language, each
    // followed by its pronunciation in brackets. Haus has none, which leaves the two spaces in "[
    // ]"; casa with "kasa" becomes "casa [ kasa ]". ClickLine has to be given the whole line,
    // brackets included.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), std::vector<std::string>{"Haus [  ]"})
        << "hidden Gebäude left out";
    EXPECT_TRUE(Control<QPushButton>(f, "ModifyWordBtn")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(f, "HideWordBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(f, "RefreshWordBtn")->isEnabled())
        << "only while Show Hidden is ticked";
    ClickLine(Control<TWordListBox>(f, "List2"), "Haus [  ]");
    // Both directions carry a note here: house to Haus has "das Haus", Haus to house has "other
    // way". The note of the chosen word's own link wins, and the link back is used when that note
    // is empty, as with casa below.
    EXPECT_EQ(Memo(), "das Haus") << "the note of the link from house";

    ChooseLanguage(Control<QComboBox>(f, "Lang2"), "Spanish");
    // Choosing a language refills the lists and loses the selection, so house has to be clicked
    // again before its Spanish equivalents appear.
    ClickLine(Control<TWordListBox>(f, "List1"), "house");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), std::vector<std::string>{"casa [ kasa ]"});
    ClickLine(Control<TWordListBox>(f, "List2"), "casa [ kasa ]");
    EXPECT_EQ(Memo(), "f.") << "no note from house: the note of the link back";

    // After a refill the lines carry no brackets: no note.
    ChooseLanguage(Control<QComboBox>(f, "Lang2"), "German");
    ClickLine(Control<TWordListBox>(f, "List2"), "Haus");
    EXPECT_EQ(Memo(), "");
}

TEST_F(VocabularyWindow, TheUniversalLanguageStandsForEveryLanguage) {
    Control<QCheckBox>(f, "AutoSwapCheck")->setChecked(false);
    ChooseLanguage(Control<QComboBox>(f, "Lang1"), "UNI");
    EXPECT_EQ(f->Lang1Id, Universal);
    // The order ignores case: "Apfel" stands before "apple" because f comes before p, and "casa"
    // before "Haus", which a comparison by bytes would turn round.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"Apfel", "apple", "banana", "cab", "car", "casa", "Haus",
                                        "house"}));
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    // Ticking Show Hidden does not add the hidden words to the first list but shows them in place
    // of the others. The second list goes on showing the words that are not hidden.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"Geb\xE4ude", "old"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), (std::vector<std::string>{"Apfel", "Haus"}))
        << "not hidden ones";
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);

    // Both boxes universal: the same words in both lists, until the hidden ones are shown.
    const std::vector<std::string> all{"Apfel", "apple", "banana", "cab",
                                       "car",   "casa",  "Haus",   "house"};
    // AutoSwap was switched off at the start of the test, so making the two languages equal raises
    // this box instead of a swap. Were it on, the first box would change along with the second.
    user.ExpectInformation("ATTENTION:\rEquivalent LANGUAGAES!");
    ChooseLanguage(Control<QComboBox>(f, "Lang2"), "UNI");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")), all);
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), all);
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"Geb\xE4ude", "old"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), all);
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    EXPECT_TRUE(user.Done());

    ChooseLanguage(Control<QComboBox>(f, "Lang1"), "English");
    ChooseLanguage(Control<QComboBox>(f, "Lang2"), "UNI");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")),
              (std::vector<std::string>{"Apfel", "apple", "banana", "cab", "car", "casa", "Haus",
                                        "house"}));
    ClickLine(Control<TWordListBox>(f, "List1"), "house");
    // With UNI as the second language the equivalents come from all languages: house gives casa
    // and Haus together, where German or Spanish alone would give one of them. The hidden
    // "Geb\xE4ude" stays out here too.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")),
              (std::vector<std::string>{"casa [ kasa ]", "Haus [  ]"}));
    // The label is the two language names with "to" between them and no spaces, so it has to
    // follow a change in either box.
    EXPECT_EQ(Control<QRadioButton>(f, "TrasDirectionItem0")->text(), "EnglishtoUNI");
}

TEST_F(VocabularyWindow, AutoSwapSwapsAndTheNextShowingHasOneLanguageTwice) {
    ChooseLanguage(Control<QComboBox>(f, "Lang1"),
                   "German");  // the second box's language: no ATTENTION box
    // The first box goes from English to German, which the second box already holds. The second
    // box therefore takes over English, the language the first one gave up, and lists, ids and
    // labels follow both.
    EXPECT_EQ(Control<QComboBox>(f, "Lang1")->currentText(), "German");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "English");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"Apfel", "Haus"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")),
              (std::vector<std::string>{"apple", "banana", "cab", "car", "house"}));
    EXPECT_EQ(Control<QRadioButton>(f, "TrasDirectionItem0")->text(), "GermantoEnglish");
    EXPECT_EQ(VocEngine::VocSettings.Lang1Name(), "German");
    // The choice made by hand is stored as the first language, while the second keeps its old
    // stored value, German. The settings now hold German twice, and the next showing fills both
    // boxes from them.
    EXPECT_EQ(VocEngine::VocSettings.Lang2Name(), "German") << "the swapped box is not stored";

    PressKey(Control<TWordListBox>(f, "List1"), Qt::Key_Escape);
    ShowVocabulary();  // no box on showing
    EXPECT_EQ(Control<QComboBox>(f, "Lang1")->currentText(), "German");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "German");

    // The first box holds the stored second language already: nothing to swap.
    ChooseLanguage(Control<QComboBox>(f, "Lang2"), "Spanish");
    EXPECT_EQ(Control<QComboBox>(f, "Lang1")->currentText(), "German");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "Spanish");
}

TEST_F(VocabularyWindow, EqualLanguagesWithoutAutoSwapRaiseTheAttentionBox) {
    QTest::mouseClick(Control<QCheckBox>(f, "AutoSwapCheck"), Qt::LeftButton);
    // If the click had missed, AutoSwap would still be on, the languages would be swapped and the
    // announced box would not come. Stopping here keeps that from looking like a fault of the box.
    ASSERT_FALSE(Control<QCheckBox>(f, "AutoSwapCheck")->isChecked());
    user.ExpectInformation("ATTENTION:\rEquivalent LANGUAGAES!");
    ChooseLanguage(Control<QComboBox>(f, "Lang1"), "German");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "German");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")), Lines(Control<TWordListBox>(f, "List2")));
}

TEST_F(VocabularyWindow, SettingTheLanguagesFromTheProgramRunsNoHandler) {
    // FillLanguageBoxes (as the setup dialog calls it) empties the texts quietly.
    f->FillLanguageBoxes();
    EXPECT_TRUE(Control<QComboBox>(f, "Lang1")->currentText().isEmpty());
    EXPECT_TRUE(Control<QComboBox>(f, "Lang2")->currentText().isEmpty());
    // The change handler sets the id from the text, and an empty text gives 0, as the typing test
    // further down shows. An id that is still English therefore proves that the handler did not
    // run, although the text is now empty.
    EXPECT_EQ(f->Lang1Id, English) << "left as it was";
    EXPECT_EQ(VocEngine::VocSettings.Lang1Name(), "English");
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")).size(), 5u);
}

TEST_F(VocabularyWindow, TheSearchScrollsToTheFirstLineMatchingEachTypedCharacter) {
    // Enough words after "car" for the list to scroll.
    std::int32_t id = 0;
    // This adds word100 to word159. A view cannot scroll past its end, so without enough lines
    // below "car" that line could not come to the top.
    for (int i = 0; i < 60; ++i)
        VocEngine::AddWord("word" + std::to_string(100 + i), English, "", {}, id, {});
    f->RefreshWordPanels();
    struct Case {
        const char* typed;
        const char* top;
    };
    // A text that matches no line leaves the view where the last matching character put it. "cr"
    // stays at "cab", found by "c"; "wor13" stays at "word100", found by "wor", since no word
    // begins with "wor1". Case counts: "C" matches nothing and the view stays at the first line,
    // "apple".
    const Case cases[] = {{"c", "cab"},          {"ca", "cab"},        {"cr", "cab"},
                          {"car", "car"},        {"b", "banana"},      {"w", "word100"},
                          {"word13", "word130"}, {"wor13", "word100"}, {"C", "apple"}};
    for (const Case& c : cases) {
        // Back to the top before each case: a text that matches nothing leaves the view alone, so
        // "C" would otherwise find the position of the case before it.
        Control<TWordListBox>(f, "List1")->SetTopIndex(0);
        Control<QLineEdit>(f, "FindWord")->clear();
        // The characters are typed one at a time, so the search runs on "w", "wo", "wor" and so
        // on, and the expected line depends on that path and not just on the final text.
        QTest::keyClicks(Control<QLineEdit>(f, "FindWord"), QString::fromLatin1(c.typed));
        EXPECT_EQ(
            Control<TWordListBox>(f, "List1")->Line(Control<TWordListBox>(f, "List1")->TopIndex()),
            c.top)
            << c.typed;
        EXPECT_EQ(Control<TWordListBox>(f, "List1")->ItemIndex(), -1)
            << "the search selects nothing";
    }
}

TEST_F(VocabularyWindow, HideAsksOnClosingOnceAndNoKeepsTheFile) {
    const std::string before = WorkFile("words.voc");
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    QTest::mouseClick(Control<QPushButton>(f, "HideWordBtn"), Qt::LeftButton);
    // The score changes in the table at once. The file is written only after a Yes on closing,
    // which is why the two are checked apart.
    EXPECT_EQ(Vocabulary[6].Score, 255);
    EXPECT_FALSE(Control<QPushButton>(f, "HideWordBtn")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(f, "ModifyWordBtn")->isEnabled());
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")).front(), "apple")
        << "listed until the next refill";

    // The second argument is the answer given to the box: false is No, true is Yes.
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false);
    Control<QPushButton>(f, "CloseBtn")->click();
    EXPECT_FALSE(f->isVisible());
    ShowVocabulary();
    // No box is announced for this second closing, so a question asked again would be unexpected.
    Control<QPushButton>(f, "CloseBtn")->click();  // the flag was cleared: no question
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(WorkFile("words.voc"), before);
}

TEST_F(VocabularyWindow, RefreshBringsAHiddenWordBackAtFiveAndYesSavesIt) {
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    // "Geb\xE4ude" is hidden as well but German, so the English list holds "old" alone.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")), std::vector<std::string>{"old"});
    ClickLine(Control<TWordListBox>(f, "List1"), "old");
    ASSERT_TRUE(Control<QPushButton>(f, "RefreshWordBtn")->isEnabled());
    QTest::mouseClick(Control<QPushButton>(f, "RefreshWordBtn"), Qt::LeftButton);
    EXPECT_EQ(Vocabulary[4].Score, 5);
    EXPECT_FALSE(Control<QPushButton>(f, "RefreshWordBtn")->isEnabled());

    user.ExpectQuestion("You've refreshed some words, do you want to save changes?", true);
    PressKey(Control<QLineEdit>(f, "FindWord"), Qt::Key_Escape);
    // The expected file is built from the starting words with the one changed score, so the check
    // also proves that no other word was altered by the saving.
    std::vector<Word> saved = Words();
    saved[4].score = 5;
    EXPECT_EQ(WorkFile("words.voc"), VocabularyFile(saved));
}

TEST_F(VocabularyWindow, TheQuestionsComeInTheirOrderOneBoxEach) {
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    Control<QPushButton>(f, "HideWordBtn")->click();
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    ClickLine(Control<TWordListBox>(f, "List1"), "old");
    Control<QPushButton>(f, "RefreshWordBtn")->click();
    // Hiding and bringing back are remembered separately, and each has its question. The first Yes
    // writes the whole table, in which old already has score 5, so the No to the second question
    // does not keep that change out of the file: both scores are in it.
    user.ExpectQuestion("You've hide some words, do you want to save changes?", true)
        .ExpectQuestion("You've refreshed some words, do you want to save changes?", false);
    Control<QPushButton>(f, "CloseBtn")->click();
    std::vector<Word> saved = Words();
    saved[6].score = 255;
    saved[4].score = 5;
    EXPECT_EQ(WorkFile("words.voc"), VocabularyFile(saved)) << "written at the first Yes";
}

TEST_F(VocabularyWindow, WordButtonsWithNoLineSelectedChangeNoWord) {
    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    // A refill loses the selection but leaves the buttons enabled.
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    // Ticking and unticking brings back the same lines but not the selection. The two ASSERTs pin
    // down the state this test is about, an enabled button with no line chosen; without it the
    // click below would prove nothing.
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    ASSERT_TRUE(Control<QPushButton>(f, "HideWordBtn")->isEnabled());
    ASSERT_EQ(Control<TWordListBox>(f, "List1")->ItemIndex(), -1);
    Control<QPushButton>(f, "HideWordBtn")->click();
    EXPECT_FALSE(Control<QPushButton>(f, "HideWordBtn")->isEnabled());
    // The scores are as they were at the start: 255 for the two words that began hidden and 0 for
    // the rest.
    for (const auto& w : Vocabulary)
        EXPECT_EQ(w.Score, w.Word == "old" || w.Word == "Geb\xE4ude" ? 255 : 0);

    ClickLine(Control<TWordListBox>(f, "List1"), "apple");
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    Control<QPushButton>(f, "ModifyWordBtn")->click();
    // The button switches itself off here as well, and no modification dialog is announced or
    // dealt with.
    EXPECT_FALSE(Control<QPushButton>(f, "ModifyWordBtn")->isEnabled());

    // The flag of Hide was set all the same.
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false);
    Control<QPushButton>(f, "CloseBtn")->click();
}

// The lists are refilled once after a dialog changed the table and once for the window's own
// refills, and never for hiding, bringing back or clearing scores (the words stay listed). A
// refill that finds the lines shown leaves the view's rows as they are, so the refills are
// counted, not the models' resets.
TEST_F(VocabularyWindow, EachActionRefillsTheListsAsOftenAsItMust) {
    // Each spy sits on the model behind a list and counts its Refilled signal, which is emitted
    // even when the lines come out the same.
    QSignalSpy first(qobject_cast<TSortedLines*>(Control<TWordListBox>(f, "List1")->model()),
                     &TSortedLines::Refilled);
    QSignalSpy second(qobject_cast<TSortedLines*>(Control<TWordListBox>(f, "List2")->model()),
                      &TSortedLines::Refilled);
    // `prepare` brings the window into the state the action needs and `act` is the action that is
    // counted. Anything done in `prepare` does not count, since the spies are cleared between the
    // two.
    struct Case {
        const char* action;
        std::function<void()> prepare;
        std::function<void()> act;
        int refills;
    };
    // The cases build on one another and cannot be reordered. "old" can be clicked only after Show
    // Hidden was ticked, and "apple" only after it was unticked again. The word entry opened in
    // one case is closed in the `prepare` of the next, and so is the modification dialog.
    const Case cases[] = {
        {"Show Hidden ticked", [] {},
         [&] { QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton); }, 1},
        {"Refresh...", [&] { ClickLine(Control<TWordListBox>(f, "List1"), "old"); },
         [&] { Control<QPushButton>(f, "RefreshWordBtn")->click(); }, 0},
        {"Show Hidden unticked", [] {},
         [&] { QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton); }, 1},
        {"Hide...", [&] { ClickLine(Control<TWordListBox>(f, "List1"), "apple"); },
         [&] { Control<QPushButton>(f, "HideWordBtn")->click(); }, 0},
        {"Clear Score of all", [] {}, [&] { Control<QPushButton>(f, "ClrTotScr")->click(); }, 0},
        {"Add e. of the word entry",
         [&] {
             Control<QPushButton>(f, "AddWordBtn")->click();
             QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "roof");
             QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"), "Dach");
         },
         [] { QTest::mouseClick(Control<QPushButton>(AddNew_Form, "AddBtn"), Qt::LeftButton); }, 1},
        {"Modify of the modification dialog",
         [&] {
             Control<QPushButton>(AddNew_Form, "CancelBtn")->click();
             ClickLine(Control<TWordListBox>(f, "List1"), "house");
             Control<QPushButton>(f, "ModifyWordBtn")->click();
             Control<QLineEdit>(ModifyForm, "IncludedPron")->setText("hauz");
         },
         [] { QTest::mouseClick(Control<QPushButton>(ModifyForm, "ModifyBtn"), Qt::LeftButton); },
         1},
        {"a language chosen", [] { Control<QPushButton>(ModifyForm, "OKBtn")->click(); },
         [&] { ChooseLanguage(Control<QComboBox>(f, "Lang2"), "Spanish"); }, 1},
    };
    for (const Case& c : cases) {
        c.prepare();
        // Selecting a line in `prepare` fills the second list with equivalents, and closing a
        // dialog may touch the lists as well. Clearing after it keeps such signals out of the
        // count.
        first.clear();
        second.clear();
        c.act();
        EXPECT_EQ(first.count(), c.refills) << c.action;
        EXPECT_EQ(second.count(), c.refills) << c.action;
    }
    // The refills showed the table as it is: Dach added, Gebäude no longer hidden.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List1")),
              (std::vector<std::string>{"Apfel", "Dach", "Geb\xE4ude", "Haus"}));
    // "casa" has no brackets because the list was refilled for the chosen language and not filled
    // with the equivalents of a selected word.
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), std::vector<std::string>{"casa"});
}

// Tab walks the shown page's controls, then the buttons under the pages (disabled ones
// skipped), then the pages' tabs, and back into the page; Shift+Tab walks back. On the Teacher
// page the answer log comes first, then the direction and the asking controls; the notes memo
// takes no Tab as a character.
TEST_F(VocabularyWindow, TabWalksThePageThenTheButtonsThenTheTabs) {
    // The walk takes as many steps as `visited` has entries, so a row may cover just a part of the
    // circle. `page` has to be the page that `first` lies on, since a control on a page that is
    // not shown cannot take the focus.
    struct Case {
        int page;
        Qt::Key key;
        QWidget* first;
        std::vector<QWidget*> visited;
    };
    // The step from AddWordBtn straight to CloseBtn shows that the disabled word buttons are
    // passed over. On the Teacher page the direction group takes one stop, TrasDirectionItem0,
    // before InputQuery.
    const Case cases[] = {
        {1,
         Qt::Key_Tab,
         Control<QComboBox>(f, "Lang1"),
         {Control<QComboBox>(f, "Lang2"), Control<TWordListBox>(f, "List1"),
          Control<TWordListBox>(f, "List2"), Control<QCheckBox>(f, "ShowHiddenCheck"),
          Control<QCheckBox>(f, "AutoSwapCheck"), Control<QLineEdit>(f, "FindWord"),
          Control<QPushButton>(f, "SetupBtn"), Control<Platform::TMemo>(f, "NotesMemo")}},
        {1,
         Qt::Key_Tab,
         Control<QPushButton>(f, "AddWordBtn"),
         {Control<QPushButton>(f, "CloseBtn"), Control<QTabWidget>(f, "TabbedVocabulary"),
          Control<QComboBox>(f, "Lang1")}},
        {1,
         Qt::Key_Tab,
         Control<Platform::TMemo>(f, "NotesMemo"),
         {Control<QPushButton>(f, "AddWordBtn")}},
        {1,
         Qt::Key_Backtab,
         Control<QPushButton>(f, "AddWordBtn"),
         {Control<Platform::TMemo>(f, "NotesMemo"), Control<QPushButton>(f, "SetupBtn")}},
        {1,
         Qt::Key_Backtab,
         Control<QComboBox>(f, "Lang1"),
         {Control<QTabWidget>(f, "TabbedVocabulary"), Control<QPushButton>(f, "CloseBtn"),
          Control<QPushButton>(f, "AddWordBtn")}},
        {0,
         Qt::Key_Tab,
         Control<QTabWidget>(f, "TabbedVocabulary"),
         {Control<QListWidget>(f, "WordsList"), Control<QRadioButton>(f, "TrasDirectionItem0"),
          Control<QLineEdit>(f, "InputQuery"), Control<QPushButton>(f, "NextWordBtn"),
          Control<QPushButton>(f, "RSTteacherBtn"), Control<QPushButton>(f, "ClrTotScr"),
          Control<QPushButton>(f, "AddWordBtn"), Control<QPushButton>(f, "CloseBtn"),
          Control<QTabWidget>(f, "TabbedVocabulary")}},
        {0,
         Qt::Key_Backtab,
         Control<QPushButton>(f, "AddWordBtn"),
         {Control<QPushButton>(f, "ClrTotScr"), Control<QPushButton>(f, "RSTteacherBtn"),
          Control<QPushButton>(f, "NextWordBtn")}},
    };
    for (const Case& c : cases) {
        Control<QTabWidget>(f, "TabbedVocabulary")->setCurrentIndex(c.page);
        EXPECT_EQ(TabOrder(c.first, c.key, static_cast<int>(c.visited.size())), Names(c.visited))
            << "from " << Name(c.first) << " on page " << c.page;
    }
    EXPECT_TRUE(Control<Platform::TMemo>(f, "NotesMemo")->Text().isEmpty())
        << "Tab typed into the memo";
    // With a line chosen the word buttons take their turn.
    Control<QTabWidget>(f, "TabbedVocabulary")->setCurrentIndex(1);
    // A hidden word has to be chosen here, because RefreshWordBtn is enabled only while Show
    // Hidden is ticked; with any other line just two of the three buttons would join the walk.
    QTest::mouseClick(Control<QCheckBox>(f, "ShowHiddenCheck"), Qt::LeftButton);
    ClickLine(Control<TWordListBox>(f, "List1"), "old");
    EXPECT_EQ(
        TabOrder(Control<QPushButton>(f, "AddWordBtn"), Qt::Key_Tab, 5),
        Names({Control<QPushButton>(f, "ModifyWordBtn"), Control<QPushButton>(f, "HideWordBtn"),
               Control<QPushButton>(f, "RefreshWordBtn"), Control<QPushButton>(f, "CloseBtn"),
               Control<QTabWidget>(f, "TabbedVocabulary")}));
}

TEST_F(VocabularyWindow, LooksAsDesigned) {
    // In Qt the & marks the letter that works with Alt and is not shown, so &Add... answers to
    // Alt+A. Moving or dropping it changes a key as well as a text.
    EXPECT_EQ(Control<QPushButton>(f, "AddWordBtn")->text(), "&Add...");
    EXPECT_EQ(Control<QPushButton>(f, "ModifyWordBtn")->text(), "Modify...");
    EXPECT_EQ(Control<QPushButton>(f, "HideWordBtn")->text(), "&Hide...");
    EXPECT_EQ(Control<QPushButton>(f, "RefreshWordBtn")->text(), "Refresh...");
    EXPECT_EQ(Control<QPushButton>(f, "CloseBtn")->text(), "&Close");
    EXPECT_EQ(Control<QPushButton>(f, "SetupBtn")->text(), "Setup");
    EXPECT_EQ(Control<QLabel>(f, "LabelFindWord")->text(), "Find word :");
    EXPECT_EQ(Control<QCheckBox>(f, "ShowHiddenCheck")->text(), "Show Hidden");
    EXPECT_EQ(Control<QCheckBox>(f, "AutoSwapCheck")->text(), "AutoSwap");
    EXPECT_TRUE(Control<QCheckBox>(f, "AutoSwapCheck")->isChecked());
    // Positions are relative to the parent widget, so a control moved to another parent fails here
    // even if it looks the same on the screen.
    EXPECT_EQ(Control<QPushButton>(f, "CloseBtn")->geometry(), QRect(384, 368, 81, 25));
    EXPECT_EQ(Control<TWordListBox>(f, "List1")->geometry(), QRect(16, 32, 177, 265));
    EXPECT_EQ(Control<TWordListBox>(f, "List2")->geometry(), QRect(248, 32, 193, 193));
    EXPECT_EQ(Control<Platform::TMemo>(f, "NotesMemo")->geometry(), QRect(248, 232, 193, 49));
    EXPECT_EQ(Control<QPushButton>(f, "SetupBtn")->geometry(), QRect(380, 305, 75, 25));
    for (QWidget* w : f->findChildren<QWidget*>()) {
        // findChildren goes down through all levels and also yields the inner parts Qt makes for
        // its controls. Only the widgets that share a parent with Bevel1 are checked; each of
        // these must have an object name.
        if (w->parentWidget() != Control<QFrame>(f, "Bevel1")->parentWidget()) continue;
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
    }
}

// F5 shows the window with the focus on its first control in the tab order, the pages' tabs,
// from which Tab reaches the page's first control: on the Teacher page the answer log. A later
// showing finds the focus where the learner left it.
TEST_F(VocabularyWindow, F5PutsTheFocusOnThePagesTabs) {
    // The window's focusWidget() is asked for, as it remembers the focus inside the window. It may
    // be the tab widget or the tab bar inside it, so both count.
    const auto onTabs = [this] {
        QApplication::setActiveWindow(f);
        const QWidget* focus = f->focusWidget();
        return focus && (focus == Control<QTabWidget>(f, "TabbedVocabulary") ||
                         focus->parentWidget() == Control<QTabWidget>(f, "TabbedVocabulary"));
    };
    EXPECT_TRUE(onTabs()) << "the fixture's F5, the first showing";
    QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control<QComboBox>(f, "Lang1"));
    // Shift+Tab puts the focus back on the tabs before the window closes. A later showing keeps
    // the focus where it was, so the check after the next showing depends on this step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);

    PressKey(f->focusWidget(), Qt::Key_Escape);
    // The start page is read when the window is shown, so it is set while the window is closed.
    VocEngine::VocSettings.SetStartPage(0);
    ShowVocabulary();
    EXPECT_TRUE(onTabs());
    QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control<QListWidget>(f, "WordsList"));

    PressKey(Control<QListWidget>(f, "WordsList"), Qt::Key_Escape);
    ShowVocabulary();
    QApplication::setActiveWindow(f);
    EXPECT_EQ(f->focusWidget(), Control<QListWidget>(f, "WordsList"));
}

// The direction group lies over the answer log, as the order of making the page stacks them:
// seen, and a click chooses a direction.
TEST_F(VocabularyWindow, TheDirectionGroupIsSeenAndClickedOverTheAnswerLog) {
    Control<QTabWidget>(f, "TabbedVocabulary")->setCurrentIndex(0);
    QWidget* page = Control<QTabWidget>(f, "TabbedVocabulary")->widget(0);
    for (const char* name : {"TrasDirectionItem0", "TrasDirectionItem1", "TrasDirectionItem2"}) {
        QRadioButton* item = Control<QRadioButton>(f, name);
        // childAt() takes a point in the page's coordinates and returns the topmost visible child
        // there, so the button's centre is mapped to the page first. If the answer log lay above
        // the group, it would be returned in place of the button.
        const QPoint middle = item->mapTo(page, item->rect().center());
        EXPECT_EQ(page->childAt(middle), item) << item->text().toStdString();
    }
    QRadioButton* first = Control<QRadioButton>(f, "TrasDirectionItem0");
    // The click is sent to the button itself, wherever it lies in the stack; that nothing covers
    // it is proved by childAt() above.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(f, "TrasDirectionItem2")->isChecked());
}

// A language box takes what is typed as typed: "G" stays "G" (no "German" put in), and the
// change handler runs once per character with the text so far.
TEST_F(VocabularyWindow, ALanguageBoxRunsItsHandlerOnEachTypedCharacterWithTheTypedText) {
    Control<QCheckBox>(f, "AutoSwapCheck")->setChecked(false);
    QLineEdit* field = Control<QComboBox>(f, "Lang2")->lineEdit();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Emptying the field runs the handler too, and an empty text names no language, hence the id
    // 0.
    EXPECT_EQ(f->Lang2Id, 0);
    // The spy is made after the deletion, so its count covers the typing alone: one change for "G"
    // and five for "erman".
    QSignalSpy changes(Control<QComboBox>(f, "Lang2"), &QComboBox::editTextChanged);
    QTest::keyClicks(field, "G");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "G");
    EXPECT_EQ(f->Lang2Id, 0) << "G names no language";
    EXPECT_TRUE(Lines(Control<TWordListBox>(f, "List2")).empty());
    QTest::keyClicks(field, "erman");
    EXPECT_EQ(Control<QComboBox>(f, "Lang2")->currentText(), "German");
    EXPECT_EQ(f->Lang2Id, German);
    ASSERT_EQ(changes.count(), 6);
    QStringList texts;
    // A spy records the arguments of each signal as a list; the first one here is the text at that
    // moment.
    for (const QList<QVariant>& change : changes) texts << change.at(0).toString();
    EXPECT_EQ(texts, (QStringList{"G", "Ge", "Ger", "Germ", "Germa", "German"}));
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")),
              (std::vector<std::string>{"Apfel", "Haus"}));
    // Qt gives an editable combo box a completer of its own, which would fill in "German" after
    // the "G". It must therefore be taken away from each language box, and a new box of this kind
    // belongs in this list.
    for (QComboBox* box :
         {Control<QComboBox>(f, "Lang1"), Control<QComboBox>(f, "Lang2"),
          Control<QComboBox>(AddNew_Form, "LangBox1"), Control<QComboBox>(AddNew_Form, "LangBox2"),
          Control<QComboBox>(ModifyForm, "MLangBox")})
        EXPECT_EQ(box->completer(), nullptr) << box->objectName().toStdString();
}

// A right-click on a word list opens its menu and chooses nothing: the word buttons then act
// on no word the learner did not click.
TEST_F(VocabularyWindow, ARightClickOnAListChangesNoSelection) {
    ClickLine(Control<TWordListBox>(f, "List1"), "car");
    const std::vector<std::string> equivalents = Lines(Control<TWordListBox>(f, "List2"));
    int menus = 0;
    // With this policy a request for the menu comes out as a signal that can be counted, and no
    // real menu opens to hold up the test.
    Control<TWordListBox>(f, "List1")->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Control<TWordListBox>(f, "List1"), &QWidget::customContextMenuRequested, f,
                     [&menus] { ++menus; });
    const int house = 4;  // apple, banana, cab, car, house
    ASSERT_EQ(Control<TWordListBox>(f, "List1")->Line(house), "house");
    // visualRect() is in the coordinates of the viewport, and the mouse events below go to the
    // viewport too, so the point needs no conversion.
    const QPoint at = Control<TWordListBox>(f, "List1")
                          ->visualRect(Control<TWordListBox>(f, "List1")->model()->index(house, 0))
                          .center();
    QTest::mousePress(Control<TWordListBox>(f, "List1")->viewport(), Qt::RightButton, {}, at);
    // QTest's right button press does not bring a context menu event, which normally comes from
    // the platform. It is sent by hand, between press and release, with the same point given in
    // local and in screen coordinates.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at,
                           Control<TWordListBox>(f, "List1")->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Control<TWordListBox>(f, "List1")->viewport(), &menu);
    QTest::mouseRelease(Control<TWordListBox>(f, "List1")->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(menus, 1) << "the menu still opens";
    EXPECT_EQ(Control<TWordListBox>(f, "List1")->ItemIndex(), 3) << "car stays chosen";
    // A view keeps its current row apart from its selection, and a right-click could move the one
    // without the other, so both are checked.
    EXPECT_EQ(Control<TWordListBox>(f, "List1")->currentIndex().row(), 3);
    EXPECT_EQ(Lines(Control<TWordListBox>(f, "List2")), equivalents);
    // This lets the menu be made from the list's actions again and stops further requests from
    // reaching the counter, which is a local variable of this test.
    Control<TWordListBox>(f, "List1")->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace
