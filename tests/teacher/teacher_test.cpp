// The Teacher as the quiz meets it: which word is asked, how an answer is graded, the scores.
#include "teacher/Teacher.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/VocEngine.h"
#include "platform/CodePage.h"
#include "platform/Random.h"
#include "platform/TextEncoding.h"

namespace {

using namespace VocEngine;

class TeacherTest : public ::testing::Test {
  protected:
    TeacherTest() {
        ClearVocabulary();
        Teacher::ClearTeacher();
        Platform::SeedRandom(1234u);
    }
    ~TeacherTest() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
    }

    // Adds a word with the given score; returns its index.
    static std::int32_t Add(const std::string& text, std::uint8_t score = 0,
                            std::uint8_t lang = 'E') {
        std::int32_t id = 0;
        const std::int32_t index = AddWord(text, lang, "", {}, id, {});
        Vocabulary[static_cast<size_t>(index)].Score = score;
        return index;
    }
    // Links `word` to its equivalents, each with its note.
    static void Link(std::int32_t word, const std::vector<std::int32_t>& equivalents,
                     const std::vector<std::string>& notes = {}) {
        TEquls ids;
        for (std::int32_t e : equivalents) ids.push_back(Vocabulary[static_cast<size_t>(e)].Id);
        TNotes n = notes;
        n.resize(ids.size());
        AddEquls(word, ids, n);
    }
    // The learner's answer as the Next command takes it: checked, then recorded.
    static Teacher::TCheck Answer(const std::string& text) {
        const Teacher::TCheck check = Teacher::CheckAnswer(text);
        Teacher::RecordAnswer(check);
        return check;
    }
    // Selections until one chooses `word` (the word to ask in a test).
    static Teacher::TSelection AskUntil(std::int32_t word) {
        for (int i = 0; i < 1000; ++i) {
            Teacher::TSelection s = Teacher::SelectNextWord();
            if (s.Chosen && Teacher::CurrentWord == word) return s;
        }
        ADD_FAILURE() << "word " << word << " was never chosen";
        return {};
    }
};

TEST(MatchRatio, CountsEqualBytesAtEqualPositionsRoundingHalfToEven) {
    struct Case {
        const char* answer;
        const char* expected;
        int ratio;
    };
    const Case cases[] = {
        {"dot", "dog", 67},            // 2 of 3
        {"dot", "hound", 20},          // only the o lines up
        {"House", "house", 80},        // case matters
        {"dogs", "dog", 100},          // the answer's extra characters are ignored
        {"d", "dog", 33},              // positions past the answer's end are misses
        {"aXXXXXXX", "abcdefgh", 12},  // 1 of 8 = 12.5 -> 12
        {"abcXXXXX", "abcdefgh", 38},  // 3 of 8 = 37.5 -> 38
        {"xxxxx", "abcde", 0},
        {"abc", "", 0},
        {"\350aj", "\350aj", 100},  // bytes of the code page (octal) compare as they are
        {"\310aj", "\350aj", 67},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Teacher::MatchRatio(c.answer, c.expected), c.ratio)
            << c.answer << " against " << c.expected;
    // Long texts: 999 of 1000 matching gives 100 (99.9 rounds up), 5 of 1000 gives 0 (0.5 -> 0).
    std::string expected(1000, 'a');
    std::string answer = expected;
    answer[0] = 'b';
    EXPECT_EQ(Teacher::MatchRatio(answer, expected), 100);
    EXPECT_EQ(Teacher::MatchRatio(std::string(5, 'a'), expected), 0);
    EXPECT_EQ(Teacher::MatchRatio(std::string(15, 'a'), expected), 2);  // 1.5 -> 2
}

