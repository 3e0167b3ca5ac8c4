// What the "Statistics" window counts: the words by language and score, the Teacher's round,
// and the answers of each day.
#include "teacher/Statistics.h"

#include <gtest/gtest.h>

#include "engine/VocEngine.h"
#include "teacher/Teacher.h"

namespace {

using VocEngine::Vocabulary;

// These tests fill the global vocabulary table and the Teacher's asked list by hand, then check
// the figures that the statistics functions derive from them. SummariseWords reads both globals
// afresh at each call, so a test can change them between two calls and compare. Because that state
// outlives a test, the fixture clears the vocabulary and the Teacher before and after each one.
// DailyCounts takes its answers and its day as arguments, so its test needs no fixture and no
// clock.
class WordStatistics : public ::testing::Test {
  protected:
    void SetUp() override {
        VocEngine::ClearVocabulary();
        Teacher::ClearTeacher();
    }
    void TearDown() override {
        VocEngine::ClearVocabulary();
        Teacher::ClearTeacher();
    }
    // The table size before the push gives both the text and the id, so the word at index i is
    // "w<i>" with id i + 1 and no two words collide. WordCount and TableReplaced come after the
    // push, so the engine's count and whatever it derives from the table match the new contents.
    static void Put(std::uint8_t lang, std::uint8_t score) {
        VocEngine::TVocWord word;
        word.Word = "w" + std::to_string(Vocabulary.size());
        word.Id = static_cast<std::int32_t>(Vocabulary.size()) + 1;
        word.Lang = lang;
        word.Score = score;
        Vocabulary.push_back(word);
        VocEngine::WordCount = static_cast<std::int32_t>(Vocabulary.size());
        VocEngine::TableReplaced();
    }
};

TEST_F(WordStatistics, CountEveryWordOnceByLanguageAndScoreWithTheHiddenApart) {
    // The scores sit on the edges of the bars: 9 and 10, 49 and 50, 99 and 100, and 254 as the
    // last visible score before the hidden 255. The last pair has 255 as its language, which must
    // not be taken for a hidden word.
    const std::pair<std::uint8_t, std::uint8_t> words[] = {
        {'E', 0},  {'E', 0},  {'E', 4},   {'E', 5},   {'E', 9},   {'G', 10},  {'G', 49},
        {'G', 50}, {'G', 99}, {'G', 100}, {'G', 254}, {'G', 255}, {'E', 255}, {255, 1},
    };
    for (const auto& [lang, score] : words) Put(lang, score);
    const Statistics::TWordSummary summary = Statistics::SummariseWords();
    EXPECT_EQ(summary.Words, 14);
    EXPECT_EQ(summary.Hidden, 2);

    std::vector<std::tuple<int, int, std::int64_t>> bins;
    std::int64_t binned = 0;
    for (const Statistics::TScoreBin& bin : summary.ScoreBins) {
        bins.emplace_back(bin.From, bin.To, bin.Words);
        binned += bin.Words;
    }
    // Scores 2 and 3 have no word, yet their bars are expected with a count of 0. The bars hold 12
    // words, and the 2 hidden ones make up the 14.
    EXPECT_EQ(bins, (std::vector<std::tuple<int, int, std::int64_t>>{{0, 0, 2},
                                                                     {1, 1, 1},
                                                                     {2, 2, 0},
                                                                     {3, 3, 0},
                                                                     {4, 4, 1},
                                                                     {5, 9, 2},
                                                                     {10, 19, 1},
                                                                     {20, 49, 1},
                                                                     {50, 99, 2},
                                                                     {100, 254, 2}}));
    EXPECT_EQ(binned + summary.Hidden, summary.Words) << "every word in one bar";

    std::vector<std::tuple<int, std::int64_t, std::int64_t>> langs;
    for (const Statistics::TLanguageCount& lang : summary.Languages)
        langs.emplace_back(lang.Lang, lang.Words, lang.Hidden);
    EXPECT_EQ(langs, (std::vector<std::tuple<int, std::int64_t, std::int64_t>>{
                         {'E', 6, 1}, {'G', 7, 1}, {255, 1, 0}}));
}

TEST_F(WordStatistics, TheRoundCountsTheWordsAskedAndTheVisibleOnesLeft) {
    for (std::uint8_t score : {0, 0, 0, 255, 3}) Put('E', score);
    EXPECT_EQ(Statistics::SummariseWords().Left, 4);
    // Asked: word 0 twice, word 3 (hidden since), a selection that chose none, and an index a
    // larger table had.
    Teacher::AskedList = {0, Teacher::NoWord, 3, 0, 17, -1};
    const Statistics::TWordSummary summary = Statistics::SummariseWords();
    // Word 0 counts once though listed twice, and word 3 counts though it is hidden, which makes
    // 2. Left are the visible words not yet asked, at indices 1, 2 and 4.
    EXPECT_EQ(summary.Asked, 2);
    EXPECT_EQ(summary.Left, 3);
    Teacher::ResetTeacher();
    EXPECT_EQ(Statistics::SummariseWords().Asked, 0);
}

TEST(DailyAnswers, CountEachDayOfTheWindowAndNothingOutsideIt) {
    const std::int32_t today = 46371;
    const AnswerHistory::TAnswers answers = {
        {today - 30, 1, 100, true},  // a day before the 30
        {today - 29, 1, 100, true}, {today - 29, 2, 10, false}, {today, 3, 100, true},
        {today, 4, 0, false},       {today, 5, 50, false},      {today + 1, 6, 100, true},
    };
    // A window of 30 days includes today, so it starts at today - 29 and the answer of today - 30
    // falls just outside.
    const std::vector<Statistics::TDay> days = Statistics::DailyCounts(answers, today, 30);
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.front().Day, today - 29);
    EXPECT_EQ(days.back().Day, today);
    EXPECT_EQ(days.front().Answered, 2);
    EXPECT_EQ(days.front().Exact, 1);
    EXPECT_EQ(days.back().Answered, 3);
    EXPECT_EQ(days.back().Exact, 1);
    std::int64_t all = 0;
    for (const Statistics::TDay& day : days) all += day.Answered;
    EXPECT_EQ(all, 5) << "the day before the window and the one after today left out";

    EXPECT_EQ(Statistics::DailyCounts(answers, today, 365).front().Day, today - 364);
    // Days without answers still get an entry, so back() is valid even for an empty history.
    EXPECT_EQ(Statistics::DailyCounts({}, today, 30).back().Answered, 0);
}

}  // namespace
