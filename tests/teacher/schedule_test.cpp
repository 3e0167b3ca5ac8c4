// The schedule behind "Due words first", on a clock the test sets: which day an answer sends a
// word to, which words the Teacher asks first, and the side file it keeps beside the
// vocabulary, read with care.
#include "teacher/Schedule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/MemoryFit.h"
#include "teacher/SideFiles.h"
#include "teacher/Teacher.h"

namespace {

using namespace VocEngine;

const std::int32_t D = Platform::DayNumber(2026, 12, 15);

class ScheduleTest : public ::testing::Test {
  protected:
    ScheduleTest() {
        ClearVocabulary();
        Teacher::ClearTeacher();
        SideFiles::ForgetTold();
        VocSettings = {};
        VocSettings.SetVocFileName("words.voc");
        LearningOptions::Options = {};
        LearningOptions::Options.DueWordsFirst = true;
        Platform::SeedRandom(77u);
        SetDay(D);
        // Ten words, each linked to its answer "<word>!" (hidden, so never asked itself).
        for (int i = 0; i < 10; ++i) {
            const std::string text = "word" + std::to_string(i);
            std::int32_t id = 0, answerId = 0;
            const std::int32_t index = AddWord(text, 'E', "", {}, id, {});
            const std::int32_t answer = AddWord(text + "!", 'G', "", {}, answerId, {});
            Vocabulary[static_cast<std::size_t>(answer)].Score = HiddenScore;
            AddEquls(index, {answerId}, {""});
        }
    }
    ~ScheduleTest() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
        VocSettings = {};
        LearningOptions::Options = {};
        Platform::SetTodayForTests(std::nullopt);
    }

    static void SetDay(std::int32_t day) { Platform::SetTodayForTests(day); }
    static std::int32_t Index(const std::string& text) {
        std::int32_t id = 0;
        return FindWord(text, 'E', id);
    }
    // Selections from a fresh reset until `word` is asked, or none left: whether it was.
    static bool AskedBeforeAllOthers(const std::string& text, std::set<std::string>* before) {
        Teacher::ResetTeacher();
        for (int i = 0; i < 200; ++i) {
            const Teacher::TSelection s = Teacher::SelectNextWord();
            if (!s.Chosen) continue;
            if (s.AskedWordText == text) return true;
            if (before) before->insert(s.AskedWordText);
        }
        return false;
    }
    // Asks until `text` is the word being asked, then answers it.
    static Teacher::TCheck Answer(const std::string& text, const std::string& answer) {
        Teacher::ResetTeacher();
        int i = 0;
        do {
            Teacher::SelectNextWord();
        } while (++i < 1000 &&
                 !(Teacher::AskingWord() &&
                   Vocabulary[static_cast<std::size_t>(Teacher::CurrentWord)].Word == text));
        EXPECT_EQ(Vocabulary[static_cast<std::size_t>(Teacher::CurrentWord)].Word, text);
        Teacher::TCheck check = Teacher::CheckAnswer(answer);
        Teacher::RecordAnswer(check);
        Teacher::FillEqulsList();
        return check;
    }
    // The day a word is due, counted from D; -1000 for a word with no state.
    static std::int32_t DueOf(const std::string& text, double target = 0.9) {
        const Schedule::TEntry* entry =
            Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index(text))]);
        return entry ? Schedule::DueDayOf(*entry, target) - D : -1000;
    }
    static bool IsDue(const std::string& text) {
        const std::vector<std::int32_t> due = Schedule::PlanFor(Platform::Today()).Due;
        return std::find(due.begin(), due.end(), Index(text)) != due.end();
    }

    TempDir dir;
    ScriptedUser user;
};

