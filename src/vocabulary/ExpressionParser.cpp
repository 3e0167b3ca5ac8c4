#include "vocabulary/ExpressionParser.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace ExpressionParser {
namespace {

const char* const WordMissing = "Word string null, enter equivalent please..";
const char* const PronunciationOpen = "Unsatisfacted end of \"Pronunciation\" record!, use:']',')'";
const char* const NoteOpen = "Unsatisfacted end of \"Note\" record!, use:'}','/'";
const char* const NotValid = "Input data aren't valid! CHECK your expression!";

// The scanner works on ";" followed by the expression, so that the first equivalent starts
// like every other one. Positions are 0-based here.
class Scanner {
  public:
    Scanner(const std::string& expression, std::uint8_t lang) : s_(";" + expression), lang_(lang) {}

    VocEngine::TVocabulary Parse() {
        // The expression's last character is never taken as a separator or an opener.
        const std::size_t n = s_.size() - 1;
        std::size_t p = 0;
        bool failed = false;
        for (; p < n && !failed; ++p) {
            switch (s_[p]) {
                case ';':
                case '.':
                case '|':
                    failed = !StartEquivalent(p);
                    break;
                case '(':
                case '[':
                    failed = !AddPronunciation(p);
                    break;
                case '/':
                case '{':
                    failed = !SetNote(p);
                    break;
                default:
                    break;
            }
        }
        if (failed) {
            Platform::ShowMessage(NotValid);
            return {};
        }
        return std::move(list_);
    }

  private:
    // End (exclusive) of the run of text characters starting at `from`.
    std::size_t RunEnd(std::size_t from, bool note) const {
        std::size_t end = from;
        while (end < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[end]);
            if (!IsTextCharacter(c) || (note && c == '}')) break;
            ++end;
        }
        return end;
    }

    // `p` is left on the run's last character, so the one that ended it is looked at next.
    bool StartEquivalent(std::size_t& p) {
        const std::size_t end = RunEnd(p + 1, false);
        VocEngine::TVocWord entry;
        entry.Word = Platform::Trim(s_.substr(p + 1, end - p - 1));
        entry.Lang = lang_;
        list_.push_back(std::move(entry));
        if (end > p + 1) p = end - 1;
        if (list_.back().Word.empty()) {
            Platform::ShowMessage(WordMissing);
            return false;
        }
        return true;
    }

    // `p` is left on the closing bracket; the next character looked at is the one after it.
    bool AddPronunciation(std::size_t& p) {
        const std::size_t end = RunEnd(p + 1, false);
        VocEngine::TWordText& pron = list_.back().Pron;
        pron = Platform::Trim(pron + s_.substr(p + 1, end - p - 1));
        p = end;
        if (end < s_.size() && (s_[end] == ')' || s_[end] == ']')) return true;
        Platform::ShowMessage(PronunciationOpen);
        return false;
    }

    bool SetNote(std::size_t& p) {
        const std::size_t end = RunEnd(p + 1, true);
        list_.back().Notes.assign(1, Platform::Trim(s_.substr(p + 1, end - p - 1)));
        p = end;
        if (end < s_.size() && (s_[end] == '/' || s_[end] == '}')) return true;
        Platform::ShowMessage(NoteOpen);
        return false;
    }

    const std::string s_;
    const std::uint8_t lang_;
    VocEngine::TVocabulary list_;
};

}  // namespace

bool IsTextCharacter(unsigned char c) {
    return (c >= 0x20 && c <= 0x27) || (c >= 0x2A && c <= 0x2D) || (c >= 0x30 && c <= 0x39) ||
           (c >= 0x41 && c <= 0x5A) || c >= 0x5E;
}

VocEngine::TVocabulary ParseExpression(const std::string& Expression, std::uint8_t Lang) {
    return Scanner(Expression, Lang).Parse();
}

}  // namespace ExpressionParser
