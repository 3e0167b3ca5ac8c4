// The "Statistics" window as the learner meets it: opened from the Teacher page by its key and
// its menu entry, after answers given on that page, and again after a restart.
#include <QAction>
#include <QTreeWidget>
#include <filesystem>

#include "platform/Backups.h"
#include "platform/Clock.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Schedule.h"
#include "teacher/StatisticsCharts.h"
#include "teacher/StatisticsU.h"
#include "teacher/Teacher.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;

// Ten English words, each with one Spanish equivalent linked both ways, at various scores; the
// last Spanish one hidden.
std::vector<Word> TwentyWords() {
    // All twenty spellings differ, which lets Answer find a word by its text alone, whatever its
    // language.
    const char* const pairs[][2] = {{"house", "casa"}, {"dog", "perro"},  {"cat", "gato"},
                                    {"tree", "arbol"}, {"water", "agua"}, {"bread", "pan"},
                                    {"book", "libro"}, {"sun", "sol"},    {"moon", "luna"},
                                    {"milk", "leche"}};
    std::vector<Word> words;
    for (std::int32_t i = 0; i < 10; ++i) {
        // English words get odd ids and Spanish ones the even id that follows: for i = 4, "water"
        // is 9 and "agua" is 10, and each names the other in its link.
        const std::int32_t english = 2 * i + 1, spanish = 2 * i + 2;
        words.push_back(
            {pairs[i][0], "", english, English, static_cast<std::uint8_t>(i % 3), {{spanish, ""}}});
        // Visible Spanish words score 7 to 15, above the 0 to 2 of the English ones. "leche" gets
        // 255 and is the one hidden word behind the hidden counts expected below.
        words.push_back({pairs[i][1],
                         "",
                         spanish,
                         Spanish,
                         static_cast<std::uint8_t>(i == 9 ? 255 : 7 + i),
                         {{english, ""}}});
    }
    return words;
}

class StatisticsWindow : public VocabularyFixture {
  protected:
    // Answers the word on display: its equivalent when `exact`, a wrong word otherwise.
    // Returns the asked word's id.
    std::int32_t Answer(bool exact) {
        const std::string asked = AskedWord();
        std::int32_t id = 0;
        std::string equivalent;
        for (const Word& w : TwentyWords())
            if (w.text == asked) {
                id = w.id;
                for (const Word& other : TwentyWords())
                    if (other.id == w.equls[0].first) equivalent = other.text;
            }
        EXPECT_NE(id, 0) << asked;
        user.ExpectModal("EqulsListForm",
                         [](QObject*) { Control<QPushButton>(EqulsListForm, "OKBtn")->click(); });
        TypeAnswer(exact ? equivalent : "zzz");
        PressEnterInAnswer();
        return id;
    }

    // The bars leave out hidden words, so their count is added to reach the size of the
    // vocabulary: 19 in bars and 1 hidden make 20.
    static std::int64_t Sum(const TScoreChart* chart) {
        std::int64_t sum = chart->Hidden();
        for (const Statistics::TScoreBin& bin : chart->Bins()) sum += bin.Words;
        return sum;
    }
};

TEST_F(StatisticsWindow, TodaysBarCountsTheAnswersAndKeepsThemOverARestart) {
    WriteFiles(TwentyWords(), "English", "Spanish", 0);
    StartProgram();
    ShowVocabulary();
    const bool exact[] = {true, false, true, true, false};
    std::vector<std::int32_t> ids;
    for (const bool e : exact) ids.push_back(Answer(e));

    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(StatisticsForm->isVisible());
    EXPECT_EQ(StatisticsForm->windowTitle(), "Statistics");
    const Statistics::TDay today =
        Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back();
    EXPECT_EQ(today.Day, Platform::Today());
    EXPECT_EQ(today.Answered, 5);
    EXPECT_EQ(today.Exact, 3);
    EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days365Chart")->Days().size(), 365u);
    EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days365Chart")->Days().back().Answered, 5);
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "TodayLab")->text(), "Today: 5 answered, 3 exact");
    EXPECT_EQ(Sum(Control<TScoreChart>(StatisticsForm, "ScoreChart")), 20)
        << "the histogram holds every word";
    EXPECT_EQ(Control<TScoreChart>(StatisticsForm, "ScoreChart")->Hidden(), 1);
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "WordsLab")->text(), "Words: 20, hidden: 1");
    // Five answered and the sixth on display.
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "RoundLab")->text(), "Asked this round: 6, left: 13");
    ASSERT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItemCount(), 2);
    EXPECT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItem(0)->text(0),
              "English");
    EXPECT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItem(0)->text(1), "10");
    EXPECT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItem(1)->text(0),
              "Spanish");
    EXPECT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItem(1)->text(2), "1");
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "HistoryLab")->text(),
              "5 answers kept in \"words.voc.history\".");

    // The file holds the five answers of today, in order, with the words' ids.
    AnswerHistory::TAnswers read;
    ASSERT_EQ(AnswerHistory::ParseHistory(WorkFile("words.voc.history"), read),
              AnswerHistory::TProblem::None);
    ASSERT_EQ(read.size(), 5u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].WordId, ids[i]);
        EXPECT_EQ(read[i].Exact, exact[i]);
        EXPECT_EQ(read[i].Match, exact[i] ? 100 : 0) << "zzz matches no place";
        EXPECT_EQ(read[i].Day, Platform::Today());
    }

    // The window follows the next answer while it is open.
    Answer(true);
    EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back().Answered, 6);
    PressKey(Control<QPushButton>(StatisticsForm, "CloseBtn"), Qt::Key_Escape);
    EXPECT_FALSE(StatisticsForm->isVisible());

    // A restart reads the same history; the scores were not saved, the answers were.
    EndProgram();
    StartProgram();
    ShowVocabulary();
    Control<QAction>(VocabularyForm, "StatisticsItem")->trigger();
    ASSERT_TRUE(StatisticsForm->isVisible());
    EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back().Answered, 6);
    EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back().Exact, 4);
    Control<QPushButton>(StatisticsForm, "CloseBtn")->click();
}