TEST_F(ScheduleTest, EachAnswerMovesTheWordsStateAndItComesBackWhenRecallFallsBelowTheTarget) {
    struct TAnswer {
        int day;  // after D
        bool exact;
    };
    // Due days from FSRS-6's defaults at target 0.9 (and where given, 0.8): a first exact
    // answer has stability 2.31 days, a first wrong one 0.21.
    const struct {
        const char* what;
        std::vector<TAnswer> answers;
        int due;
        int dueAt80;
    } cases[] = {
        {"first answer exact", {{0, true}}, 3, 8},
        {"first answer wrong: tomorrow", {{0, false}}, 1, 1},
        {"wrong, then exact the same day: still tomorrow", {{0, false}, {0, true}}, 1, 1},
        {"exact again after three days: 14 days on", {{0, true}, {3, true}}, 17, 49},
        {"a lapse after 15 days: back in two", {{0, true}, {3, true}, {15, false}}, 17, 21},
        {"asked again the same day, exact", {{0, true}, {0, true}}, 3, 8},
    };
    // Off, so that the Teacher asks a word again the same day; the answers count all the same.
    LearningOptions::Options.DueWordsFirst = false;
    int word = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "word" + std::to_string(word++);
        EXPECT_EQ(DueOf(text), -1000) << "a word never answered has no state";
        for (const TAnswer& answer : c.answers) {
            SetDay(D + answer.day);
            Answer(text, answer.exact ? text + "!" : "nope");
        }
        EXPECT_EQ(DueOf(text), c.due);
        EXPECT_EQ(DueOf(text, 0.8), c.dueAt80);
        SetDay(D + c.due - 1);
        EXPECT_FALSE(IsDue(text));
        SetDay(D + c.due);
        EXPECT_TRUE(IsDue(text));
        // The learner's target is the one in use.
        LearningOptions::Options.RetentionTarget = 0.8;
        EXPECT_EQ(IsDue(text), c.dueAt80 == c.due);
        LearningOptions::Options.RetentionTarget = 0.9;
    }
    // A word never answered is asked as a new word, neither due nor resting.
    SetDay(D + 100);
    const Schedule::TPlan plan = Schedule::PlanFor(D + 100);
    EXPECT_EQ(std::count(plan.Resting.begin(), plan.Resting.end(), Index("word9")), 0);
    EXPECT_EQ(Teacher::DueWordCount(), 6u);
    // The most forgotten first: the lapsed word comes back with the lowest recall.
    const std::vector<std::int32_t> order = Schedule::DueInOrder(D + 100);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.front(), Index("word1"));
    EXPECT_EQ(order.back(), Index("word3"));
}

TEST_F(ScheduleTest, AHiddenWordIsNeverDueAndEveryAnswerIsSaved) {
    LearningOptions::Options.DueWordsFirst = false;  // recorded all the same
    Answer("word1", "word1!");
    Answer("word2", "nope");
    SetDay(D + 10);
    EXPECT_EQ(Teacher::DueWordCount(), 2u);
    EXPECT_EQ(Schedule::Forecast(D + 10, 30).at(0), 2);
    Vocabulary[static_cast<std::size_t>(Index("word2"))].Score = HiddenScore;
    EXPECT_EQ(Teacher::DueWordCount(), 1u);
    EXPECT_FALSE(IsDue("word2"));
    EXPECT_EQ(Schedule::Forecast(D + 10, 30).at(0), 1);
    EXPECT_EQ(Schedule::DueInOrder(D + 10), std::vector<std::int32_t>{Index("word1")});

    const std::string saved = TempDir::Read(dir.PathOf("words.voc.schedule"));
    const Schedule::TEntries expected = {
        {Vocabulary[static_cast<std::size_t>(Index("word1"))].Id, D, 2.3065f, 2.118104f,
         Schedule::CheckOf("word1")},
        {Vocabulary[static_cast<std::size_t>(Index("word2"))].Id, D, 0.212f, 6.4133f,
         Schedule::CheckOf("word2")},
    };
    const std::optional<Schedule::TSchedule> read = Schedule::Parse(saved);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->Entries.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read->Entries[i].Id, expected[i].Id);
        EXPECT_EQ(read->Entries[i].Last, expected[i].Last);
        EXPECT_FLOAT_EQ(read->Entries[i].Stability, expected[i].Stability);
        EXPECT_NEAR(read->Entries[i].Difficulty, expected[i].Difficulty, 1e-5);
        EXPECT_EQ(read->Entries[i].Check, expected[i].Check);
    }
    EXPECT_EQ(read->Model, Schedule::TModel());
    EXPECT_EQ(saved.substr(0, 17), std::string("TolvaneSchedule\x02\x00", 17));
    EXPECT_EQ(saved.size(), Schedule::HeaderSize + 2 * Schedule::RecordSize);
    EXPECT_TRUE(user.Log().empty());
}

