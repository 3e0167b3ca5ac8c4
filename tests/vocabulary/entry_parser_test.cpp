// The expression of the word entry dialog: what the learner writes and what becomes of it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/ScriptedUser.h"
#include "vocabulary/ExpressionParser.h"

using ExpressionParser::ParseExpression;
using VocEngine::TVocabulary;

namespace {

const std::string WordMissing = "Word string null, enter equivalent please..";
const std::string PronOpen = "Unsatisfacted end of \"Pronunciation\" record!, use:']',')'";
const std::string NoteOpen = "Unsatisfacted end of \"Note\" record!, use:'}','/'";
// Closes every failed parse, after one of the three messages above has named the fault.
const std::string NotValid = "Input data aren't valid! CHECK your expression!";

constexpr std::uint8_t German = 'G';

// Only what differs from case to case; language, id, score and links are the same for all and are
// checked in the test body.
struct Equivalent {
    std::string word;
    std::string pron;
    std::vector<std::string> notes;
};

// A case that fails to parse has no expected equivalents and two messages, the fault first. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Case {
    const char* name;
    std::string expression;
    std::vector<Equivalent> expected;
    std::vector<std::string> messages;
};

// GoogleTest finds this by argument lookup and prints the name for a failing case; without it the
// raw bytes of the struct would be shown.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Braces and the bar are text characters, so they act as marks only after a closed element: "Haus
// | Heim" is one word, but in "Haus [haus] {building} | Heim" the bracket has closed, so the brace
// opens a note and the bar starts a second equivalent. A separator at the very end is ignored,
// which is why "Haus;" gives one word while "Haus;;" fails on an empty one.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // The worked examples.
        {"PronunciationAndNoteThenSecond",
         "Haus [haus] /building/; Heim (haim)",
         {{"Haus", "haus", {"building"}}, {"Heim", "haim", {}}},
         {}},
        {"BraceNoteAndBarAfterIt",
         "Haus [haus] {building} | Heim",
         {{"Haus", "haus", {"building"}}, {"Heim", "", {}}},
         {}},
        {"ColonSkipsToNextSeparator",
         "Haus: a building; Heim",
         {{"Haus", "", {}}, {"Heim", "", {}}},
         {}},
        {"BracesRightAfterTextBelongToIt", "Haus {building}", {{"Haus {building}", "", {}}}, {}},
        {"BarRightAfterTextBelongsToIt", "Haus | Heim", {{"Haus | Heim", "", {}}}, {}},
        {"LastSeparatorIsNotLookedAt", "Haus;", {{"Haus", "", {}}}, {}},
        {"EmptyEquivalent", "Haus;;", {}, {WordMissing, NotValid}},
        {"PronunciationNotClosed", "Haus [haus; Heim", {}, {PronOpen, NotValid}},
        {"NoteNotClosed", "Haus /building", {}, {NoteOpen, NotValid}},
        {"EmptyExpression", "", {}, {}},
        // Further cases around the same rules.
        {"ParenthesesAndSlashesAsBracketsAndBraces",
         "Haus (haus) {building}; Heim [haim]",
         {{"Haus", "haus", {"building"}}, {"Heim", "haim", {}}},
         {}},
        {"SecondPronunciationIsAppended", "Haus [ha] (us)", {{"Haus", "haus", {}}}, {}},
        {"SecondNoteReplacesFirst", "Haus /old/ {new}", {{"Haus", "", {"new"}}}, {}},
        {"BlanksOnlyIsNoWord", "   ", {}, {WordMissing, NotValid}},
        {"OpenerRightAfterSeparatorFailsOnTheWordFirst",
         "Haus; [haus]",
         {},
         {WordMissing, NotValid}},
        {"PronunciationAtEndNotClosed", "Haus [haus", {}, {PronOpen, NotValid}},
        {"PronunciationEndedBySlash", "Haus [haus/x/", {}, {PronOpen, NotValid}},
        {"BraceNoteEndedBySlash", "Haus (haus) {building/", {{"Haus", "haus", {"building"}}}, {}},
        {"EmptyNoteIsKeptEmpty", "Haus //", {{"Haus", "", {""}}}, {}},
        {"DotAndBarSeparateAfterClosedElements",
         "Haus (haus). Heim (haim)| Bau",
         {{"Haus", "haus", {}}, {"Heim", "haim", {}}, {"Bau", "", {}}},
         {}},
        {"ControlCharacterEndsTheText",
         "Haus\tDach; Heim",
         {{"Haus", "", {}}, {"Heim", "", {}}},
         {}},
        {"LettersWithDiacritics",
         "d\371m [d\371m] /stavba/",
         {{"d\371m", "d\371m", {"stavba"}}},
         {}},
        {"JoinedLinesAreOneWord", "HausHeim", {{"HausHeim", "", {}}}, {}},
    };
    return cases;
}

class ParseExpressionCases : public ::testing::TestWithParam<Case> {};

