/*
 * Looks for the first character that a kind of text cannot store and words the refusal for the
 * learner. For vocabulary text the answer depends on the encoding set at the moment of the call,
 * so the same text can pass for one vocabulary and be refused for another.
 */
#include "platform/TextGate.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/TextEncoding.h"

namespace Platform {

std::optional<char32_t> RefusedCharacter(const QString& text, TextKind kind) {
    // A vocabulary in UTF-8 holds every character but the file's marks.
    const bool anyScript =
        kind == TextKind::VocabularyText && VocabularyEncoding() == TextEncoding::Utf8;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            if (anyScript) {
                // Steps over the low half too, which the next round would otherwise meet alone and
                // refuse.
                ++i;
                continue;
            }
            return QChar::surrogateToUcs4(c, text.at(i + 1));  // the code page is all below U+FFFF
        }
        // Only unpaired halves get this far, and UTF-8 has no form for them either.
        if (c.isSurrogate()) return c.unicode();
        if (kind == TextKind::VocabularyText && c.unicode() <= 0x08) return c.unicode();
        if (!anyScript && !CodePage::CanEncode(c)) return c.unicode();
    }
    return std::nullopt;
}

std::string CodePointText(char32_t c) {
    // Room for "U+", eight hex digits and the closing zero; 0x41 becomes "U+0041".
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

std::string RefusalMessage(char32_t c) {
    return "Tolvane cannot store the character " + CodePointText(c) +
           " here, so nothing was entered.";
}

}  // namespace Platform