// A check only judges; recording it writes the schedule and the answer history at once, and
// an answer taken back (the Study window's) leaves both files as they were before it.
TEST_F(ScheduleTest, ACheckChangesNothingAndItsRecordWritesBothSideFiles) {
    LearningOptions::Options.DueWordsFirst = false;
    const std::string schedule = dir.PathOf("words.voc.schedule");
    const std::string history = dir.PathOf("words.voc.history");
    const auto word = [](const char* text) -> TVocWord& {
        return Vocabulary[static_cast<std::size_t>(Index(text))];
    };
    const auto recordsIn = [](const std::string& path) {
        AnswerHistory::TAnswers answers;
        EXPECT_EQ(AnswerHistory::ParseHistory(TempDir::Read(path), answers),
                  AnswerHistory::TProblem::None);
        return answers;
    };
    Teacher::ResetTeacher();
    for (int i = 0; i < 200 && !(Teacher::AskingWord() && Teacher::CurrentWord == Index("word1"));
         ++i)
        Teacher::SelectNextWord();
    ASSERT_EQ(Teacher::CurrentWord, Index("word1"));

    const Teacher::TCheck check = Teacher::CheckAnswer("word1!");
    ASSERT_TRUE(check.Exact);
    EXPECT_FALSE(TempDir::Exists(schedule));
    EXPECT_FALSE(TempDir::Exists(history));
    EXPECT_EQ(word("word1").Score, 0);
    EXPECT_FALSE(Teacher::ScoreChanged);
    EXPECT_EQ(Teacher::ExpectedAnswers, std::vector<std::string>{"word1!"}) << "still expected";

    Teacher::RecordAnswer(check);
    EXPECT_EQ(recordsIn(history), (AnswerHistory::TAnswers{{D, word("word1").Id, 100, true}}));
    const std::optional<Schedule::TSchedule> read = Schedule::Parse(TempDir::Read(schedule));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->Entries.size(), 1u);
    EXPECT_EQ(read->Entries[0].Id, word("word1").Id);
    EXPECT_EQ(word("word1").Score, 1);
    EXPECT_TRUE(Teacher::ScoreChanged);
    EXPECT_TRUE(Teacher::ExpectedAnswers.empty());

    const std::string scheduleBefore = TempDir::Read(schedule);
    const std::string historyBefore = TempDir::Read(history);
    const struct {
        const char* label;
        Teacher::TAnswer answer;
        AnswerHistory::TAnswer kept;
        std::uint8_t score;
    } cases[] = {
        {"a flashcard graded hard",
         {Index("word2"), false, 0, Memory::TGrade::Hard, AnswerHistory::TMode::Flashcard, 2},
         {D, word("word2").Id, 0, false, AnswerHistory::TMode::Flashcard, 2},
         0},
        {"a right typed answer",
         {Index("word2"), true, 40, Memory::TGrade::Good, AnswerHistory::TMode::Typed, 3},
         {D, word("word2").Id, 100, true, AnswerHistory::TMode::Typed, 3},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Teacher::TRecorded recorded = Teacher::RecordAnswer(c.answer);
        EXPECT_EQ(recordsIn(history).back(), c.kept);
        EXPECT_EQ(recorded.History, c.kept);
        EXPECT_TRUE(Schedule::HeldFor(word("word2").Id).has_value());
        EXPECT_EQ(word("word2").Score, c.score);
        Teacher::TakeBackAnswer(recorded);
        EXPECT_EQ(TempDir::Read(history), historyBefore);
        EXPECT_EQ(TempDir::Read(schedule), scheduleBefore);
        EXPECT_EQ(word("word2").Score, 0);
    }
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(ScheduleTest, ALadderScheduleIsReadOnceAndTurnedIntoTheModelsState) {
    // The ladder had word1 due in 7 days at step 3, word2 due today at step 0, and a record
    // of a word since deleted. The history has word1's answers: exact on D-8 and D-7 (the same
    // day), wrong on D-4, exact on D-1.
    const std::int32_t id1 = Vocabulary[static_cast<std::size_t>(Index("word1"))].Id;
    const std::int32_t id2 = Vocabulary[static_cast<std::size_t>(Index("word2"))].Id;
    std::string ladder("TolvaneSchedule\x01", 16);
    const auto put = [&ladder](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) ladder += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto record = [&](std::int32_t id, std::int32_t due, int step, const char* text) {
        put(static_cast<std::uint32_t>(id), 4);
        put(static_cast<std::uint32_t>(due), 4);
        put(static_cast<std::uint32_t>(step), 1);
        put(Schedule::CheckOf(text), 4);
    };
    record(id1, D + 7, 3, "word1");
    record(id2, D, 0, "word2");
    record(999, D + 30, 5, "gone");
    TempDir::Write(dir.PathOf("words.voc.schedule"), ladder);
    AnswerHistory::ReplaceAnswers({{D - 8, id1, 100, true},
                                   {D - 8, id2 + 1000, 100, true},
                                   {D - 8, id1, 100, true},
                                   {D - 4, id1, 40, false},
                                   {D - 1, id1, 100, true}});
    Schedule::Follow();
    ASSERT_EQ(Schedule::Entries().size(), 3u);
    const Schedule::TEntry* first =
        Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word1"))]);
    const Schedule::TEntry* second =
        Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word2"))]);
    ASSERT_TRUE(first && second);
    // word1 replayed: exact, exact the same day, a lapse after 4 days, exact after 3.
    EXPECT_EQ(first->Last, D - 1);
    EXPECT_NEAR(first->Stability, 4.0015, 1e-3);
    EXPECT_NEAR(first->Difficulty, 7.3801, 1e-3);
    // word2 has no answers: due on the ladder's day, as before.
    EXPECT_EQ(DueOf("word2"), 0);
    EXPECT_EQ(Schedule::Entries()[2].Id, 999);
    EXPECT_EQ(Schedule::DueDayOf(Schedule::Entries()[2], 0.9), D + 30);
    EXPECT_EQ(DueOf("word1"), 4);
    EXPECT_EQ(Teacher::DueWordCount(), 1u);

    // Saved at once in the model's format: read once, never turned again.
    const std::string saved = TempDir::Read(dir.PathOf("words.voc.schedule"));
    EXPECT_EQ(saved[15], '\x02');
    EXPECT_EQ(Schedule::Parse(saved)->Entries, Schedule::Entries());
    EXPECT_TRUE(user.Log().empty());
    AnswerHistory::ClearAnswerHistory();
}

TEST_F(ScheduleTest, WhenNothingIsDueTheDrawIsTheLowScoreDrawOverTheWordsNotResting) {
    // No schedule: the same words in the same order as with the option off.
    const auto askedInTurn = [](bool dueFirst) {
        LearningOptions::Options.DueWordsFirst = dueFirst;
        Teacher::ResetTeacher();
        Platform::SeedRandom(5u);
        std::vector<std::int32_t> asked;
        for (int i = 0; i < 12; ++i) {
            Teacher::SelectNextWord();
            asked.push_back(Teacher::CurrentWord);
        }
        return asked;
    };
    EXPECT_EQ(askedInTurn(true), askedInTurn(false));

    // All ten answered: nothing is left to ask today, however often the asking is reset.
    LearningOptions::Options.DueWordsFirst = true;
    for (int i = 0; i < 10; ++i)
        Answer("word" + std::to_string(i), "word" + std::to_string(i) + "!");
    for (int round = 0; round < 20; ++round) {
        Teacher::ResetTeacher();
        EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
    }
}

TEST_F(ScheduleTest, ARecordGoesOnlyWithTheWordItWasMadeFor) {
    Answer("word4", "word4!");
    ASSERT_EQ(DueOf("word4"), 3);
    // The word's text changed (or another vocabulary under the same name): a new word.
    const std::int32_t index = Index("word4");
    Vocabulary[static_cast<std::size_t>(index)].Word = "changed";
    EXPECT_EQ(Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(index)]), nullptr);
    EXPECT_TRUE(AskedBeforeAllOthers("changed", nullptr));
    // Answered wrong a day later, it starts afresh: tomorrow, not a lapse of the old word.
    SetDay(D + 1);
    Answer("changed", "nope");
    EXPECT_EQ(DueOf("changed"), 2);
    EXPECT_FLOAT_EQ(Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(index)])->Stability,
                    0.212f);
    SetDay(D);
    Vocabulary[static_cast<std::size_t>(index)].Word = "word4";
    Schedule::RecordAnswer(index, Memory::TGrade::Good, D);  // back to the first text

    // Another vocabulary file: its own schedule, none yet.
    VocSettings.SetVocFileName("other.voc");
    Vocabulary[static_cast<std::size_t>(index)].Word = "word4";
    Schedule::Follow();
    EXPECT_TRUE(Schedule::Entries().empty());
    VocSettings.SetVocFileName("words.voc");
    Schedule::Follow();
    EXPECT_EQ(DueOf("word4"), 3);
}