// In a vocabulary for any script a place is a character: a code point with its combining
// marks, however many bytes UTF-8 gives it. For every text the code page can hold too, the
// ratio is the classic one.
TEST(MatchRatio, InAnyScriptCountsCharactersAndAgreesWithTheCodePage) {
    using Platform::TextEncoding;
    struct Case {
        const char* answer;
        const char* expected;
        int ratio;
    };
    const Case cases[] = {
        {"\u0434\u043e\u043c", "\u0434\u044b\u043c", 67},  // Cyrillic: 2 of 3 letters, not bytes
        {"\u732b", "\u72ac", 0},                           // one CJK character each
        {"e\u0301te", "e\u0300te", 67},  // e + acute is not e + grave; the marks ride along
        {"ete", "e\u0301te", 67},        // a bare e is not e with its accent
        {"\U0001F600x", "\U0001F600y", 50},
        {"\xff\xfe", "\xff\xfe", 100},  // no valid UTF-8: a character per byte
    };
    Platform::SetVocabularyEncoding(TextEncoding::Utf8);
    for (const Case& c : cases)
        EXPECT_EQ(Teacher::MatchRatio(c.answer, c.expected), c.ratio)
            << c.answer << " against " << c.expected;

    std::mt19937 random(20261216);
    for (int n = 0; n < 500; ++n) {
        std::string classic[2];
        for (std::string& text : classic)
            while (text.size() < random() % 12) {
                const auto byte = static_cast<unsigned char>(0x20 + random() % 0xE0);
                unsigned char back = 0;
                if (CodePage::Encode(CodePage::ToUnicode(byte), back) && back == byte)
                    text += static_cast<char>(byte);  // a character of the code page
            }
        std::string unicode[2];
        for (int i = 0; i < 2; ++i)
            unicode[i] = Platform::Encode(Platform::Decode(classic[i], TextEncoding::CodePage),
                                          TextEncoding::Utf8);
        Platform::SetVocabularyEncoding(TextEncoding::CodePage);
        const int expected = Teacher::MatchRatio(classic[0], classic[1]);
        Platform::SetVocabularyEncoding(TextEncoding::Utf8);
        EXPECT_EQ(Teacher::MatchRatio(unicode[0], unicode[1]), expected)
            << unicode[0] << " against " << unicode[1];
    }
    Platform::SetVocabularyEncoding(TextEncoding::CodePage);
}

TEST_F(TeacherTest, EmptyTableChoosesNothingAndSaysNothing) {
    for (int i = 0; i < 3; ++i) {
        const Teacher::TSelection s = Teacher::SelectNextWord();
        EXPECT_FALSE(s.Chosen);
        EXPECT_FALSE(s.EndReached);
    }
    EXPECT_EQ(Teacher::AskedList, std::vector<std::int32_t>(3, Teacher::NoWord));
    EXPECT_EQ(Teacher::CurrentWord, Teacher::NoWord);
}

TEST_F(TeacherTest, OneVisibleWordIsAskedThenTheAskingEnds) {
    // The one word there is, linked to itself so that it can be answered.
    const std::int32_t only = Add("Haus", 0, 'G');
    Link(only, {only});

    const Teacher::TSelection first = Teacher::SelectNextWord();
    ASSERT_TRUE(first.Chosen);
    EXPECT_EQ(first.AskedWordText, "Haus");
    EXPECT_FALSE(first.EndReached);
    EXPECT_EQ(Teacher::CurrentWord, only);

    const Teacher::TCheck check = Answer("Haus");
    ASSERT_TRUE(check.Checked);
    EXPECT_TRUE(check.Exact);
    EXPECT_TRUE(Teacher::FillEqulsList().empty());

    const Teacher::TSelection second = Teacher::SelectNextWord();
    EXPECT_TRUE(second.EndReached) << "the end message, and the Next button disabled";
    EXPECT_FALSE(second.Chosen);
    EXPECT_EQ(Teacher::CurrentWord, Teacher::Ended);
    EXPECT_EQ(std::string(Teacher::EndMessage),
              "All words had been asked!, maybe; It's depends on n-Treshold...");
    EXPECT_EQ(Teacher::AskedList, (std::vector<std::int32_t>{only, Teacher::NoWord}));

    // A check after the end reads and changes no word.
    const Teacher::TCheck after = Answer("Haus");
    EXPECT_FALSE(after.Checked);
    EXPECT_EQ(after.Message, "No equivalent assigned to this word: Haus");
    EXPECT_EQ(Vocabulary[0].Score, 1);
}

