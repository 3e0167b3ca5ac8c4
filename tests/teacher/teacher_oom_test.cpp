// The Teacher when memory runs out: each allocation of each operation failing in turn, and the
// first question of a vocabulary so large that its counts cannot be had. The operation is
// abandoned with one "Out of memory" box, and nothing of the Teacher or the table changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "platform/FailingAllocation.h"
#include "platform/Guard.h"
#include "platform/Random.h"
#include "support/ScriptedUser.h"
#include "teacher/Teacher.h"

namespace {

using namespace VocEngine;

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += "[" + t + "]";
    return all;
}

// All the Teacher shows and keeps, and every score.
std::string DescribeState() {
    std::string d = "asked:";
    for (std::int32_t i : Teacher::AskedList) d += " " + std::to_string(i);
    d += " current:" + std::to_string(Teacher::CurrentWord) +
         " asking:" + std::to_string(Teacher::AskingWord()) +
         " expected:" + Joined(Teacher::ExpectedAnswers) +
         " changed:" + std::to_string(Teacher::ScoreChanged) + " scores:";
    for (const TVocWord& w : Vocabulary) d += " " + std::to_string(w.Score);
    return d;
}

// The questions that follow, from a fixed draw: words counted as asked that were not, or the
// other way round, change them.
std::string DescribeFollowingQuestions() {
    Platform::SeedRandom(4242u);
    std::string d;
    for (int i = 0; i < 60; ++i) {
        const Teacher::TSelection s = Teacher::SelectNextWord();
        d += s.Chosen ? s.AskedWordText + ";" : s.EndReached ? "END;" : "-;";
    }
    return d;
}

class TeacherOutOfMemory : public ::testing::Test {
  protected:
    ~TeacherOutOfMemory() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
    }

    // 40 words of texts too long to be kept inside a string object, each linked to two others
    // with notes, some scores up, one hidden; five questions asked, the last one waiting for
    // its answer.
    static void PrepareQuiz() {
        ClearVocabulary();
        Teacher::ClearTeacher();
        const int count = 40;
        for (int i = 0; i < count; ++i) {
            std::int32_t id = 0;
            AddWord("a rather long word number " + std::to_string(i), 'E', "", {}, id, {});
            Vocabulary.back().Score = static_cast<std::uint8_t>(i % 3);
        }
        Vocabulary[7].Score = HiddenScore;
        for (int i = 0; i < count; ++i)
            AddEquls(i, {Vocabulary[(i + 1) % count].Id, Vocabulary[(i + 9) % count].Id},
                     {"a note long enough to be on the heap " + std::to_string(i), ""});
        Platform::SeedRandom(77u);
        for (int i = 0; i < 5; ++i) Teacher::SelectNextWord();
        ASSERT_TRUE(Teacher::AskingWord());
        ASSERT_FALSE(Teacher::ExpectedAnswers.empty());
    }

    ScriptedUser user;
};