// A full disk left an answer in memory only: another vocabulary chosen once there is room
// again does not lose it.
TEST_F(ScheduleTest, EntriesAFailedSaveLeftInMemoryReachTheirFileBeforeAnotherVocabulary) {
    Answer("word4", "word4!");
    user.ExpectInformationStarting("\"words.voc.schedule\" could not be saved. ");
    {
        EngineTest::FileSizeLimit full(1);
        Schedule::RecordAnswer(Index("word5"), Memory::TGrade::Good, D);
    }
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Schedule::HoldsUnsavedEntries());

    VocSettings.SetVocFileName("other.voc");
    Schedule::Follow();
    EXPECT_TRUE(Schedule::Entries().empty());
    EXPECT_FALSE(Schedule::HoldsUnsavedEntries());
    Schedule::ForgetSchedule();
    VocSettings.SetVocFileName("words.voc");
    Schedule::Follow();
    EXPECT_EQ(DueOf("word4"), 3);
    EXPECT_EQ(DueOf("word5"), 3) << "read from the file";
}

// Answers of 600 words over 200 days by a learner who forgets far faster than the defaults
// assume, each word asked when the defaults say it is due.
AnswerHistory::TAnswers ForgetfulLearnersAnswers(std::int32_t firstId) {
    Memory::TParameters truth = Memory::DefaultParameters;
    truth[2] = 0.8;
    truth[8] = 1.2;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> chance(0, 1);
    AnswerHistory::TAnswers answers;
    for (int word = 0; word < 600; ++word) {
        std::int32_t day = D - 200 + word / 5;
        Memory::TState lived = Memory::Start(truth, Memory::TGrade::Good);
        Memory::TState told = Memory::Start(Memory::DefaultParameters, Memory::TGrade::Good);
        answers.push_back({day, firstId + word, 100, true});
        for (;;) {
            const std::int32_t next =
                Memory::DueDay(Memory::DefaultParameters, told.Stability, day, 0.9);
            if (next >= D) break;
            const bool exact = chance(random) < Memory::Recall(truth, next - day, lived.Stability);
            const Memory::TGrade grade = Memory::GradeOf(exact);
            lived = Memory::Next(truth, lived, next - day, grade);
            told = Memory::Next(Memory::DefaultParameters, told, next - day, grade);
            day = next;
            answers.push_back(
                {day, firstId + word, static_cast<std::uint8_t>(exact ? 100 : 30), exact});
        }
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const auto& a, const auto& b) { return a.Day < b.Day; });
    return answers;
}