// The memory model's part: the words due in the coming days (hidden ones never), and how well
// it predicted the answers of the last 30 days, from the history.
TEST_F(StatisticsWindow, ShowsTheWordsComingDueAndHowWellTheModelPredictedTheAnswers) {
    WriteFiles(TwentyWords(), "English", "Spanish", 0);
    const std::int32_t today = Platform::Today();
    // house and perro due in two days, leche (hidden) tomorrow.
    PutWorkFile(
        "words.voc.schedule",
        Schedule::Bytes({{},
                         {Schedule::FromLadder(1, today + 2, 2, Schedule::CheckOf("house")),
                          Schedule::FromLadder(4, today + 2, 3, Schedule::CheckOf("perro")),
                          Schedule::FromLadder(20, today + 1, 1, Schedule::CheckOf("leche"))}}));
    // house exact twice, five days apart (recall predicted 0.839); dog wrong twice, three days
    // apart (0.660 predicted after a first wrong answer).
    PutWorkFile("words.voc.history", AnswerHistory::HistoryBytes({{today - 10, 1, 100, true},
                                                                  {today - 8, 3, 0, false},
                                                                  {today - 5, 1, 100, true},
                                                                  {today - 5, 3, 10, false}}));
    StartProgram();
    ShowVocabulary();
    Control<QAction>(VocabularyForm, "StatisticsItem")->trigger();
    ASSERT_TRUE(StatisticsForm->isVisible());
    const std::vector<std::int64_t>& forecast =
        Control<TForecastChart>(StatisticsForm, "ForecastChart")->Counts();
    ASSERT_EQ(forecast.size(), 30u);
    EXPECT_EQ(forecast[0], 0);
    EXPECT_EQ(forecast[1], 0) << "a hidden word is never due";
    EXPECT_EQ(forecast[2], 2);
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "MemoryLab")->text(),
              "Words due in each of the next 30 days:");
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "RecallLab")->text(),
              "Last 30 days: 75 % exact predicted, 50 % exact given (2 answers).");
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "FitLab")->text(),
              "Defaults (not fitted yet): log loss 0.627, RMSE (bins) 0.480.");
    Control<QPushButton>(StatisticsForm, "CloseBtn")->click();
}

// A history that cannot be used never stands in the learner's way: the window says so, the quiz
// goes on, and the next answer keeps the old file aside (or, where nothing can be written in its
// place, says once that the history could not be saved).
TEST_F(StatisticsWindow, AHistoryThatCannotBeUsedIsShownSoAndTheQuizGoesOn) {
    struct TCase {
        const char* what;
        std::string bytes;
        bool folder = false;
    };
    const TCase cases[] = {
        {"cut short", AnswerHistory::HistoryBytes({{46371, 1, 100, true}}).substr(0, 25)},
        {"foreign", "Vocabulary v0.1\x01\x02house"},
        {"a folder", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFiles(TwentyWords(), "English", "Spanish", 0);
        const std::string path = WorkPath("words.voc.history");
        std::filesystem::remove_all(path);
        if (c.folder) {
            std::filesystem::create_directory(path);
            TempDir::Write(path + "/keep", "the learner's");
        } else {
            TempDir::Write(path, c.bytes);
        }
        StartProgram();
        ShowVocabulary();
        Control<QAction>(VocabularyForm, "StatisticsItem")->trigger();
        EXPECT_EQ(Control<QLabel>(StatisticsForm, "HistoryLab")->text(),
                  "\"words.voc.history\" could not be read; the next answer keeps it aside and "
                  "starts a new history.");
        EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back().Answered, 0);

        if (c.folder)
            user.ExpectInformation("The answer history could not be saved: Cannot create file \"" +
                                   path +
                                   "\". Invalid argument (not a regular file). Tolvane keeps this "
                                   "run's answers and saves them with the next one it can; this "
                                   "is said only once.");
        else
            user.ExpectKeptAside("words.voc.history");
        Answer(true);
        Answer(false);  // told once
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(Control<TDailyChart>(StatisticsForm, "Days30Chart")->Days().back().Answered, 2);
        EXPECT_FALSE(Control<QLabel>(VocabularyForm, "AskedWord")->text().isEmpty());
        if (c.folder) {
            EXPECT_EQ(TempDir::Read(path + "/keep"), "the learner's");
        } else {
            EXPECT_EQ(TempDir::KeptAside(path), c.bytes);
            AnswerHistory::TAnswers read;
            EXPECT_EQ(AnswerHistory::ParseHistory(TempDir::Read(path), read),
                      AnswerHistory::TProblem::None);
            EXPECT_EQ(read.size(), 2u);
        }
        Control<QPushButton>(StatisticsForm, "CloseBtn")->click();
        EndProgram();
        for (const auto& entry : std::filesystem::directory_iterator(work.Path()))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                std::filesystem::remove_all(entry.path());
    }
}