TEST_F(TeacherOutOfMemory, EachAllocationFailingAbandonsTheOperationAndChangesNothing) {
    if (!FailingAllocation::Usable()) GTEST_SKIP() << "operator new kept by the sanitizer";
    // Each operation stores its result (moved, which allocates nothing) and describes it
    // afterwards, so that only the operation's own allocations are made to fail.
    Teacher::TSelection selection;
    Teacher::TCheck check;
    std::vector<std::string> lines;
    std::string logLine;
    std::string answer;
    struct Case {
        const char* name;
        std::function<void()> prepare;  // after PrepareQuiz
        std::function<void()> run;
        std::function<std::string()> result;
    };
    const auto describeCheck = [&] {
        return std::to_string(check.Checked) + check.Message + Joined(check.EqulsLines) +
               check.AskedWordText + check.Result + std::to_string(check.Exact) +
               std::to_string(check.Average) + check.Joined;
    };
    const Case cases[] = {
        {"the next question", [] {}, [&] { selection = Teacher::SelectNextWord(); },
         [&] {
             return std::to_string(selection.Chosen) + selection.AskedWordText +
                    std::to_string(selection.EndReached);
         }},
        {"an exact answer", [&] { answer = Teacher::ExpectedAnswers.back(); },
         [&] {
             check = Teacher::CheckAnswer(answer);
             Teacher::RecordAnswer(check);
         },
         describeCheck},
        {"a wrong answer", [&] { answer = "a rather long word number 99"; },
         [&] {
             check = Teacher::CheckAnswer(answer);
             Teacher::RecordAnswer(check);
         },
         describeCheck},
        {"an answer with no word asked",
         [&] {
             Teacher::FillEqulsList();
             answer = "an answer long enough for the heap";
         },
         [&] { check = Teacher::CheckAnswer(answer); }, describeCheck},
        {"the equivalents list", [] {}, [&] { lines = Teacher::FillEqulsList(); },
         [&] { return Joined(lines); }},
        {"the answer log's line",
         [&] {
             check = Teacher::CheckAnswer("wrong");
             Teacher::RecordAnswer(check);
         },
         [&] { logLine = Teacher::AnswerLogLine(check); }, [&] { return logLine; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto prepare = [&] {
            PrepareQuiz();
            c.prepare();
            Platform::SeedRandom(99u);
        };
        // What the operation gives and leaves when memory suffices.
        prepare();
        c.run();
        const std::string result = c.result();
        const std::string state = DescribeState();
        const std::string following = DescribeFollowingQuestions();

        std::string before;
        const auto operation = Platform::Guarded([&] { c.run(); });
        const std::size_t failures = FailingAllocation::EachAllocationFailing(
            [&] {
                prepare();
                before = DescribeState();
                user.ExpectInformation("Out of memory");
            },
            operation,
            [&](std::size_t n) {
                SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
                EXPECT_TRUE(user.Done()) << "one box";
                EXPECT_EQ(DescribeState(), before);
                // Memory is back: the same operation gives what it gives.
                Platform::SeedRandom(99u);
                c.run();
                EXPECT_EQ(c.result(), result);
                EXPECT_EQ(DescribeState(), state);
                EXPECT_EQ(DescribeFollowingQuestions(), following);
            });
        EXPECT_GT(failures, 0u) << "the operation allocates";
        // The last run failed nothing and showed no box: the one expected for it is taken.
        EXPECT_FALSE(user.Done());
        Platform::ShowMessage("Out of memory");
    }
}

// The learner's case: a file of a good header and then only record marks, each an empty word;
// the table fits, the counts of the first question do not.
TEST_F(TeacherOutOfMemory, AVocabularyTooLargeForItsCountsStillAsksOnceMemoryReturns) {
    if (!EngineTest::AddressSpaceLimit::Usable())
        GTEST_SKIP() << "address space reserved by the sanitizer";
    const std::int32_t count = 300000;
    ASSERT_TRUE(ParseVocabulary("Vocabulary v0.1" + std::string(count, '\x01'), Vocabulary));
    WordCount = static_cast<std::int32_t>(Vocabulary.size());
    TableReplaced();
    ASSERT_EQ(WordCount, count);
    // A draw far into the table, so that its count needs a mebibyte.
    unsigned seed = 1;
    for (;; ++seed) {
        Platform::SeedRandom(seed);
        if (Platform::RandomIndex(count) > count / 10 * 9) break;
    }
    Platform::SeedRandom(seed);
    user.ExpectInformation("Out of memory");
    {
        EngineTest::AddressSpaceLimit limit(std::size_t{256} << 10);
        FailingAllocation::BigBlocksTaken taken(std::size_t{256} << 10);
        Platform::Guarded([] { Teacher::SelectNextWord(); })();
    }
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Teacher::AskedList.empty());
    EXPECT_EQ(Teacher::CurrentWord, Teacher::NoWord);
    EXPECT_EQ(WordCount, count);

    Platform::SeedRandom(seed);
    const Teacher::TSelection s = Teacher::SelectNextWord();
    EXPECT_TRUE(s.Chosen);
    EXPECT_GT(Teacher::CurrentWord, count / 10 * 9);
    EXPECT_EQ(Teacher::AskedList, std::vector<std::int32_t>{Teacher::CurrentWord});
    EXPECT_TRUE(Teacher::AskingWord());
}

}  // namespace
