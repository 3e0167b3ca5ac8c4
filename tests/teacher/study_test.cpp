// The sessions of the Study window, on a clock and a random source the test sets: which word
// comes next, the options of a multiple choice, what an answer records, and taking it back.
#include "teacher/Study.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Memory.h"
#include "teacher/Schedule.h"
#include "teacher/SideFiles.h"

namespace {

using namespace VocEngine;
using Study::TDirection;
using Study::TGrade;

const std::int32_t D = Platform::DayNumber(2026, 12, 15);
constexpr std::uint8_t E = 'E', G = 'G', S = 'S';

class StudyTest : public ::testing::Test {
  protected:
    StudyTest() {
        ClearVocabulary();
        Teacher::ClearTeacher();
        AnswerHistory::ClearAnswerHistory();
        Study::ClearStudy();
        SideFiles::ForgetTold();
        VocSettings = {};
        VocSettings.SetVocFileName("words.voc");
        LearningOptions::Options = {};
        Platform::SeedRandom(5u);
        Platform::SetTodayForTests(D);
    }
    ~StudyTest() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
        AnswerHistory::ClearAnswerHistory();
        Study::ClearStudy();
        VocSettings = {};
        LearningOptions::Options = {};
        Platform::SetTodayForTests(std::nullopt);
    }

    // A word of `lang` at `score`, linked both ways to the words of `links`; gives its id.
    static std::int32_t Add(const std::string& text, std::uint8_t lang, std::uint8_t score = 0,
                            std::vector<std::int32_t> links = {}, const std::string& note = "") {
        std::int32_t id = 0;
        const std::int32_t index = AddWord(text, lang, "", {}, id, {});
        Vocabulary[static_cast<std::size_t>(index)].Score = score;
        for (const std::int32_t other : links) {
            AddEquls(index, {other}, {note});
            AddEquls(IndexOfId(other), {id}, {""});
        }
        return id;
    }
    // English words e0.. with German g0.., word i at score `scores[i]`.
    static void Pairs(const std::vector<std::uint8_t>& scores) {
        for (std::size_t i = 0; i < scores.size(); ++i) {
            const std::int32_t german = Add("g" + std::to_string(i), G, 0);
            Add("e" + std::to_string(i), E, scores[i], {german});
        }
    }
    static const TVocWord& WordOf(std::int32_t id) {
        return Vocabulary[static_cast<std::size_t>(IndexOfId(id))];
    }
    static const TVocWord& Word(const std::string& text, std::uint8_t lang) {
        std::int32_t id = 0;
        return Vocabulary[static_cast<std::size_t>(FindWord(text, lang, id))];
    }
    // The words asked, in order, each graded Good until none is left.
    static std::vector<std::string> AskAll() {
        std::vector<std::string> asked;
        while (const Study::TQuestion* question = Study::Current()) {
            asked.push_back(question->Word);
            Study::AnswerFlashcard(TGrade::Good);
        }
        return asked;
    }

    TempDir dir;
    ScriptedUser user;
};

TEST_F(StudyTest, DueWordsComeFirstThenNewWordsLowestScoreFirstUpToTheDaysLimit) {
    Pairs({4, 0, 9, 2, 7, 1});
    // By the memory model: e2 answered ten days ago and e4 yesterday, both of a stability of
    // half a day, are due, e2 the less likely recalled; e0, answered today at a stability of a
    // hundred days, rests. The others are new.
    const auto entry = [](const char* text, std::int32_t last, float stability) {
        return Schedule::TEntry{Word(text, E).Id, last, stability, 5.0f, Schedule::CheckOf(text)};
    };
    Schedule::ReplaceEntries(
        {entry("e0", D, 100.0f), entry("e2", D - 10, 0.5f), entry("e4", D - 1, 0.5f)});
    // e5 was begun today already: one of the day's three new words is spent.
    AnswerHistory::ReplaceAnswers({{D - 3, Word("e4", E).Id, 100, true}, {D, 999, 0, false}});
    Study::Begin(E, G, TDirection::FirstToSecond, 3);
    EXPECT_EQ(Study::Progress().Left, 4);
    EXPECT_EQ(Study::Progress().NewLeft, 2);
    EXPECT_EQ(AskAll(), (std::vector<std::string>{"e2", "e4", "e1", "e5"}));

    // A limit spent (or none) leaves the due words alone.
    Study::Begin(E, G, TDirection::FirstToSecond, 0);
    EXPECT_EQ(Study::Current(), nullptr) << "every word answered today is resting now";
}

