// The Teacher page as the learner uses it: the asked word, the answer, the equivalents
// window, the answer log, and the scores in the vocabulary file.
#include <QCheckBox>
#include <QRadioButton>

#include "teacher/Teacher.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;
using VocEngine::Vocabulary;

class TeacherPage : public VocabularyFixture {};

const char* const EndMessage = "All words had been asked!, maybe; It's depends on n-Treshold...";

// house is the only word that can be asked; its equivalents are hidden.
const std::vector<Word> HouseWords = {
    {"house", "haus", 1, English, 0, {{2, "f."}, {3, ""}}},
    {"casa", "", 2, Spanish, 255, {{1, ""}}},
    {"Haus", "", 3, German, 255, {{1, ""}}},
};

TEST_F(TeacherPage, AnExactAnswerIsPraisedLoggedAndSavedOnClosing) {
    WriteFiles(HouseWords, "English", "Spanish", 0);
    StartProgram();
    ShowVocabulary();
    ASSERT_TRUE(VocabularyForm->isVisible());
    EXPECT_EQ(Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->currentIndex(), 0)
        << "the stored page";
    EXPECT_EQ(AskedWord(), "house");
    EXPECT_EQ(Control<QRadioButton>(VocabularyForm, "TrasDirectionItem0")->text(),
              "EnglishtoSpanish");
    EXPECT_EQ(Control<QRadioButton>(VocabularyForm, "TrasDirectionItem1")->text(),
              "SpanishtoEnglish");
    EXPECT_EQ(Control<QRadioButton>(VocabularyForm, "TrasDirectionItem2")->text(), "Random");

    bool shown = false;
    user.ExpectModal("EqulsListForm", [&](QObject*) {
        shown = true;
        EXPECT_TRUE(EqulsListForm->isModal());
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "AskedWordLabel")->text(), "house");
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ResultLabel")->text(), "It's OK My Baby!");
        EXPECT_EQ(Lines(Control<QListWidget>(EqulsListForm, "EqulsList")),
                  (std::vector<std::string>{"casa (f.)", "Haus ()"}));
        EXPECT_TRUE(Control<QListWidget>(VocabularyForm, "WordsList")->count() == 0)
            << "the log line comes after OK";
        // "&OK" has the focus: Enter again closes the window.
        EXPECT_EQ(EqulsListForm->focusWidget(), Control<QPushButton>(EqulsListForm, "OKBtn"));
        QTest::keyClick(Control<QPushButton>(EqulsListForm, "OKBtn"), Qt::Key_Return);
    });
    TypeAnswer("  casa ");  // blanks around the answer do not count
    PressEnterInAnswer();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Lines(Control<QListWidget>(VocabularyForm, "WordsList")),
              std::vector<std::string>{"house [1]  = casa, Haus"});
    EXPECT_TRUE(Control<QLineEdit>(VocabularyForm, "InputQuery")->text().isEmpty());
    EXPECT_TRUE(Control<QListWidget>(EqulsListForm, "EqulsList")->count() == 0)
        << "emptied for the next check";
    EXPECT_TRUE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());

    // Closing asks, and Yes writes the file with the raised score.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", true);
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    EXPECT_FALSE(VocabularyForm->isVisible());
    std::vector<Word> saved = HouseWords;
    saved[0].score = 1;
    EXPECT_EQ(WorkFile("words.voc"), VocabularyFile(saved));

    // The flag stays: every later closing asks again.
    ShowVocabulary();
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    Control<QPushButton>(VocabularyForm, "CloseBtn")->click();
    EXPECT_FALSE(VocabularyForm->isVisible());
    EXPECT_EQ(Lines(Control<QListWidget>(VocabularyForm, "WordsList")).size(), 1u)
        << "the log is kept while hidden";
}

