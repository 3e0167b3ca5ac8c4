// The "Study" window as a learner meets it, by keys alone: opened from the vocabulary window,
// each way of asking answered right and wrong, an answer taken back, the vocabulary saved when
// the window closes (and kept open when it cannot be), its size remembered.
#include <QComboBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <map>
#include <set>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "support/FakeSpeech.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Study.h"
#include "teacher/StudyOptions.h"
#include "vocabulary/StudyU.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;
using AnswerHistory::TMode;

const std::int32_t Today = Platform::DayNumber(2026, 12, 15);

// Six English words, each with a German equivalent (pronounced, the link noted); a Spanish word
// that no question of English and German may offer.
std::vector<Word> Words() {
    const char* const pairs[][3] = {{"house", "Haus", "das"},   {"dog", "Hund", "der"},
                                    {"cat", "Katze", "die"},    {"tree", "Baum", "der"},
                                    {"water", "Wasser", "das"}, {"bread", "Brot", "das"}};
    std::vector<Word> words;
    for (std::int32_t i = 0; i < 6; ++i) {
        const std::int32_t english = 2 * i + 1, german = 2 * i + 2;
        words.push_back({pairs[i][0], "", english, English, 0, {{german, pairs[i][2]}}});
        words.push_back(
            {pairs[i][1], std::string("'") + pairs[i][1], german, German, 0, {{english, ""}}});
    }
    words.push_back({"perro", "", 20, Spanish, 0, {{3, ""}}});
    return words;
}

class StudyWindow : public VocabularyFixture {
  protected:
    StudyWindow() {
        Platform::SetTodayForTests(Today);
        Platform::SeedRandom(3);
    }
    ~StudyWindow() override { Platform::SetTodayForTests(std::nullopt); }

    void Open() {
        WriteFiles(Words(), "English", "German", 1);
        StartProgram();
        ShowVocabulary();
        PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_L, Qt::ControlModifier);
        Pump();
        ASSERT_TRUE(StudyForm->isVisible());
    }
    // A key pressed in the Study window, where its focus is.
    static void Key(Qt::Key key, Qt::KeyboardModifiers held = {}) {
        QWidget* focus = StudyForm->focusWidget();
        PressKey(focus && focus->window() == StudyForm
                     ? focus
                     : Control<QStackedWidget>(StudyForm, "ModePages"),
                 key, held);
    }
    static void Type(const std::string& text) {
        QTest::keyClicks(Control<QLineEdit>(StudyForm, "AnswerEdit"), QString::fromLatin1(text));
    }
    static std::string Asked() {
        return Platform::FromQt(Control<QLabel>(StudyForm, "AskedLab")->text());
    }
    // The German word for the English one asked.
    static std::string RightAnswer() {
        const std::string asked = Asked();
        for (const Word& w : Words())
            if (w.text == asked)
                for (const Word& other : Words())
                    if (other.id == w.equls[0].first) return other.text;
        ADD_FAILURE() << "no word " << asked;
        return {};
    }
    static std::int32_t IdOf(const std::string& text) {
        for (const Word& w : Words())
            if (w.text == text) return w.id;
        return 0;
    }
    static AnswerHistory::TAnswer Record(const std::string& word, bool exact, int match, TMode mode,
                                         int grade) {
        return {Today, IdOf(word), static_cast<std::uint8_t>(match),
                exact, mode,       static_cast<std::uint8_t>(grade)};
    }
    AnswerHistory::TAnswers History() const {
        AnswerHistory::TAnswers read;
        EXPECT_EQ(AnswerHistory::ParseHistory(WorkFile("words.voc.history"), read),
                  AnswerHistory::TProblem::None);
        return read;
    }
    // The vocabulary file as it should be with these words' scores raised by one.
    static std::string FileWithRaised(const std::multiset<std::string>& raised) {
        std::vector<Word> words = Words();
        for (Word& w : words) w.score = static_cast<std::uint8_t>(raised.count(w.text));
        return VocabularyFile(words);
    }
};