TEST_F(StudyTest, DirectionsAskTheirLanguagesAndMixedAsksEachPairOnce) {
    const std::int32_t g0 = Add("g0", G), g1 = Add("g1", G), s0 = Add("s0", S);
    Add("e0", E, 0, {g0, s0});
    Add("e1", E, 0, {g1});
    Add("h", E, HiddenScore, {g1});  // hidden: never asked
    Add("alone", E);                 // no equivalent: nothing to ask
    const auto asked = [](TDirection direction) {
        Study::Begin(E, G, direction, 20);
        std::vector<std::string> words = AskAll();
        std::sort(words.begin(), words.end());
        return words;
    };
    EXPECT_EQ(asked(TDirection::FirstToSecond), (std::vector<std::string>{"e0", "e1"}));
    EXPECT_EQ(asked(TDirection::SecondToFirst), (std::vector<std::string>{"g0", "g1"}));
    Schedule::ForgetSchedule();
    std::remove("words.voc.schedule");
    EXPECT_EQ(asked(TDirection::Both), (std::vector<std::string>{"e0", "e1", "g0", "g1"}));
    // Mixed: one word of each pair, the way drawn at random; over a few sessions both ways come.
    std::set<std::string> seen;
    for (unsigned seed = 1; seed < 12; ++seed) {
        Schedule::ForgetSchedule();
        std::remove("words.voc.schedule");
        Platform::SeedRandom(seed);
        const std::vector<std::string> words = asked(TDirection::Mixed);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_NE(words[0].substr(1), "") << words[0];
        EXPECT_NE(words[0][1], words[1][1]) << "one word of each pair: " << words[0] << words[1];
        seen.insert(words.begin(), words.end());
    }
    EXPECT_EQ(seen.size(), 4u) << "each way is drawn in some session";

    // The answers of a question are its equivalents of the other language only, with the note.
    Schedule::ForgetSchedule();
    std::remove("words.voc.schedule");
    Study::Begin(E, G, TDirection::FirstToSecond, 20);
    while (Study::Current() && Study::Current()->Word != "e0") Study::AnswerFlashcard(TGrade::Good);
    ASSERT_NE(Study::Current(), nullptr);
    ASSERT_EQ(Study::Current()->Answers.size(), 1u);
    EXPECT_EQ(Study::Current()->Answers[0].Text, "g0");
}

TEST_F(StudyTest, ChoicesAreOfTheAnswersLanguageNearInLengthAndNotLinkedToTheWord) {
    const std::int32_t haus = Add("Haus", G);
    const std::int32_t heim = Add("Heim", G);
    Add("house", E, 0, {haus, heim}, "building");
    // Of lengths 4, 5, 4, 12, 13 and 4: the three nearest in length are taken.
    for (const char* other : {"Baum", "Katze", "Hund", "Schreibtisch", "Eichhoernchen"})
        Add(other, G);
    Add("Haus", S);               // another language
    Add("Brot", G, HiddenScore);  // hidden
    for (unsigned seed = 1; seed < 20; ++seed) {
        Platform::SeedRandom(seed);
        Study::Begin(E, G, TDirection::FirstToSecond, 20);
        const Study::TQuestion* question = Study::Current();
        ASSERT_NE(question, nullptr);
        ASSERT_EQ(question->Options.size(), Study::ChoiceCount);
        const std::set<std::string> options(question->Options.begin(), question->Options.end());
        EXPECT_EQ(options.size(), Study::ChoiceCount) << "no option twice";
        const std::string right =
            question->Options[static_cast<std::size_t>(question->RightOption)];
        EXPECT_TRUE(right == "Haus" || right == "Heim");
        for (const std::string& option : question->Options) {
            if (option == right) continue;
            EXPECT_TRUE(option == "Baum" || option == "Katze" || option == "Hund") << option;
        }
    }
    // The answer shows the note of the link.
    EXPECT_EQ(Study::Current()->Answers[0].Note, "building");
    EXPECT_TRUE(Study::AnswerChoice(Study::Current()->RightOption));
}