TEST_F(TeacherPage, AWrongAnswerShowsTheAverageAndKeepsTheScore) {
    std::vector<Word> words = {
        {"dot", "", 1, English, 4, {{2, "pes"}, {3, ""}}},
        {"dog", "", 2, German, 255, {}},
        {"hound", "", 3, German, 255, {}},
    };
    WriteFiles(words, "English", "German", 0);
    StartProgram();
    ShowVocabulary();
    ASSERT_EQ(AskedWord(), "dot");
    user.ExpectModal("EqulsListForm", [](QObject*) {
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ResultLabel")->text(),
                  "Some errors, average ratio of succes: 43%");
        EXPECT_EQ(Lines(Control<QListWidget>(EqulsListForm, "EqulsList")),
                  (std::vector<std::string>{"dog (pes)", "hound ()"}));
        Control<QPushButton>(EqulsListForm, "OKBtn")->click();
    });
    TypeAnswer("dot");
    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "NextWordBtn"), Qt::LeftButton);
    EXPECT_EQ(Lines(Control<QListWidget>(VocabularyForm, "WordsList")),
              std::vector<std::string>{"dot [4]  = dog, hound"});
    EXPECT_EQ(Vocabulary[0].Score, 4);
    // Nothing changed: closing asks nothing and writes nothing.
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    EXPECT_EQ(WorkFile("words.voc"), VocabularyFile(words));
}

TEST_F(TeacherPage, TheAskingEndsAndEnterStillChecksUntilReset) {
    WriteFiles({{"solo", "", 1, English, 0, {}}}, "English", "German", 0);
    StartProgram();
    ShowVocabulary();
    ASSERT_EQ(AskedWord(), "solo");

    // A blank answer is no answer: nothing is checked and no word is drawn.
    user.ExpectInformation("You didn't type any character...!");
    TypeAnswer("   ");
    PressEnterInAnswer();
    EXPECT_EQ(Teacher::AskedList.size(), 1u);

    // The one word has no equivalent; the next selection finds it asked and ends the asking.
    user.ExpectInformation("No equivalent assigned to this word: x").ExpectInformation(EndMessage);
    TypeAnswer("x");
    PressEnterInAnswer();
    EXPECT_FALSE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(VocabularyForm, "InputQuery")->text(), "x")
        << "a refused answer stays";
    EXPECT_EQ(AskedWord(), "solo");
    EXPECT_EQ(Control<QListWidget>(VocabularyForm, "WordsList")->count(), 0);

    // Enter works with the button disabled: a check with no word, then the end again.
    user.ExpectInformation("No equivalent assigned to this word: x").ExpectInformation(EndMessage);
    PressEnterInAnswer();
    EXPECT_FALSE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());

    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "RSTteacherBtn"), Qt::LeftButton);
    EXPECT_TRUE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());
    EXPECT_TRUE(Teacher::AskedList.empty());
    // After the reset the word is asked again on the next showing.
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    ShowVocabulary();
    EXPECT_EQ(Teacher::CurrentWord, 0);
    EXPECT_TRUE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());
}

TEST_F(TeacherPage, HideOnOkHidesTheWordAndClearScoreBringsItBack) {
    std::vector<Word> words = {
        {"cat", "", 1, English, 3, {{2, ""}}},
        {"Katze", "", 2, German, 255, {{1, ""}}},
    };
    WriteFiles(words, "English", "German", 0);
    StartProgram();
    ShowVocabulary();
    ASSERT_EQ(AskedWord(), "cat");

    // Ticked, but the window closed by its frame: nothing is hidden.
    user.ExpectModal("EqulsListForm", [](QObject*) {
        EXPECT_EQ(Control<QCheckBox>(EqulsListForm, "HideCheck")->text(),
                  "Don't ask me again (HIDE)");
        QTest::mouseClick(Control<QCheckBox>(EqulsListForm, "HideCheck"), Qt::LeftButton);
        EqulsListForm->close();
    });
    TypeAnswer("Katz");
    PressEnterInAnswer();
    EXPECT_EQ(Lines(Control<QListWidget>(VocabularyForm, "WordsList")),
              std::vector<std::string>{"cat [3]  = Katze"});

    // cat is asked; Katze is hidden: the selection chose nothing, and the word on display can
    // no longer be answered, even after a reset.
    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "RSTteacherBtn"), Qt::LeftButton);
    EXPECT_EQ(Control<QListWidget>(VocabularyForm, "WordsList")->count(), 0);
    user.ExpectInformation("No equivalent assigned to this word: Katze");
    TypeAnswer("Katze");
    PressEnterInAnswer();
    ASSERT_EQ(Teacher::CurrentWord, 0) << "asked again after the reset";

    // The box stays ticked: "&OK" now hides the word, and the log shows 255.
    user.ExpectModal("EqulsListForm", [](QObject*) {
        EXPECT_TRUE(Control<QCheckBox>(EqulsListForm, "HideCheck")->isChecked());
        QTest::mouseClick(Control<QPushButton>(EqulsListForm, "OKBtn"), Qt::LeftButton);
    });
    TypeAnswer("Katz");
    PressEnterInAnswer();
    EXPECT_EQ(Lines(Control<QListWidget>(VocabularyForm, "WordsList")),
              std::vector<std::string>{"cat [255]  = Katze"});
    EXPECT_EQ(Vocabulary[0].Score, 255);

    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "ClrTotScr"), Qt::LeftButton);
    EXPECT_EQ(Control<QListWidget>(VocabularyForm, "WordsList")->count(), 0);
    EXPECT_EQ(Vocabulary[0].Score, 0);
    EXPECT_EQ(Vocabulary[1].Score, 0) << "hidden words come back";
    EXPECT_FALSE(Teacher::ScoreChanged);
    // No exact answer, no hide button: closing asks nothing.
    Control<QPushButton>(VocabularyForm, "CloseBtn")->click();
    EXPECT_EQ(WorkFile("words.voc"), VocabularyFile(words));
}