TEST_F(StudyWindow, FlashcardsShowTheAnswerOnSpaceAndAreGradedByNumberAndLetterKeys) {
    Open();
    EXPECT_EQ(StudyForm->windowTitle(), "Study");
    EXPECT_EQ(Control<QComboBox>(StudyForm, "DirectionBox")->currentText(),
              QString::fromUtf8("English → German"));
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Control<QStackedWidget>(StudyForm, "ModePages")->currentWidget()->objectName(),
              "CardPage");
    EXPECT_EQ(Control<QTabBar>(StudyForm, "ModeTabs")->currentIndex(), 0);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "ProgressLab")
                    ->text()
                    .startsWith("Answered 0   Exact 0   Due left 0   New left 6   Time"))
        << Control<QLabel>(StudyForm, "ProgressLab")->text().toStdString();

    std::multiset<std::string> raised;
    AnswerHistory::TAnswers expected;
    // Space shows the German word with its pronunciation and the link's note; 3 grades Good.
    const std::string first = Asked();
    EXPECT_TRUE(Control<QLabel>(StudyForm, "CardAnswerView")->text().isEmpty());
    Key(Qt::Key_Space);
    const std::string right = RightAnswer();
    EXPECT_TRUE(Control<QLabel>(StudyForm, "CardAnswerView")
                    ->text()
                    .contains(QString::fromStdString("<b>" + right + "</b> ['" + right + "]")))
        << Control<QLabel>(StudyForm, "CardAnswerView")->text().toStdString();
    EXPECT_TRUE(Control<QLabel>(StudyForm, "KeysLab")->text().startsWith("1 or J: Again"));
    Key(Qt::Key_3);
    raised.insert(first);
    expected.push_back(Record(first, true, 100, TMode::Flashcard, 3));
    EXPECT_NE(Asked(), first);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "CardAnswerView")->text().isEmpty())
        << "the next answer is hidden";

    // A grade before the answer is shown does nothing; J is Again, K is Good, 4 Easy, 2 Hard.
    const std::string second = Asked();
    Key(Qt::Key_4);
    EXPECT_EQ(Asked(), second);
    const std::pair<Qt::Key, int> grades[] = {
        {Qt::Key_J, 1}, {Qt::Key_K, 3}, {Qt::Key_4, 4}, {Qt::Key_2, 2}};
    std::vector<std::string> graded;
    for (const auto& [key, grade] : grades) {
        const std::string word = Asked();
        graded.push_back(word);
        Key(Qt::Key_Space);
        Key(key);
        expected.push_back(Record(word, grade >= 3, grade >= 3 ? 100 : 0, TMode::Flashcard, grade));
        if (grade >= 3) raised.insert(word);
    }
    EXPECT_EQ(History(), expected);
    // The word graded Again is due now; one new word is left.
    EXPECT_TRUE(Control<QLabel>(StudyForm, "ProgressLab")
                    ->text()
                    .startsWith("Answered 5   Exact 3   Due left 1   New left 1   Time"))
        << Control<QLabel>(StudyForm, "ProgressLab")->text().toStdString();

    // The word graded Again is asked again, after the three words then left ran out.
    Key(Qt::Key_Space);
    EXPECT_EQ(Asked(), second) << "after the others";

    // Ctrl+Z takes back the last answer (Hard): its record, and the word is asked again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Asked(), graded[3]);
    expected.pop_back();
    EXPECT_EQ(History(), expected);
    // And the Easy one before it, its score back as it was.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Asked(), graded[2]);
    raised.erase(raised.find(graded[2]));
    expected.pop_back();
    EXPECT_EQ(History(), expected);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "StatusLab")->text().contains("taken back"));

    // Esc closes the window and saves the vocabulary with the scores raised; no box asks.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(StudyForm->isVisible());
    EXPECT_EQ(WorkFile("words.voc"), FileWithRaised(raised));
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_Escape);
    Pump();
}