// The history is the vocabulary's: another file loaded in the setup window shows its own, and a
// vocabulary made new over an old one starts with none (the old one in backups/).
TEST_F(StatisticsWindow, FollowsTheVocabularyTheSetupWindowLoadsOrMakesNew) {
    WriteFiles(TwentyWords(), "English", "Spanish", 0);
    PutWorkFile("other.voc", VocabularyFile({{"roof", "", 1, English, 0, {}}}));
    const std::string otherHistory = AnswerHistory::HistoryBytes(
        {{Platform::Today(), 1, 100, true}, {Platform::Today(), 1, 50, false}});
    PutWorkFile("other.voc.history", otherHistory);
    StartProgram();
    ShowVocabulary();
    Answer(true);
    const std::string ours = WorkFile("words.voc.history");
    Control<QAction>(VocabularyForm, "StatisticsItem")->trigger();
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "TodayLab")->text(), "Today: 1 answered, 1 exact");

    SetupForm->ShowWindow();
    SetupForm->SelectedFile = "other.voc";
    // The exact answer's score is asked about before the other vocabulary takes its place.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    QTest::mouseClick(Control<QPushButton>(SetupForm, "ReloadBtn"), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "TodayLab")->text(), "Today: 2 answered, 1 exact");

    SetupForm->ShowWindow();
    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("words.voc"));
    QTest::mouseClick(Control<QPushButton>(SetupForm, "CreateNewVocBtn"), Qt::LeftButton);
    EXPECT_TRUE(user.Done());
    StatisticsForm->CloseWindow();
    Control<QAction>(VocabularyForm, "StatisticsItem")->trigger();
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "TodayLab")->text(), "Today: 0 answered, 0 exact");
    EXPECT_EQ(WorkFile("words.voc.history"), AnswerHistory::HistoryBytes({}));
    const std::vector<Platform::TBackup> kept = Platform::BackupsOf(WorkPath("words.voc.history"));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(TempDir::Read(kept.front().Path), ours);
    EXPECT_EQ(WorkFile("other.voc.history"), otherHistory) << "the other history is untouched";
    SetupForm->CloseWindow();
    StatisticsForm->CloseWindow();
}

TEST_F(StatisticsWindow, IsOnTheTeacherPagesMenuAndShowsAnEmptyHistoryAsEmptyCharts) {
    WriteFiles({}, "English", "Spanish", 0);
    StartProgram();
    ShowVocabulary();
    QAction* item = Control<QAction>(VocabularyForm, "StatisticsItem");
    EXPECT_EQ(item->text(), "Statistics...");
    EXPECT_EQ(Control<QListWidget>(VocabularyForm, "WordsList")->contextMenuPolicy(),
              Qt::ActionsContextMenu);
    EXPECT_TRUE(Control<QListWidget>(VocabularyForm, "WordsList")->actions().contains(item));
    EXPECT_TRUE(Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")
                    ->widget(0)
                    ->actions()
                    .contains(item));
    item->trigger();
    ASSERT_TRUE(StatisticsForm->isVisible());
    for (const TDailyChart* chart : {Control<TDailyChart>(StatisticsForm, "Days30Chart"),
                                     Control<TDailyChart>(StatisticsForm, "Days365Chart")})
        for (const Statistics::TDay& day : chart->Days()) EXPECT_EQ(day.Answered, 0);
    EXPECT_EQ(Sum(Control<TScoreChart>(StatisticsForm, "ScoreChart")), 0);
    EXPECT_EQ(Control<QTreeWidget>(StatisticsForm, "LangTable")->topLevelItemCount(), 0);
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "TodayLab")->text(), "Today: 0 answered, 0 exact");
    EXPECT_EQ(Control<QLabel>(StatisticsForm, "HistoryLab")->text(),
              "Answers are kept in \"words.voc.history\".");
    EXPECT_FALSE(TempDir::Exists(WorkPath("words.voc.history"))) << "looking writes nothing";
    StatisticsForm->grab();  // drawn without a word or an answer
    PressKey(Control<QTreeWidget>(StatisticsForm, "LangTable"), Qt::Key_Escape);
    EXPECT_FALSE(StatisticsForm->isVisible());
}

}  // namespace
