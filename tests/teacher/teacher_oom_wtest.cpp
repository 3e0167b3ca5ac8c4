// The Teacher page with a vocabulary too large for the Teacher's counts: the question that
// cannot be asked says "Out of memory", and the learner goes on once memory returns.
#include "engine/EngineTestUtil.h"
#include "platform/FailingAllocation.h"
#include "platform/Random.h"
#include "teacher/Teacher.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;

class TeacherPageOutOfMemory : public VocabularyFixture {};

// The learner's file: a good header, then only record marks, each an empty word.
constexpr std::int32_t EmptyWords = 300000;

// A draw order whose first question is near the table's start (its count is small) and whose
// second is near its end (its count needs a mebibyte).
unsigned SmallThenLargeSeed() {
    for (unsigned seed = 1;; ++seed) {
        Platform::SeedRandom(seed);
        const std::int32_t first = Platform::RandomIndex(EmptyWords);
        for (int i = 1; i < Teacher::CandidateDraws; ++i) Platform::RandomIndex(EmptyWords);
        if (first < 1000 && Platform::RandomIndex(EmptyWords) > EmptyWords / 10 * 9) return seed;
    }
}

TEST_F(TeacherPageOutOfMemory, TheNextQuestionThatCannotBeCountedIsAbandonedAndAskedLater) {
    if (!EngineTest::AddressSpaceLimit::Usable())
        GTEST_SKIP() << "address space reserved by the sanitizer";
    WriteFiles({}, "English", "German", 0);
    PutWorkFile("words.voc", "Vocabulary v0.1" + std::string(EmptyWords, '\x01'));
    StartProgram();
    ASSERT_EQ(VocEngine::WordCount, EmptyWords);
    Platform::SeedRandom(SmallThenLargeSeed());
    ShowVocabulary();
    ASSERT_EQ(Teacher::AskedList.size(), 1u);
    const std::int32_t first = Teacher::CurrentWord;
    ASSERT_LT(first, 1000);
    TypeAnswer("x");

    // The empty word has no equivalent; the next question then finds no memory for its count.
    user.ExpectInformation("No equivalent assigned to this word: x")
        .ExpectInformation("Out of memory");
    {
        EngineTest::AddressSpaceLimit limit(std::size_t{256} << 10);
        FailingAllocation::BigBlocksTaken taken(std::size_t{256} << 10);
        QTest::mouseClick(Control<QPushButton>(VocabularyForm, "NextWordBtn"), Qt::LeftButton);
    }
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(Teacher::AskedList, std::vector<std::int32_t>{first}) << "no question was added";
    EXPECT_EQ(Teacher::CurrentWord, first);
    EXPECT_TRUE(Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled());
    EXPECT_TRUE(VocabularyForm->isVisible());

    // Memory is back: the same click asks the next question.
    user.ExpectInformation("No equivalent assigned to this word: x");
    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "NextWordBtn"), Qt::LeftButton);
    EXPECT_TRUE(user.Done());
    ASSERT_EQ(Teacher::AskedList.size(), 2u);
    EXPECT_GT(Teacher::CurrentWord, EmptyWords / 10 * 9);
    EXPECT_TRUE(Teacher::AskingWord());
    EXPECT_EQ(VocEngine::WordCount, EmptyWords);
}

}  // namespace