TEST_F(StudyWindow, MultipleChoiceOffersFourGermanWordsAndAWrongChoiceShowsTheRightOne) {
    Open();
    Key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Control<QStackedWidget>(StudyForm, "ModePages")->currentWidget()->objectName(),
              "ChoicePage");
    std::set<std::string> german;
    for (const Word& w : Words())
        if (w.lang == German) german.insert(w.text);
    const auto choice = [](int i) {
        return Control<QPushButton>(StudyForm, ("ChoiceBtn" + std::to_string(i + 1)).c_str());
    };
    const auto options = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < static_cast<int>(Study::ChoiceCount); ++i)
            texts.push_back(Platform::FromQt(choice(i)->text()));
        return texts;
    };
    const auto rightKey = [&] {
        const std::vector<std::string> texts = options();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == std::to_string(i + 1) + "   " + RightAnswer())
                return static_cast<int>(i);
        ADD_FAILURE() << "no right option for " << Asked();
        return 0;
    };
    AnswerHistory::TAnswers expected;
    for (int round = 0; round < 3; ++round) {
        const std::vector<std::string> texts = options();
        std::set<std::string> offered;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string prefix = std::to_string(i + 1) + "   ";
            ASSERT_EQ(texts[i].substr(0, prefix.size()), prefix);
            offered.insert(texts[i].substr(prefix.size()));
        }
        EXPECT_EQ(offered.size(), 4u) << "four different options";
        for (const std::string& text : offered) EXPECT_TRUE(german.count(text)) << text;

        // A wrong key: the verdict in the window, the right option marked, the word kept.
        const std::string word = Asked();
        const int right = rightKey();
        const int wrong = (right + 1) % 4;
        Key(static_cast<Qt::Key>(Qt::Key_1 + wrong));
        EXPECT_EQ(StudyForm->Stage(), TStudyForm::TStage::Shown);
        EXPECT_TRUE(Control<QLabel>(StudyForm, "ChoiceVerdictLab")
                        ->text()
                        .contains(QString::fromStdString("Right: " + RightAnswer())));
        EXPECT_TRUE(choice(right)->text().endsWith(QChar(0x2713)));
        EXPECT_TRUE(choice(wrong)->text().endsWith(QChar(0x2717)));
        Key(static_cast<Qt::Key>(Qt::Key_1 + right));
        EXPECT_EQ(Asked(), word) << "no second choice: Enter goes on";
        expected.push_back(Record(word, false, 0, TMode::Choice, 1));
        Key(Qt::Key_Return);
        EXPECT_NE(Asked(), word);

        // The right key: straight on to the next word, the answer said below.
        const std::string next = Asked();
        const std::string nextRight = RightAnswer();
        Key(static_cast<Qt::Key>(Qt::Key_1 + rightKey()));
        EXPECT_NE(Asked(), next);
        EXPECT_TRUE(Control<QLabel>(StudyForm, "StatusLab")
                        ->text()
                        .contains(QString::fromStdString(nextRight)));
        expected.push_back(Record(next, true, 100, TMode::Choice, 3));
    }
    EXPECT_EQ(History(), expected);
}