TEST_F(TeacherTest, MoreThanFortyWordsAllAskedNeverEnd) {
    for (int i = 0; i < 41; ++i) Link(Add("w" + std::to_string(i)), {0});
    std::set<std::int32_t> asked;
    std::string lastShown;
    for (int i = 0; i < 3000; ++i) {
        const Teacher::TSelection s = Teacher::SelectNextWord();
        ASSERT_FALSE(s.EndReached) << "selection " << i;
        if (s.Chosen) {
            EXPECT_TRUE(asked.insert(Teacher::CurrentWord).second) << "asked twice before a reset";
            lastShown = s.AskedWordText;
        }
    }
    EXPECT_EQ(asked.size(), 41u);
    // Everything asked: the selection chooses nothing, the display keeps the last word, and the
    // answer is refused with the answer itself in the message.
    const Teacher::TSelection s = Teacher::SelectNextWord();
    EXPECT_FALSE(s.Chosen);
    EXPECT_EQ(Teacher::CurrentWord, Teacher::NoWord);
    const Teacher::TCheck check = Answer("w3");
    EXPECT_FALSE(check.Checked);
    EXPECT_EQ(check.Message, "No equivalent assigned to this word: w3");
    for (const TVocWord& w : Vocabulary) EXPECT_EQ(w.Score, 0);
}

TEST_F(TeacherTest, AllHiddenNeverChooses) {
    for (int i = 0; i < 5; ++i) Add("h" + std::to_string(i), HiddenScore);
    for (int i = 0; i < 200; ++i) {
        const Teacher::TSelection s = Teacher::SelectNextWord();
        ASSERT_FALSE(s.Chosen);
        ASSERT_FALSE(s.EndReached);
    }
}

TEST_F(TeacherTest, AWrongAnswerGivesTheAverageRatioAndKeepsTheScore) {
    struct Case {
        std::vector<std::string> expected;
        const char* answer;
        const char* result;
    };
    const Case cases[] = {
        {{"dog", "hound"}, "dot", "Some errors, average ratio of succes: 43%"},
        {{"house"}, "House", "Some errors, average ratio of succes: 80%"},
        {{"dog"}, "dogs", "Some errors, average ratio of succes: 100%"},
    };
    for (const Case& c : cases) {
        ClearVocabulary();
        Teacher::ClearTeacher();
        const std::int32_t word = Add("asked", 7);
        std::vector<std::int32_t> equivalents;
        for (const std::string& e : c.expected) equivalents.push_back(Add(e, HiddenScore));
        Link(word, equivalents);
        AskUntil(word);

        const Teacher::TCheck check = Answer(c.answer);
        ASSERT_TRUE(check.Checked) << c.answer;
        EXPECT_FALSE(check.Exact) << c.answer;
        EXPECT_EQ(check.Result, c.result);
        EXPECT_EQ(Vocabulary[static_cast<size_t>(word)].Score, 7);
        EXPECT_FALSE(Teacher::ScoreChanged);
        EXPECT_TRUE(Teacher::ExpectedAnswers.empty()) << "emptied by every check";
    }
}

TEST_F(TeacherTest, AnExactAnswerForTheSecondOfThreeRaisesTheScore) {
    const std::int32_t house = Add("house", 1);
    const std::int32_t casa = Add("casa", HiddenScore, 'S');
    const std::int32_t maison = Add("maison", HiddenScore, 'F');
    const std::int32_t haus = Add("Haus", HiddenScore, 'G');
    Link(house, {casa, maison, haus}, {"f.", "", "n."});
    const Teacher::TSelection s = AskUntil(house);
    EXPECT_EQ(s.AskedWordText, "house");
    EXPECT_EQ(Teacher::ExpectedAnswers, (std::vector<std::string>{"casa", "maison", "Haus"}));

    const Teacher::TCheck check = Answer("maison");
    ASSERT_TRUE(check.Checked);
    EXPECT_TRUE(check.Exact);
    EXPECT_EQ(check.Result, "It's OK My Baby!");
    EXPECT_EQ(check.AskedWordText, "house");
    EXPECT_EQ(check.EqulsLines, (std::vector<std::string>{"casa (f.)", "maison ()", "Haus (n.)"}));
    EXPECT_EQ(Vocabulary[static_cast<size_t>(house)].Score, 2);
    EXPECT_TRUE(Teacher::ScoreChanged);
    EXPECT_EQ(Teacher::AnswerLogLine(check), "house [2]  = casa, maison, Haus");
    // The Next command's own FillEqulsList finds nothing left and only empties the list.
    EXPECT_TRUE(Teacher::FillEqulsList().empty());
}