TEST_F(StudyTest, EachAnswerRecordsItsWayAndGradeRaisesTheScoreWhenRightAndAWrongWordComesBack) {
    Pairs({0, 0, 0, 0, 0, 0});
    Study::Begin(E, G, TDirection::FirstToSecond, 20);
    const auto current = [] { return Study::Current()->Id; };
    std::vector<AnswerHistory::TAnswer> expected;
    const auto expect = [&](std::int32_t id, std::uint8_t match, bool exact,
                            AnswerHistory::TMode mode, TGrade grade) {
        expected.push_back({D, id, match, exact, mode, static_cast<std::uint8_t>(grade)});
    };

    const std::int32_t easy = current();
    Study::AnswerFlashcard(TGrade::Easy);
    expect(easy, 100, true, AnswerHistory::TMode::Flashcard, TGrade::Easy);
    const std::int32_t hard = current();
    Study::AnswerFlashcard(TGrade::Hard);
    expect(hard, 0, false, AnswerHistory::TMode::Flashcard, TGrade::Hard);
    const std::int32_t wrong = current();
    const int wrongOption = Study::Current()->RightOption == 0 ? 1 : 0;
    EXPECT_FALSE(Study::AnswerChoice(wrongOption));
    expect(wrong, 0, false, AnswerHistory::TMode::Choice, TGrade::Again);
    // Typed: "G3" for "g3" is wrong while case counts: one place of two.
    const std::int32_t typed = current();
    const std::string german = Study::Current()->Answers[0].Text;
    std::string upper = german;
    upper[0] = 'G';
    Study::TTypedVerdict verdict = Study::AnswerTyped("  " + upper + " ");
    EXPECT_FALSE(verdict.Exact);
    EXPECT_EQ(verdict.Answer, upper) << "trimmed";
    EXPECT_EQ(verdict.Average, 50);
    ASSERT_TRUE(verdict.Closest.has_value());
    EXPECT_EQ(verdict.Closest->Differs, (std::vector<bool>{true, false}));
    expect(typed, 50, false, AnswerHistory::TMode::Typed, TGrade::Again);

    EXPECT_EQ(WordOf(easy).Score, 1) << "Easy raises the score";
    EXPECT_EQ(WordOf(hard).Score, 0) << "Hard does not";
    EXPECT_EQ(WordOf(wrong).Score, 0);
    EXPECT_TRUE(Study::ScoresChanged());
    EXPECT_TRUE(Teacher::ScoreChanged) << "the vocabulary window's save question follows";
    EXPECT_EQ(AnswerHistory::Answers(), expected);
    AnswerHistory::TAnswers read;
    ASSERT_EQ(AnswerHistory::ParseHistory(dir.Read(dir.PathOf("words.voc.history")), read),
              AnswerHistory::TProblem::None);
    EXPECT_EQ(read, expected) << "saved at once";
    // The schedule: Hard is remembered, Again is back tomorrow.
    // The memory model has each graded answer: Easy starts a word steadier than Hard, Hard than
    // Again.
    for (const std::int32_t id : {easy, hard, wrong, typed}) {
        ASSERT_NE(Schedule::EntryOf(WordOf(id)), nullptr);
        EXPECT_EQ(Schedule::EntryOf(WordOf(id))->Last, D);
    }
    EXPECT_GT(Schedule::EntryOf(WordOf(easy))->Stability,
              Schedule::EntryOf(WordOf(hard))->Stability);
    EXPECT_GT(Schedule::EntryOf(WordOf(hard))->Stability,
              Schedule::EntryOf(WordOf(wrong))->Stability);

    // The wrong choice comes back after the three words left then, the wrong typed word after it.
    std::vector<std::int32_t> order;
    while (Study::Current()) {
        order.push_back(current());
        Study::AnswerFlashcard(TGrade::Good);
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2], wrong);
    EXPECT_EQ(order[3], typed);
    EXPECT_EQ(Study::Progress().Answered, 8);
    EXPECT_EQ(Study::Progress().Left, 0);
}

