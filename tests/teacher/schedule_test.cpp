// The schedule behind "Due words first", on a clock the test sets: which day an answer sends a
// word to, which words the Teacher asks first, and the side file it keeps beside the
// vocabulary, read with care.
#include "teacher/Schedule.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/LearningOptions.h"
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
        for (int i = 0;
             i < 1000 && !(Teacher::AskingWord() &&
                           Vocabulary[static_cast<std::size_t>(Teacher::CurrentWord)].Word == text);
             ++i)
            Teacher::SelectNextWord();
        EXPECT_EQ(Vocabulary[static_cast<std::size_t>(Teacher::CurrentWord)].Word, text);
        Teacher::TCheck check = Teacher::CheckAnswer(answer);
        Teacher::FillEqulsList();
        return check;
    }
    static std::int32_t DueOf(const std::string& text) {
        const Schedule::TEntry* entry =
            Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index(text))]);
        return entry ? entry->Due - D : -1000;
    }

    TempDir dir;
    ScriptedUser user;
};

TEST_F(ScheduleTest, AnExactAnswerRestsTheWordForItsIntervalAndAWrongOneBringsItBack) {
    Answer("word3", "word3!");
    EXPECT_EQ(DueOf("word3"), 1);
    // Not asked again today, however often the asked words are forgotten.
    for (int round = 0; round < 5; ++round)
        EXPECT_FALSE(AskedBeforeAllOthers("word3", nullptr)) << "round " << round;

    // Tomorrow it is due, and asked before any word that was never answered.
    SetDay(D + 1);
    EXPECT_EQ(Teacher::DueWordCount(), 1u);
    std::set<std::string> before;
    EXPECT_TRUE(AskedBeforeAllOthers("word3", &before));
    EXPECT_TRUE(before.empty()) << *before.begin();
    Teacher::CheckAnswer("word3!");
    Teacher::FillEqulsList();
    EXPECT_EQ(DueOf("word3"), 3) << "the second exact answer: three days after the first";
    EXPECT_EQ(Teacher::DueWordCount(), 0u);

    SetDay(D + 2);
    EXPECT_FALSE(AskedBeforeAllOthers("word3", nullptr));
    SetDay(D + 3);
    EXPECT_TRUE(AskedBeforeAllOthers("word3", nullptr));
    Teacher::CheckAnswer("wort3");
    Teacher::FillEqulsList();
    EXPECT_EQ(DueOf("word3"), 4) << "a wrong answer: tomorrow";
    EXPECT_EQ(Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(Index("word3"))])->Step, 0);

    // Answered on time, a word comes back 1, 3, 7, 15, 30 days after its first exact answer,
    // then at doubling distances.
    std::int32_t day = 0;
    const std::int32_t comesBack[] = {1, 3, 7, 15, 30, 60, 120, 240};
    for (std::uint8_t s = 1; s <= 8; ++s) {
        day += Schedule::IntervalOf(s);
        EXPECT_EQ(day, comesBack[s - 1]) << "step " << int(s);
    }
    EXPECT_EQ(Schedule::IntervalOf(Schedule::LastStep + 5),
              Schedule::IntervalOf(Schedule::LastStep));
}