TEST_F(TeacherTest, AnExactAnswerAt254HidesTheWordForGood) {
    const std::int32_t word = Add("last", 254);
    Link(word, {Add("letzte", HiddenScore)});
    AskUntil(word);
    const Teacher::TCheck check = Answer("letzte");
    EXPECT_TRUE(check.Exact);
    EXPECT_EQ(Vocabulary[static_cast<size_t>(word)].Score, 255);
    EXPECT_EQ(Teacher::AnswerLogLine(check), "last [255]  = letzte");
    Teacher::ResetTeacher();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
}

TEST_F(TeacherTest, HidingTheAskedWordLeavesScoreChangedAlone) {
    const std::int32_t word = Add("cat", 3);
    Link(word, {Add("Katze", HiddenScore)});
    AskUntil(word);
    const Teacher::TCheck check = Answer("Katz");
    ASSERT_TRUE(check.Checked);
    Teacher::HideAskedWord();  // "&OK" with "Don't ask me again (HIDE)" ticked
    EXPECT_EQ(Vocabulary[static_cast<size_t>(word)].Score, 255);
    EXPECT_EQ(Teacher::AnswerLogLine(check), "cat [255]  = Katze");
    EXPECT_FALSE(Teacher::ScoreChanged);
}

TEST_F(TeacherTest, AWordWithoutEquivalentsIsRefusedWithTheAnswer) {
    const std::int32_t word = Add("lonely");
    AskUntil(word);
    const Teacher::TCheck check = Answer("einsam");
    EXPECT_FALSE(check.Checked);
    EXPECT_EQ(check.Message, "No equivalent assigned to this word: einsam");
    EXPECT_EQ(Vocabulary[static_cast<size_t>(word)].Score, 0);
}

TEST_F(TeacherTest, AnIdNoWordCarriesIsNoAnswerAndNotesStayWithTheirTexts) {
    const std::int32_t word = Add("tree", 0);
    const std::int32_t baum = Add("Baum", HiddenScore, 'G');
    Vocabulary[static_cast<size_t>(word)].Equls = {999, Vocabulary[static_cast<size_t>(baum)].Id};
    Vocabulary[static_cast<size_t>(word)].Notes = {"gone", "m."};
    AskUntil(word);
    EXPECT_EQ(Teacher::ExpectedAnswers, std::vector<std::string>{"Baum"});
    const Teacher::TCheck check = Answer("Baum");
    EXPECT_TRUE(check.Exact);
    EXPECT_EQ(check.EqulsLines, std::vector<std::string>{"Baum (m.)"});
}

TEST_F(TeacherTest, NotesShorterThanEqulsShowEmptyNotes) {
    const std::int32_t word = Add("sun", 0);
    Link(word, {Add("Sonne", HiddenScore), Add("sol", HiddenScore)});
    Vocabulary[static_cast<size_t>(word)].Notes = {"f."};
    AskUntil(word);
    const Teacher::TCheck check = Answer("x");
    EXPECT_EQ(check.EqulsLines, (std::vector<std::string>{"Sonne (f.)", "sol ()"}));
}

TEST_F(TeacherTest, AnotherTableLoadedMeanwhileIsNeitherReadNorChanged) {
    const std::int32_t word = Add("moon", 0);
    Link(word, {Add("Mond", HiddenScore)});
    AskUntil(word);
    // Another vocabulary file: the same index now holds another word, under the same id.
    ClearVocabulary();
    Add("other", 4);
    Add("Mond", 4);
    const Teacher::TCheck check = Answer("Mond");
    EXPECT_FALSE(check.Checked);
    EXPECT_EQ(check.Message, "No equivalent assigned to this word: Mond");
    EXPECT_EQ(Vocabulary[0].Score, 4);
    Teacher::HideAskedWord();
    EXPECT_EQ(Vocabulary[0].Score, 4);
    // The Next command's FillEqulsList still empties the answers of the old word.
    EXPECT_EQ(Teacher::FillEqulsList(), std::vector<std::string>{"Mond ()"});
    EXPECT_TRUE(Teacher::ExpectedAnswers.empty());
}