TEST_F(StudyTest, TakingBackUndoesScoreScheduleAndRecordOneAnswerAtATime) {
    Pairs({3, 3, 3});
    // Three words answered long ago, all due.
    Schedule::TEntries before;
    for (const char* text : {"e0", "e1", "e2"})
        before.push_back({Word(text, E).Id, D - 30, 2.0f, 5.0f, Schedule::CheckOf(text)});
    std::sort(before.begin(), before.end(),
              [](const Schedule::TEntry& a, const Schedule::TEntry& b) { return a.Id < b.Id; });
    Schedule::ReplaceEntries(before);
    const std::string scheduleBytes = dir.Read(dir.PathOf("words.voc.schedule"));
    Study::Begin(E, G, TDirection::FirstToSecond, 20);
    const std::int32_t first = Study::Current()->Id;
    Study::AnswerFlashcard(TGrade::Good);
    const std::int32_t second = Study::Current()->Id;
    Study::AnswerFlashcard(TGrade::Again);
    EXPECT_EQ(Study::Progress().Left, 2);

    ASSERT_TRUE(Study::TakeBack());
    EXPECT_EQ(Study::Current()->Id, second) << "the word is asked again";
    EXPECT_EQ(Study::Progress().Left, 2) << "and no longer comes back twice";
    EXPECT_EQ(Study::Progress().Answered, 1);
    ASSERT_TRUE(Study::TakeBack());
    EXPECT_EQ(Study::Current()->Id, first);
    EXPECT_FALSE(Study::TakeBack()) << "nothing before the session";
    EXPECT_EQ(WordOf(first).Score, 3);
    EXPECT_FALSE(Study::ScoresChanged());
    EXPECT_TRUE(AnswerHistory::Answers().empty());
    EXPECT_EQ(dir.Read(dir.PathOf("words.voc.history")), AnswerHistory::HistoryBytes({}));
    EXPECT_EQ(Schedule::Entries(), before);
    EXPECT_EQ(dir.Read(dir.PathOf("words.voc.schedule")), scheduleBytes);

    // An answer saved and then taken back leaves the scores to save again.
    Study::AnswerFlashcard(TGrade::Good);
    Study::ScoresSaved();
    ASSERT_TRUE(Study::TakeBack());
    EXPECT_TRUE(Study::ScoresChanged());
    EXPECT_EQ(WordOf(first).Score, 3);
}

TEST(StudyNewWords, CountOnlyTheWordsWhoseFirstAnswerIsToday) {
    const AnswerHistory::TAnswers answers = {
        {D - 5, 1, 100, true}, {D, 1, 0, false},   // begun before
        {D, 2, 0, false},      {D, 2, 100, true},  // begun today, twice answered
        {D, 3, 100, true},     {D - 1, 4, 0, false},
        {D + 2, 5, 0, false},  {D, 5, 100, true}};  // on a day the clock was ahead
    EXPECT_EQ(Study::NewWordsBegunOn(answers, D), 2);
    EXPECT_EQ(Study::NewWordsBegunOn({}, D), 0);
}

}  // namespace

namespace {

// The memory model reads a Study answer's grade back from the history (a fit, a crash's catch
// up), and a typed answer's by its exactness, as the Teacher grades it.
TEST(StudyGrades, OfTheHistoryAreTheLearnersOwnOrThoseOfTypedAnswers) {
    using Memory::TGrade;
    const struct {
        bool exact;
        std::uint8_t recorded;
        TGrade grade;
    } cases[] = {{true, 0, TGrade::Good}, {false, 0, TGrade::Again}, {false, 2, TGrade::Hard},
                 {true, 4, TGrade::Easy}, {true, 3, TGrade::Good},   {false, 1, TGrade::Again}};
    for (const auto& c : cases)
        EXPECT_EQ(Memory::GradeOf(c.exact, c.recorded), c.grade) << c.exact << int(c.recorded);
}

}  // namespace