TEST_F(ScheduleTest, AnEarlyExactAnswerDoesNotStretchTheStepsAndEveryAnswerIsSaved) {
    LearningOptions::Options.DueWordsFirst = false;  // recorded all the same
    Answer("word1", "word1!");
    Answer("word1", "word1!");  // asked again the same day, option off
    EXPECT_EQ(DueOf("word1"), 1);
    Answer("word2", "nope");
    EXPECT_EQ(DueOf("word2"), 1);

    const std::string saved = TempDir::Read(dir.PathOf("words.voc.schedule"));
    const Schedule::TEntries expected = {
        {Vocabulary[static_cast<std::size_t>(Index("word1"))].Id, D + 1, 1,
         Schedule::CheckOf("word1")},
        {Vocabulary[static_cast<std::size_t>(Index("word2"))].Id, D + 1, 0,
         Schedule::CheckOf("word2")},
    };
    EXPECT_EQ(saved, Schedule::Bytes(expected));
    EXPECT_EQ(saved.substr(0, 16), std::string("TolvaneSchedule\x01", 16));
    EXPECT_EQ(saved.size(), 16u + 2 * 13u);
    EXPECT_TRUE(user.Log().empty());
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
    ASSERT_EQ(DueOf("word4"), 1);
    // The word's text changed (or another vocabulary under the same name): a new word.
    const std::int32_t index = Index("word4");
    Vocabulary[static_cast<std::size_t>(index)].Word = "changed";
    EXPECT_EQ(Schedule::EntryOf(Vocabulary[static_cast<std::size_t>(index)]), nullptr);
    EXPECT_TRUE(AskedBeforeAllOthers("changed", nullptr));

    // Another vocabulary file: its own schedule, none yet.
    VocSettings.SetVocFileName("other.voc");
    Vocabulary[static_cast<std::size_t>(index)].Word = "word4";
    Schedule::Follow();
    EXPECT_TRUE(Schedule::Entries().empty());
    VocSettings.SetVocFileName("words.voc");
    Schedule::Follow();
    EXPECT_EQ(DueOf("word4"), 1);
}

// A full disk left an answer in memory only: another vocabulary chosen once there is room
// again does not lose it.
TEST_F(ScheduleTest, EntriesAFailedSaveLeftInMemoryReachTheirFileBeforeAnotherVocabulary) {
    Answer("word4", "word4!");
    user.ExpectInformationStarting("\"words.voc.schedule\" could not be saved. ");
    {
        EngineTest::FileSizeLimit full(1);
        Schedule::RecordAnswer(Index("word5"), true, D);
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
    EXPECT_EQ(DueOf("word4"), 1);
    EXPECT_EQ(DueOf("word5"), 1) << "read from the file";
}

TEST(ScheduleFile, TakesWhatTheProgramWritesAndRefusesTheRest) {
    const Schedule::TEntries entries = {{-5, D, 0, 1}, {7, D + 40, 3, 0xDEADBEEF}};
    const std::string good = Schedule::Bytes(entries);
    std::string unsorted = Schedule::Bytes({entries[1], entries[0]});
    std::string twice = Schedule::Bytes({entries[0], entries[0]});
    std::string badStep = good;
    badStep[16 + 13 + 8] = static_cast<char>(Schedule::LastStep + 1);
    std::string badDay = good;
    badDay[16 + 7] = '\x7F';  // some five million years on
    const struct {
        const char* label;
        std::string bytes;
        bool read;
    } cases[] = {
        {"as written", good, true},
        {"no words", good.substr(0, 16), true},
        {"empty", "", false},
        {"another version", "TolvaneSchedule\x02" + good.substr(16), false},
        {"cut short", good.substr(0, good.size() - 1), false},
        {"ids out of order", unsorted, false},
        {"an id twice", twice, false},
        {"a step past the last", badStep, false},
        {"a day past the calendar", badDay, false},
        {"a vocabulary file", "Vocabulary v0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<Schedule::TEntries> read = Schedule::Parse(c.bytes);
        EXPECT_EQ(read.has_value(), c.read);
        if (read && c.bytes == good) {
            EXPECT_EQ(*read, entries);
        }
    }
}

TEST_F(ScheduleTest, ABadFileIsKeptAsideSaidOnceAndNeverStopsTheAsking) {
    const std::string bad = "TolvaneSchedule\x01" + std::string(5, '\xFF');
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
    Teacher::CheckAnswer("word!");
    EXPECT_TRUE(Schedule::Parse(TempDir::Read(dir.PathOf("words.voc.schedule"))).has_value());
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("words.voc.schedule")), bad);
}

}  // namespace