TEST_F(ScheduleTest, AFitRunsOffTheEventLoopAndIsKeptOnlyForItsVocabularyWhenItPredictsBetter) {
    const std::int32_t id = Vocabulary[static_cast<std::size_t>(Index("word1"))].Id;
    // Too few answers: no fit.
    AnswerHistory::ReplaceAnswers({{D - 3, id, 100, true}, {D - 1, id, 100, true}});
    Schedule::RecordAnswer(Index("word1"), Memory::TGrade::Good, D - 1);
    Schedule::FitWhenDue();
    EXPECT_FALSE(Schedule::Fitting());

    AnswerHistory::TAnswers answers = ForgetfulLearnersAnswers(id);  // word1 among them
    AnswerHistory::ReplaceAnswers(answers);
    const std::size_t scored = MemoryFit::ScoredReviews(MemoryFit::CardsOf(answers));
    ASSERT_GT(scored, MemoryFit::LeastReviews);
    const auto waitForFit = [] {
        for (int i = 0; i < 2000 && Schedule::Fitting(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(Schedule::Fitting());
    };
    // Another vocabulary chosen while the fit runs: it is not that vocabulary's.
    Schedule::FitWhenDue();
    EXPECT_TRUE(Schedule::Fitting()) << "the call returns at once";
    VocSettings.SetVocFileName("other.voc");
    Schedule::Follow();
    waitForFit();
    EXPECT_FALSE(Schedule::Model().Fitted);
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("other.voc.schedule")));

    VocSettings.SetVocFileName("words.voc");
    Schedule::Follow();
    const float before =
        Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word1"))])->Stability;
    int taken = 0;
    Schedule::OnFitTaken([&taken] { ++taken; });
    Schedule::FitWhenDue();
    waitForFit();
    Schedule::OnFitTaken({});
    EXPECT_EQ(taken, 1) << "the window is told, so that its count of due words follows";
    const Schedule::TModel& model = Schedule::Model();
    EXPECT_TRUE(model.Fitted);
    EXPECT_EQ(model.FittedOn, scored);
    EXPECT_NE(model.Parameters, Memory::DefaultParameters);
    // A forgetful learner: the first stability of an exact answer is found far below 2.3 days.
    EXPECT_LT(model.Parameters[2], 1.6);
    // word1's state replayed from its answers under the fitted parameters, and saved so.
    EXPECT_NE(Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word1"))])->Stability,
              before);
    const std::optional<Schedule::TSchedule> saved =
        Schedule::Parse(TempDir::Read(dir.PathOf("words.voc.schedule")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Model, model);
    EXPECT_EQ(saved->Entries, Schedule::Entries());

    // Not again until the history has grown by a quarter.
    Schedule::FitWhenDue();
    EXPECT_FALSE(Schedule::Fitting());
    AnswerHistory::ClearAnswerHistory();
}

TEST(ScheduleFile, TakesWhatTheProgramWritesAndRefusesTheRest) {
    Schedule::TSchedule schedule;
    schedule.Model.Fitted = true;
    schedule.Model.FittedOn = 812;
    schedule.Model.Parameters[20] = 0.3;
    schedule.Entries = {{-5, D, 0.5f, 1, 1}, {7, D + 40, 900, 10, 0xDEADBEEF}};
    const std::string good = Schedule::Bytes(schedule);
    const std::size_t h = Schedule::HeaderSize, r = Schedule::RecordSize;
    const auto changed = [&good](std::size_t at, std::string_view bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    Schedule::TSchedule swapped = schedule;
    std::swap(swapped.Entries[0], swapped.Entries[1]);
    Schedule::TSchedule twice = schedule;
    twice.Entries[1] = twice.Entries[0];
    const std::string nan("\x00\x00\xC0\x7F", 4), negative("\x00\x00\x80\xBF", 4);
    const struct {
        const char* label;
        std::string bytes;
        bool read;
    } cases[] = {
        {"as written", good, true},
        {"no words", good.substr(0, h), true},
        {"empty", "", false},
        {"another version", changed(15, "\x03"), false},
        {"cut short", good.substr(0, good.size() - 1), false},
        {"the header cut short", good.substr(0, h - 1), false},
        {"ids out of order", Schedule::Bytes(swapped), false},
        {"an id twice", Schedule::Bytes(twice), false},
        {"a day past the calendar", changed(h + 7, "\x7F"), false},
        {"a stability that is no number", changed(h + 8, nan), false},
        {"a negative stability", changed(h + r + 8, negative), false},
        {"a difficulty past 10", changed(h + 12, std::string("\x00\x00\x40\x41", 4)), false},
        {"a fitted flag of 2", changed(16, "\x02"), false},
        {"a parameter that is no number",
         changed(21 + 8 * 20, std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8)), false},
        {"a ladder file", std::string("TolvaneSchedule\x01", 16), true},
        // Due on the calendar's first day at the last step: answered on that day, no earlier.
        {"a ladder file due on day one",
         std::string("TolvaneSchedule\x01", 16) + std::string("\x07\x00\x00\x00", 4) +
             [] {
                 std::string day(4, '\0');
                 const auto first = static_cast<std::uint32_t>(Platform::DayNumber(1, 1, 1));
                 for (int i = 0; i < 4; ++i) day[i] = static_cast<char>((first >> (8 * i)) & 0xFF);
                 return day;
             }() +
             std::string("\x0C\x00\x00\x00\x00", 5),
         true},
        {"a vocabulary file", "Vocabulary v0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<Schedule::TSchedule> read = Schedule::Parse(c.bytes);
        EXPECT_EQ(read.has_value(), c.read);
        if (read && c.bytes == good) {
            EXPECT_EQ(*read, schedule);
        }
        // Whatever is read is written back as a file that reads again as the same.
        if (read) {
            EXPECT_EQ(Schedule::Parse(Schedule::Bytes(*read)), read);
        }
    }
}

TEST_F(ScheduleTest, ABadFileIsKeptAsideSaidOnceAndNeverStopsTheAsking) {
    const std::string bad = "TolvaneSchedule\x02" + std::string(5, '\xFF');
    TempDir::Write(dir.PathOf("words.voc.schedule"), bad);
    user.ExpectKeptAside("words.voc.schedule");
    const Teacher::TSelection s = Teacher::SelectNextWord();
    EXPECT_TRUE(s.Chosen);
    EXPECT_NE(user.Log().at(0).find("starts the schedule of the words afresh."), std::string::npos);
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("words.voc.schedule")), bad);
    // Followed again (another selection, the vocabulary loaded again): not said again.
    Schedule::ForgetSchedule();
    Teacher::SelectNextWord();
    EXPECT_TRUE(user.Done());

    // The next answer writes a good file in its place; the copy stays the one copy.
    Teacher::RecordAnswer(Teacher::CheckAnswer("word!"));
    EXPECT_TRUE(Schedule::Parse(TempDir::Read(dir.PathOf("words.voc.schedule"))).has_value());
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("words.voc.schedule")), bad);
}

}  // namespace

