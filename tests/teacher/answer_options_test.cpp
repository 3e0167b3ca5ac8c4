// The learning options that change how an answer is graded: "Ignore case" and "Ignore accents"
// make such an answer exact; "Show the closest answer" marks exactly the places the match ratio
// counts as mismatches. With the options off the grading is as it always was.
#include <gtest/gtest.h>

#include <QString>

#include "engine/VocEngine.h"
#include "platform/Random.h"
#include "platform/TextEncoding.h"
#include "teacher/LearningOptions.h"
#include "teacher/Teacher.h"

namespace {

using namespace VocEngine;
using Platform::TextEncoding;

// Asks one word at a time from a small in-memory vocabulary and checks how a typed answer is
// graded. Each case goes through Ask, which resets the shared state, adds a question with its
// accepted answers and has the teacher select it. Only after that does a test switch options on,
// since Reset puts them back to their defaults. The vocabulary, the teacher's state and the
// options are global, so the destructor clears them for whichever test runs next.
class AnswerOptions : public ::testing::Test {
  protected:
    AnswerOptions() { Reset(TextEncoding::CodePage); }
    ~AnswerOptions() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
        LearningOptions::Options = {};
    }
    // The vocabulary is emptied before the encoding changes, so no word stored in the old encoding
    // is left when the new one takes effect.
    static void Reset(TextEncoding encoding) {
        ClearVocabulary();
        Teacher::ClearTeacher();
        Platform::SetVocabularyEncoding(encoding);
        LearningOptions::Options = {};
        VocSettings = {};  // no vocabulary file: no schedule written
    }
    // The word "?" with the given accepted answers (texts as UTF-8), asked.
    static void Ask(TextEncoding encoding, const std::vector<const char*>& answers) {
        Reset(encoding);
        std::int32_t id = 0;
        // AddWord returns the word's index in Vocabulary and leaves its id in `id`. The links
        // below go by id, while CurrentWord is compared by index. Being the first word added after
        // a reset, the question sits at index 0, where the tests read its score.
        const std::int32_t asked = AddWord("?", 'E', "", {}, id, {});
        TEquls ids;
        for (const char* text : answers) {
            const std::int32_t index = AddWord(In(encoding, text), 'G', "", {}, id, {});
            // Hidden words are not asked, which leaves the question as the one word the draw can
            // choose.
            Vocabulary[static_cast<std::size_t>(index)].Score = HiddenScore;
            ids.push_back(id);
        }
        AddEquls(asked, ids, TNotes(ids.size()));
        Platform::SeedRandom(1u);
        // ASSERT_TRUE returns from the function it stands in, so Ask has to return void.
        ASSERT_TRUE(Teacher::SelectNextWord().Chosen);
        ASSERT_EQ(Teacher::CurrentWord, asked);
    }
    // Stored words and typed answers must both pass through here: the same literal gives different
    // bytes in the two encodings.
    static std::string In(TextEncoding encoding, const char* utf8) {
        return Platform::Encode(QString::fromUtf8(utf8), encoding);
    }
};

TEST_F(AnswerOptions, CaseAndAccentsCountAsExactOnlyWhenTheLearnerSaysSo) {
    enum Folding { Off, Case, Accents, Both };
    const struct {
        const char* answer;
        const char* expected;
        Folding folding;
        // Set on rows that run under Utf8 alone, such as the Cyrillic, kana and emoji ones.
        bool anyScriptOnly;
        bool exact;
        // Percentage of places that match, compared position by position: "hOusa" for "house" with
        // case ignored matches 4 of 5, so 80. Rows marked exact never use it.
        int ratio;  // when not exact
    } cases[] = {
        {"House", "house", Off, false, false, 80},
        {"House", "house", Case, false, true, 0},
        {"House", "house", Accents, false, false, 80},
        {"hOusa", "house", Case, false, false, 80},
        {"cafe", "café", Off, false, false, 75},
        {"cafe", "café", Accents, false, true, 0},
        {"CAFE", "café", Case, false, false, 75},
        {"CAFE", "café", Accents, false, false, 0},
        {"CAFE", "café", Both, false, true, 0},
        {"ČAJ", "čaj", Case, false, true, 0},
        {"Lodz", "Łódź", Accents, false, true, 0},
        {"lodz", "Łódź", Accents, false, false, 75},
        {"lodz", "Łódź", Both, false, true, 0},
        {"cafe", "café", Off, true, false, 75},
        {"МОСКВА", "москва", Case, true, true, 0},
        {"МОСКВА", "москва", Off, true, false, 0},
        {"елка", "ёлка", Accents, true, true, 0},
        {"καφες", "καφές", Accents, true, true, 0},
        {"καφες", "καφές", Case, true, false, 80},
        {"ja", "じゃ", Both, true, false, 0},
        {"🐱 cat", "🐱 Cat", Case, true, true, 0},
        // A combining accent typed apart is the same letter as the composed one.
        {"cafe\u0301", "café", Off, true, false, 75},
        {"cafe\u0301", "café", Case, true, true, 0},
    };
    for (const auto& c : cases) {
        for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8}) {
            if (c.anyScriptOnly && encoding == TextEncoding::CodePage) continue;
            SCOPED_TRACE(std::string(c.answer) + " for " + c.expected + ", folding " +
                         std::to_string(c.folding) +
                         (encoding == TextEncoding::Utf8 ? ", any script" : ", code page"));
            Ask(encoding, {c.expected});
            // These must follow Ask, whose reset would wipe them. Both turns on the two flags
            // together.
            LearningOptions::Options.IgnoreCase = c.folding == Case || c.folding == Both;
            LearningOptions::Options.IgnoreAccents = c.folding == Accents || c.folding == Both;
            // Read before the answer is checked and recorded, so the comparisons below see the
            // change from this one answer: up by one when exact, none otherwise.
            const std::uint8_t scoreBefore = Vocabulary[0].Score;
            const Teacher::TCheck check = Teacher::CheckAnswer(In(encoding, c.answer));
            Teacher::RecordAnswer(check);
            ASSERT_TRUE(check.Checked);
            EXPECT_EQ(check.Exact, c.exact);
            if (c.exact) {
                EXPECT_EQ(check.Result, "It's OK My Baby!");
                EXPECT_EQ(Vocabulary[0].Score, scoreBefore + 1);
                EXPECT_TRUE(Teacher::ScoreChanged);
            } else {
                EXPECT_EQ(check.Result,
                          "Some errors, average ratio of succes: " + std::to_string(c.ratio) + "%");
                EXPECT_EQ(Vocabulary[0].Score, scoreBefore);
            }
            EXPECT_FALSE(check.Closest) << "only with \"Show the closest answer\"";
        }
    }
}