TEST_F(TeacherPage, LooksAsDesigned) {
    WriteFiles(HouseWords, "English", "Spanish", 0);
    StartProgram();
    ShowVocabulary();
    TVocabularyForm* f = VocabularyForm;
    EXPECT_EQ(f->windowTitle(), "Dynamic Vocabulary");
    EXPECT_EQ(f->size(), QSize(468, 396));
    EXPECT_EQ(Control<QTabWidget>(f, "TabbedVocabulary")->tabText(0), "&Teacher");
    EXPECT_EQ(Control<QTabWidget>(f, "TabbedVocabulary")->tabText(1), "My &Vocabulary");
    EXPECT_EQ(Control<QLabel>(f, "LabelAskedWords")->text(),
              "You've refreshed: \"[ ]\"=total score");
    EXPECT_EQ(Control<QGroupBox>(f, "TrasDirection")->title(), "Translation Direction");
    EXPECT_EQ(Control<QLabel>(f, "HowToSay")->text(), "How To Say:");
    EXPECT_EQ(Control<QPushButton>(f, "NextWordBtn")->text(), "Next");
    EXPECT_FALSE(Control<QPushButton>(f, "NextWordBtn")->icon().isNull());
    EXPECT_EQ(Control<QPushButton>(f, "RSTteacherBtn")->text(), "/reset");
    EXPECT_EQ(Control<QPushButton>(f, "ClrTotScr")->text(), "Clear Score of all");
    EXPECT_TRUE(Control<QLineEdit>(f, "InputQuery")->font().bold());
    EXPECT_EQ(Control<QListWidget>(f, "WordsList")->palette().color(QPalette::Base),
              QColor(192, 192, 192));
    EXPECT_EQ(Control<QListWidget>(f, "WordsList")->geometry(), QRect(8, 18, 441, 209));
    EXPECT_EQ(Control<QFrame>(f, "QuerryPanel")->geometry(), QRect(8, 232, 441, 89));
    EXPECT_EQ(Control<QLineEdit>(f, "InputQuery")->geometry(), QRect(16, 60, 409, 24));
    EXPECT_EQ(Control<QLabel>(f, "AskedWord")->geometry(), QRect(2, 3, 405, 25));
    // The page holds its controls whole.
    EXPECT_GE(Control<QFrame>(f, "Bevel3")->parentWidget()->height(), 329);
    EXPECT_GE(Control<QFrame>(f, "Bevel3")->parentWidget()->width(), 457);

    EXPECT_EQ(EqulsListForm->windowTitle(), "Next equivalents...");
    EXPECT_EQ(Control<QPushButton>(EqulsListForm, "OKBtn")->text(), "&OK");
    EXPECT_TRUE(Control<QLabel>(EqulsListForm, "AskedWordLabel")->font().bold());
    EXPECT_EQ(Control<QLabel>(EqulsListForm, "AskedWordLabel")->font().pixelSize(), 23);
    PressKey(Control<QLineEdit>(f, "InputQuery"), Qt::Key_Escape);
}

}  // namespace
