// The word entry expression on whatever the learner types. A parse either gives equivalents
// and says nothing, or says what is wrong (one of three messages, then the verdict) and gives
// none. Every equivalent's text is there and trimmed; texts, pronunciations and notes hold
// text characters only, and a note never a "}".
#include "FuzzSupport.h"
#include "vocabulary/ExpressionParser.h"

namespace {

const std::string kNotValid = "Input data aren't valid! CHECK your expression!";
const std::string kReasons[] = {
    "Word string null, enter equivalent please..",
    "Unsatisfacted end of \"Pronunciation\" record!, use:']',')'",
    "Unsatisfacted end of \"Note\" record!, use:'}','/'",
};

bool Trimmed(std::string_view text) {
    return text.empty() || (static_cast<unsigned char>(text.front()) > 0x20 &&
                            static_cast<unsigned char>(text.back()) > 0x20);
}

bool OfTextCharacters(std::string_view text) {
    for (unsigned char c : text)
        if (!ExpressionParser::IsTextCharacter(c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& boxes = Fuzz::Boxes().boxes;
    const std::string expression(reinterpret_cast<const char*>(data), size);
    const VocEngine::TVocabulary list = ExpressionParser::ParseExpression(expression, 'E');

    if (list.empty()) {
        if (expression.empty()) {
            FUZZ_REQUIRE(boxes.empty());
        } else {
            FUZZ_REQUIRE(boxes.size() == 2 && boxes[1] == kNotValid);
            FUZZ_REQUIRE(boxes[0] == kReasons[0] || boxes[0] == kReasons[1] ||
                         boxes[0] == kReasons[2]);
        }
        return 0;
    }
    FUZZ_REQUIRE(boxes.empty());
    for (const VocEngine::TVocWord& w : list) {
        FUZZ_REQUIRE(!w.Word.empty() && Trimmed(w.Word) && OfTextCharacters(w.Word));
        FUZZ_REQUIRE(Trimmed(w.Pron) && OfTextCharacters(w.Pron));
        FUZZ_REQUIRE(w.Notes.size() <= 1);
        for (const std::string_view note : w.Notes)
            FUZZ_REQUIRE(Trimmed(note) && OfTextCharacters(note) &&
                         note.find('}') == std::string_view::npos);
        FUZZ_REQUIRE(w.Lang == 'E' && w.Score == 0 && w.Id == 0 && w.Equls.empty());
    }
    return 0;
}