TEST_F(TeacherTest, AskedWordsComeBackOnlyAfterAReset) {
    for (int i = 0; i < 3; ++i) Add("w" + std::to_string(i));
    std::set<std::int32_t> asked;
    for (int i = 0; i < 50 && asked.size() < 3; ++i)
        if (Teacher::SelectNextWord().Chosen) asked.insert(Teacher::CurrentWord);
    ASSERT_EQ(asked.size(), 3u);
    bool ended = false;
    for (int i = 0; i < 20 && !ended; ++i) {
        const Teacher::TSelection s = Teacher::SelectNextWord();
        EXPECT_FALSE(s.Chosen);
        ended = s.EndReached;
    }
    EXPECT_TRUE(ended) << "3 words, 40 misses: the end message";

    Teacher::ResetTeacher();
    EXPECT_TRUE(Teacher::AskedList.empty());
    const Teacher::TSelection s = Teacher::SelectNextWord();
    EXPECT_TRUE(s.Chosen);
    EXPECT_FALSE(s.EndReached);
}

TEST_F(TeacherTest, ALowerScoreIsAskedFirst) {
    // Half the words at score 0, half at 9, interleaved; the first question after each reset
    // is a score-0 word unless all 20 draws missed them (1 in a million), and the score-0
    // words are all reached over many runs (the draws are uniform).
    for (int i = 0; i < 100; ++i) Add("w" + std::to_string(i), i % 2 == 0 ? 0 : 9);
    std::set<std::int32_t> first;
    int lowFirst = 0;
    const int runs = 2000;
    for (int run = 0; run < runs; ++run) {
        Teacher::ResetTeacher();
        ASSERT_TRUE(Teacher::SelectNextWord().Chosen);
        if (Vocabulary[static_cast<size_t>(Teacher::CurrentWord)].Score == 0) ++lowFirst;
        first.insert(Teacher::CurrentWord);
    }
    EXPECT_GE(lowFirst, runs - 1);
    EXPECT_EQ(first.size(), 50u) << "every score-0 word is sometimes first";

    // Ten questions in a row without reset: the score-0 words come before the others while
    // enough of them are left to be drawn.
    Teacher::ResetTeacher();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Teacher::SelectNextWord().Chosen);
        EXPECT_EQ(Vocabulary[static_cast<size_t>(Teacher::CurrentWord)].Score, 0);
    }
}

TEST_F(TeacherTest, OnlyTheEntriesOfAskedListCountAsAsked) {
    const std::int32_t word = Add("only");
    ASSERT_TRUE(Teacher::SelectNextWord().Chosen);
    EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
    // Entries taken off the list, or a list replaced, make their words fresh again.
    Teacher::AskedList.resize(1);
    Teacher::AskedList.pop_back();
    EXPECT_TRUE(Teacher::SelectNextWord().Chosen);
    Teacher::AskedList = {Teacher::NoWord, Teacher::NoWord};
    EXPECT_TRUE(Teacher::SelectNextWord().Chosen);
    Teacher::AskedList = {Teacher::NoWord, word};
    EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
    // A word entered more often than a small count holds stays asked until its last entry goes.
    Teacher::AskedList.assign(300, word);
    EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
    Teacher::AskedList.resize(1);
    EXPECT_FALSE(Teacher::SelectNextWord().Chosen);
    Teacher::AskedList.clear();
    EXPECT_TRUE(Teacher::SelectNextWord().Chosen);
}

TEST_F(TeacherTest, ResetForgetsTheAskedButKeepsTheWordOnDisplay) {
    const std::int32_t word = Add("rain", 0);
    Link(word, {Add("Regen", HiddenScore)});
    AskUntil(word);
    Teacher::ResetTeacher();
    EXPECT_TRUE(Teacher::AskedList.empty());
    EXPECT_EQ(Teacher::CurrentWord, word);
    EXPECT_TRUE(Answer("Regen").Exact) << "the word on display can be answered";
}

}  // namespace