// A schedule of thousands of words is written whole once a minute at most, not at every answer;
// what waits is saved at the window's closing, and what a crash kept from the file the answer
// history gives back at the next read.
TEST_F(ScheduleTest, ABigScheduleIsSavedOnceAMinuteAndLosesNoAnswerToACrash) {
    Schedule::TEntries big;
    for (std::int32_t id = 100000; id < 105000; ++id) big.push_back({id, D - 5, 3.0f, 5.0f, 7u});
    ASSERT_TRUE(Schedule::ReplaceEntries(big, Schedule::TModel()));
    Schedule::ForgetSchedule();
    const auto inFile = [this](const std::string& text) {
        const std::optional<Schedule::TSchedule> read =
            Schedule::Parse(TempDir::Read(dir.PathOf("words.voc.schedule")));
        const std::int32_t id = Vocabulary[static_cast<std::size_t>(Index(text))].Id;
        return read && std::any_of(read->Entries.begin(), read->Entries.end(),
                                   [id](const Schedule::TEntry& e) { return e.Id == id; });
    };
    Schedule::RecordAnswer(Index("word1"), Memory::TGrade::Good, D);
    EXPECT_TRUE(inFile("word1")) << "the first answer after the read is saved at once";
    Schedule::RecordAnswer(Index("word2"), Memory::TGrade::Again, D);
    EXPECT_FALSE(inFile("word2")) << "the next one waits for the minute";

    // The run ends before the minute: the history holds the answers, the file one of them.
    const std::int32_t id1 = Vocabulary[static_cast<std::size_t>(Index("word1"))].Id;
    const std::int32_t id2 = Vocabulary[static_cast<std::size_t>(Index("word2"))].Id;
    AnswerHistory::ReplaceAnswers({{D, id1, 100, true}, {D, id2, 30, false}});
    Schedule::ForgetSchedule();
    Schedule::Follow();
    const Schedule::TEntry* word2 =
        Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word2"))]);
    ASSERT_NE(word2, nullptr) << "taken in from the history";
    EXPECT_EQ(word2->Last, D);
    EXPECT_FLOAT_EQ(word2->Stability,
                    static_cast<float>(
                        Memory::Start(Memory::DefaultParameters, Memory::TGrade::Again).Stability));
    EXPECT_TRUE(Schedule::SaveIfPending());
    EXPECT_TRUE(inFile("word2"));
    EXPECT_EQ(Schedule::Entries().size(), big.size() + 2);
    AnswerHistory::ClearAnswerHistory();
}