TEST_P(ParseExpressionCases, GivesTheEquivalentsAndShowsTheMessages) {
    const Case& c = GetParam();
    ScriptedUser user;
    // The expected boxes are set up before the parse, since they are shown during it.
    for (const std::string& m : c.messages) user.ExpectInformation(m);

    const TVocabulary list = ParseExpression(c.expression, German);

    // Stops the test on a different count, as the loop indexes the expected list by the position
    // in the result.
    ASSERT_EQ(list.size(), c.expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE("equivalent " + std::to_string(i));
        EXPECT_EQ(list[i].Word, c.expected[i].word);
        EXPECT_EQ(list[i].Pron, c.expected[i].pron);
        EXPECT_EQ(list[i].Notes, c.expected[i].notes);
        EXPECT_EQ(list[i].Lang, German);
        // The parser yields loose entries without id or links; the ids come later, when the word
        // is added to the table.
        EXPECT_EQ(list[i].Id, 0);
        EXPECT_EQ(list[i].Score, 0);
        EXPECT_TRUE(list[i].Equls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ParseExpressionCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records every message instead of expecting a script: the expressions below are random.
class MessageLog final : public Platform::Dialogs {
  public:
    MessageLog() { Platform::SetDialogs(this); }
    // Leaves no handler installed, so a log must outlive the parse it listens to, and two logs
    // must not overlap.
    ~MessageLog() override { Platform::SetDialogs(nullptr); }
    void Information(const std::string& text) override { messages.push_back(text); }
    bool Question(const std::string&) override { return Unexpected(); }
    bool InputQuery(const std::string&, const std::string&, std::string&) override {
        return Unexpected();
    }
    void GeneralError(const std::string&) override { Unexpected(); }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override {
        return Unexpected();
    }
    std::vector<std::string> messages;

  private:
    static bool Unexpected() {
        ADD_FAILURE() << "the parser shows only information boxes";
        return false;
    }
};

// The casts matter where char is signed: a letter such as \351 would be negative and count as a
// blank. An empty text passes, as a pronunciation may be missing.
bool Trimmed(std::string_view s) {
    return s.empty() || (static_cast<unsigned char>(s.front()) > 0x20 &&
                         static_cast<unsigned char>(s.back()) > 0x20);
}

bool AllTextCharacters(std::string_view s) {
    for (unsigned char c : s)
        if (!ExpressionParser::IsTextCharacter(c)) return false;
    return true;
}

// Expressions made of the characters that matter to the scanner, with a few letters between.
std::string RandomExpression(std::mt19937& random) {
    // The blank is listed twice, so it is drawn twice as often as any other character, 2 times in
    // 18.
    static const std::string alphabet = "ab  ;.|()[]/{}:\t\351\n";
    // Length 0 is included on purpose: about one expression in 25 is empty, which exercises the
    // one case that gives neither equivalents nor messages.
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string e(length(random), ' ');
    for (char& c : e) c = alphabet[pick(random)];
    return e;
}

TEST(ParseExpressionProperties, EveryResultIsCleanOrAnErrorWithItsClosingMessage) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        const std::string e = RandomExpression(random);
        SCOPED_TRACE("expression \"" + e + "\"");
        MessageLog log;
        const TVocabulary list = ParseExpression(e, German);

        if (!log.messages.empty()) {
            // One message naming the fault, then the closing one, and nothing parsed.
            ASSERT_EQ(log.messages.size(), 2u);
            EXPECT_TRUE(log.messages[0] == WordMissing || log.messages[0] == PronOpen ||
                        log.messages[0] == NoteOpen);
            EXPECT_EQ(log.messages[1], NotValid);
            EXPECT_TRUE(list.empty());
            continue;
        }
        // Without a message only the empty expression gives no equivalent.
        ASSERT_EQ(list.empty(), e.empty());
        for (const auto& w : list) {
            EXPECT_FALSE(w.Word.empty());
            EXPECT_TRUE(Trimmed(w.Word) && Trimmed(w.Pron));
            EXPECT_TRUE(AllTextCharacters(w.Word) && AllTextCharacters(w.Pron));
            // The parser cuts a word out of the expression without altering it. The pronunciation
            // can't be held to this, because "[ha] (us)" is joined to "haus", which appears
            // nowhere in the input.
            EXPECT_NE(e.find(w.Word.view()), std::string::npos);
            // A second note replaces the first, so there is never more than one.
            ASSERT_LE(w.Notes.size(), 1u);
            for (const std::string_view note : w.Notes) {
                EXPECT_TRUE(Trimmed(note) && AllTextCharacters(note));
                // Needs its own check because a closing brace counts as a text character; a slash
                // is already ruled out by the line above.
                EXPECT_EQ(note.find('}'), std::string_view::npos);
            }
            // Ends at the first failing expression instead of repeating the failure over thousands
            // of rounds.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ParseExpressionProperties, TextCharactersAreExactlyTheListedOnes) {
    const std::string notText = "()./:;<=>?@[\\]";
    for (int c = 0; c < 256; ++c) {
        // Of the 256 codes, the 32 below the blank and the 14 listed are refused, which leaves
        // 210. The blank itself is a text character, although words and notes may not begin or end
        // with it.
        const bool expected = c >= 0x20 && notText.find(static_cast<char>(c)) == std::string::npos;
        EXPECT_EQ(ExpressionParser::IsTextCharacter(static_cast<unsigned char>(c)), expected)
            << "code " << c;
    }
}

}  // namespace