TEST_F(StudyWindow, TypedAnswersAreCheckedInTheWindowWithTheClosestAnswerMarked) {
    Open();
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(StudyForm->focusWidget(), Control<QLineEdit>(StudyForm, "AnswerEdit"));
    // Digits and blanks are typing here, not grades.
    const std::string word = Asked();
    std::string wrong = RightAnswer();
    wrong[1] = '1';
    Type(wrong);
    EXPECT_EQ(Platform::FromQt(Control<QLineEdit>(StudyForm, "AnswerEdit")->text()), wrong);
    Key(Qt::Key_Return);  // no box: every verdict is in the window
    EXPECT_EQ(StudyForm->Stage(), TStudyForm::TStage::Shown);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "TypedVerdictLab")->text().contains("Some errors"));
    const QString comparison = Control<QLabel>(StudyForm, "ComparisonLab")->text();
    EXPECT_TRUE(comparison.contains(QString::fromStdString("Yours: <b>" + wrong + "</b>")))
        << comparison.toStdString();
    EXPECT_TRUE(comparison.contains("text-decoration:underline\">" + QString(RightAnswer()[1])))
        << "the differing letter marked: " << comparison.toStdString();
    EXPECT_TRUE(Control<QLabel>(StudyForm, "TypedAnswersView")->text().contains("<i>("));
    const int match = Teacher::MatchRatio(wrong, RightAnswer());
    Key(Qt::Key_Return);
    EXPECT_NE(Asked(), word);
    EXPECT_TRUE(Control<QLineEdit>(StudyForm, "AnswerEdit")->text().isEmpty());

    // With "Ignore case" the answer in capitals is right; Enter on nothing typed is wrong.
    Control<QAction>(VocabularyForm, "IgnoreCaseItem")->trigger();
    const std::string second = Asked();
    QString capitals = QString::fromStdString(RightAnswer()).toUpper();
    QTest::keyClicks(Control<QLineEdit>(StudyForm, "AnswerEdit"), capitals);
    Key(Qt::Key_Return);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "TypedVerdictLab")->text().contains("Right"));
    EXPECT_TRUE(Control<QLabel>(StudyForm, "ComparisonLab")->text().isEmpty());
    Key(Qt::Key_Return);
    const std::string third = Asked();
    Key(Qt::Key_Return);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "TypedVerdictLab")->text().contains("Nothing typed"));
    EXPECT_EQ(History(), (AnswerHistory::TAnswers{Record(word, false, match, TMode::Typed, 1),
                                                  Record(second, true, 100, TMode::Typed, 3),
                                                  Record(third, false, 0, TMode::Typed, 1)}));
    Key(Qt::Key_Escape);
    EXPECT_EQ(WorkFile("words.voc"), FileWithRaised({second}));
}

TEST_F(StudyWindow, TheDirectionAndTheDaysLimitAreChosenByKeysAndKeepTheFocusMeanwhile) {
    Open();
    std::set<std::string> german, english;
    for (const Word& w : Words()) (w.lang == German ? german : english).insert(w.text);
    EXPECT_TRUE(english.count(Asked()));
    // Alt+D, then Down: German words asked for English, the box keeping the keys.
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(StudyForm->focusWidget(), Control<QComboBox>(StudyForm, "DirectionBox"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Control<QComboBox>(StudyForm, "DirectionBox")->currentText(),
              QString::fromUtf8("German → English"));
    EXPECT_TRUE(german.count(Asked())) << Asked();
    EXPECT_EQ(StudyForm->focusWidget(), Control<QComboBox>(StudyForm, "DirectionBox"));
    // Both ways: all twelve words.
    Key(Qt::Key_Down);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "ProgressLab")->text().contains("New left 12"))
        << Control<QLabel>(StudyForm, "ProgressLab")->text().toStdString();
    // Alt+N and a limit of 2 typed: two new words; Ctrl+1 goes back to the words.
    Key(Qt::Key_N, Qt::AltModifier);
    QWidget* focus = StudyForm->focusWidget();
    EXPECT_TRUE(focus == Control<QSpinBox>(StudyForm, "NewPerDayBox") ||
                focus->parentWidget() == Control<QSpinBox>(StudyForm, "NewPerDayBox"));
    QTest::keyClick(StudyForm->focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(StudyForm->focusWidget(), QStringLiteral("2"));
    EXPECT_EQ(Control<QSpinBox>(StudyForm, "NewPerDayBox")->value(), 2);
    EXPECT_TRUE(Control<QLabel>(StudyForm, "ProgressLab")->text().contains("New left 2"));
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(StudyForm->focusWidget(), Control<QStackedWidget>(StudyForm, "ModePages"));
    Key(Qt::Key_Space);
    EXPECT_FALSE(Control<QLabel>(StudyForm, "CardAnswerView")->text().isEmpty())
        << "Space reaches the card again";
}