// In a folder kept in sync, another device's answers move the words on as this device's own do:
// at the next look after the sync tool brought them, without a restart.
TEST_F(ScheduleTest, AnotherDevicesAnswersMoveTheirWordsOn) {
    std::filesystem::create_directory(dir.PathOf(".stfolder"));
    AnswerHistory::ClearAnswerHistory();
    const std::int32_t id = Vocabulary[static_cast<std::size_t>(Index("word2"))].Id;
    Schedule::RecordAnswer(Index("word2"), Memory::TGrade::Good, D - 5);
    AnswerHistory::Answers();  // the history in use, before the other device's arrives
    ASSERT_EQ(Schedule::HeldFor(id)->Last, D - 5);
    TempDir::Write(dir.PathOf("words.voc.history.BBBBBBB"),
                   AnswerHistory::HistoryBytes({{D - 1, id, 100, true}, {D - 9, id, 0, false}}));
    Schedule::Follow();
    const std::optional<Schedule::TEntry> entry = Schedule::HeldFor(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Last, D - 1) << "the later answer taken, the older one not replayed";
    const Memory::TState started =
        Memory::Start(Schedule::Model().Parameters, Memory::TGrade::Good);
    EXPECT_GT(entry->Stability, started.Stability) << "reviewed after four days, from its state";
    AnswerHistory::ClearAnswerHistory();
}