TEST_F(AnswerOptions, TheClosestAnswerMarksExactlyThePlacesTheRatioCounts) {
    const struct {
        TextEncoding encoding;
        // The accepted answer with the best ratio is the closest: "dot" matches 2 of 3 places of
        // "dog" but only 1 of 5 of "hound".
        std::vector<const char*> expected;
        const char* answer;
        bool ignoreCase;
        const char* closest;
        // A place the typed answer is too short to reach counts as differing. "Haus" against
        // "house" gives xx..x, the last x for the missing e, and .x..x once case is ignored.
        // Places are characters, not bytes, so the emoji takes one mark.
        const char* marks;  // one per place of the closest answer: x differs
    } cases[] = {
        {TextEncoding::CodePage, {"dog", "hound"}, "dot", false, "dog", "..x"},
        {TextEncoding::CodePage, {"dog", "hound"}, "hund", false, "hound", ".xxxx"},
        {TextEncoding::CodePage, {"house"}, "Haus", false, "house", "xx..x"},
        {TextEncoding::CodePage, {"house"}, "Haus", true, "house", ".x..x"},
        {TextEncoding::CodePage, {"dog", "cat"}, "cow", false, "dog", "x.x"},  // a tie: the first
        {TextEncoding::CodePage, {"Straße"}, "Strase", false, "Straße", "....x."},
        {TextEncoding::Utf8, {"čaj"}, "caj", false, "čaj", "x.."},
        {TextEncoding::Utf8, {"日本語"}, "日本", false, "日本語", "..x"},
        {TextEncoding::Utf8, {"🐱<b>"}, "🐱<i>", false, "🐱<b>", "..x."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " -> " + c.closest);
        Ask(c.encoding, c.expected);
        LearningOptions::Options.ShowClosestAnswer = true;
        LearningOptions::Options.IgnoreCase = c.ignoreCase;
        // Taken after the options are set, so that MatchRatio below folds letters just as
        // CheckAnswer does.
        const Teacher::TFolding folding = Teacher::FoldingOfOptions();
        const std::string answer = In(c.encoding, c.answer);
        const std::string closest = In(c.encoding, c.closest);
        const Teacher::TCheck check = Teacher::CheckAnswer(answer);
        // Stops the test here when there is no closest answer, because the loop below dereferences
        // it.
        ASSERT_TRUE(check.Closest);
        std::string joined, marks;
        for (std::size_t i = 0; i < check.Closest->Places.size(); ++i) {
            joined += check.Closest->Places[i];
            // at() throws if Differs is shorter than Places, so a missing mark cannot go
            // unnoticed.
            marks += check.Closest->Differs.at(i) ? 'x' : '.';
        }
        EXPECT_EQ(joined, closest);
        EXPECT_EQ(marks, c.marks);
        // The marks and the ratio agree: the places not marked, out of all.
        const auto same = static_cast<std::size_t>(std::count(marks.begin(), marks.end(), '.'));
        // Integer form of 100 * same / places, rounded to the nearest: for "dot" and "dog", (2 *
        // 200 + 3) / 6 gives 67. The length of the closest answer can stand for the whole because
        // no typed answer in the table is longer.
        const std::uint8_t expectedRatio = static_cast<std::uint8_t>(
            (same * 200 + marks.size()) / (2 * marks.size()));  // no halves in these cases
        EXPECT_EQ(Teacher::MatchRatio(answer, closest, folding), expectedRatio);
    }
    // An exact answer has none to show.
    Ask(TextEncoding::CodePage, {"dog"});
    LearningOptions::Options.ShowClosestAnswer = true;
    EXPECT_FALSE(Teacher::CheckAnswer("dog").Closest);
}

}  // namespace