TEST_F(StudyWindow, AFailedSaveKeepsTheWindowOpenAndTheSizeAndChoicesAreKept) {
    Open();
    Key(Qt::Key_Space);
    const std::string word = Asked();
    Key(Qt::Key_3);
    const QFont before = Control<QLabel>(StudyForm, "AskedLab")->font();
    StudyForm->resize(1000, 760);
    Pump();
    EXPECT_GT(QFontInfo(Control<QLabel>(StudyForm, "AskedLab")->font()).pixelSize(),
              QFontInfo(before).pixelSize())
        << "the letters grow with the window";

    // A vocabulary that cannot be written: the usual box, and the window stays with its words.
    const std::string name = VocEngine::VocSettings.VocFileName();
    VocEngine::VocSettings.SetVocFileName("no such folder/words.voc");
    user.ExpectInformation("Voc. file can't be created");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(StudyForm->isVisible());
    EXPECT_TRUE(Control<QLabel>(StudyForm, "StatusLab")
                    ->text()
                    .contains("was not saved, so this window stays open"));
    VocEngine::VocSettings.SetVocFileName(name);
    Key(Qt::Key_2, Qt::ControlModifier);
    Control<QSpinBox>(StudyForm, "NewPerDayBox")->setValue(7);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(StudyForm->isVisible());
    EXPECT_EQ(WorkFile("words.voc"), FileWithRaised({word}));
    EXPECT_EQ(WorkFile("study.ini"),
              "[Study]\nMode=1\nDirection=0\nNewWordsPerDay=7\nSpeakAnswers=0\nWidth=1000\n"
              "Height=760\n");

    // The next start opens it as it was left.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_Escape);
    Pump();
    EndProgram();
    StartProgram();
    EXPECT_EQ(StudyForm->size(), QSize(1000, 760));
    EXPECT_EQ(Control<QSpinBox>(StudyForm, "NewPerDayBox")->value(), 7);
    EXPECT_EQ(Control<QTabBar>(StudyForm, "ModeTabs")->currentIndex(), 1);
}

}  // namespace

namespace {

// Ctrl+Space speaks the asked word in its language's voice, in every way of asking.
TEST_F(StudyWindow, CtrlSpaceSpeaksTheAskedWordInItsLanguage) {
    FakeSpeech speech;
    Open();
    for (const Qt::Key mode : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
        Key(mode, Qt::ControlModifier);
        Pump();
        const std::string asked = Asked();
        speech.Spoken.clear();
        Key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_EQ(speech.Spoken.size(), 1u) << asked;
        EXPECT_EQ(speech.Spoken[0].Text, asked);
        EXPECT_EQ(speech.Spoken[0].Locale.substr(0, 3), "en_");
        EXPECT_EQ(Asked(), asked) << "speaking answers nothing";
    }
    StudyForm->CloseWindow();
}

}  // namespace

namespace {

// "Speak the answer" (off unless ticked, kept in study.ini) speaks the first accepted answer in
// its language as soon as the answer is shown, in each way of asking.
TEST_F(StudyWindow, TheAnswerIsSpokenWhenShownOnlyWhenTheLearnerTicksIt) {
    FakeSpeech speech;
    Open();
    Key(Qt::Key_1, Qt::ControlModifier);
    Pump();
    Key(Qt::Key_Space);
    EXPECT_TRUE(speech.Spoken.empty()) << "off until ticked";
    Key(Qt::Key_3);  // Good
    Key(Qt::Key_A, Qt::AltModifier);
    // A check box's access key clicks it as a press that is seen, a moment later.
    for (int i = 0; i < 500 && !Control<QCheckBox>(StudyForm, "SpeakAnswersCheck")->isChecked();
         ++i)
        QTest::qWait(10);
    ASSERT_TRUE(Control<QCheckBox>(StudyForm, "SpeakAnswersCheck")->isChecked());
    for (const Qt::Key mode : {Qt::Key_1, Qt::Key_3}) {
        Key(mode, Qt::ControlModifier);
        Pump();
        const std::string right = RightAnswer();
        speech.Spoken.clear();
        if (mode == Qt::Key_1) {
            Key(Qt::Key_Space);
        } else {
            Control<QLineEdit>(StudyForm, "AnswerEdit")->setFocus();
            Type("x");
            Key(Qt::Key_Return);
        }
        ASSERT_EQ(speech.Spoken.size(), 1u);
        EXPECT_EQ(speech.Spoken[0].Text, right);
        EXPECT_EQ(speech.Spoken[0].Locale.substr(0, 3), "de_");
        Key(Qt::Key_Return);
    }
    StudyForm->CloseWindow();
    EXPECT_NE(WorkFile("study.ini").find("SpeakAnswers=1\n"), std::string::npos);
}

}  // namespace
