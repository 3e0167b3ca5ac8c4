/*
 * Converts texts between bytes and QString and splits byte strings into the characters a learner
 * counts. One setting shared by the whole program says how the open vocabulary's bytes are read.
 * InMessage and NameInMessage build code-page messages in which text the code page would lose is
 * quoted as UTF-8, and MessageText turns such a message back into what is shown. Characters and
 * CharacterAt walk UTF-8 through the same decoder and the same test for marks, so both end a
 * character at the same byte.
 */
#include "platform/TextEncoding.h"

#include "platform/CodePage.h"

namespace Platform {

namespace {

TextEncoding vocabularyEncoding = TextEncoding::CodePage;

// The code point at `p` and its length in bytes; a byte that starts no valid sequence is a
// character of its own (length 1, code point U+FFFD).
std::size_t NextCodePoint(std::string_view text, std::size_t p, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(p);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                         : lead >= 0xE0                 ? 3
                         : lead >= 0xC2 && lead < 0xE0  ? 2
                                                        : 0;
    if (length == 1) {
        c = lead;
        return 1;
    }
    // Set before the checks, so an early return below leaves U+FFFD with length 1 and the caller's
    // loop still moves on.
    c = 0xFFFD;
    if (length == 0 || p + length > text.size()) return 1;
    // Keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask 0x1F, which
    // gives 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(p + k) & 0xC0) != 0x80) return 1;
        value = (value << 6) | (byte(p + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no characters.
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Least is indexed by the length: E0 80 AF gives 0x2F, which is below 0x800 and so counts as a
    // single byte.
    if (value < Least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 1;
    c = value;
    return length;
}

// U+FFFD is no mark, so a byte that failed to decode starts a character of its own instead of
// joining the one before.
bool IsMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

}  // namespace

TextEncoding VocabularyEncoding() { return vocabularyEncoding; }

void SetVocabularyEncoding(TextEncoding encoding) { vocabularyEncoding = encoding; }

QString Decode(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::CodePage) return CodePage::ToUnicode(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Encode(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::CodePage) return CodePage::FromUnicode(text);
    return text.toUtf8().toStdString();
}

namespace {
constexpr char QuoteBegin = '\x01', QuoteEnd = '\x02';
}

std::string InMessage(const std::string& vocabularyText) {
    if (vocabularyText.empty() || vocabularyEncoding == TextEncoding::CodePage)
        return vocabularyText;
    return NameInMessage(Decode(vocabularyText, TextEncoding::Utf8));
}

std::string NameInMessage(const QString& text) {
    const std::string inCodePage = CodePage::FromUnicode(text);
    // The way there and back is the test for loss: a character the code page lacks returns as a
    // different one, and the texts then differ.
    if (CodePage::ToUnicode(inCodePage) == text) return inCodePage;
    // The marks themselves never reach a vocabulary's text, but a quote must end where it says.
    std::string utf8 = text.toUtf8().toStdString();
    std::erase_if(utf8, [](char c) { return c == QuoteBegin || c == QuoteEnd; });
    return QuoteBegin + utf8 + QuoteEnd;
}

QString MessageText(std::string_view message) {
    QString shown;
    while (!message.empty()) {
        const std::size_t begin = message.find(QuoteBegin);
        // Without a mark `begin` is npos, and substr takes the whole rest.
        shown += CodePage::ToUnicode(message.substr(0, begin));
        if (begin == std::string_view::npos) break;
        const std::size_t end = message.find(QuoteEnd, begin);
        // When the closing mark is missing, `end` is npos and the computed length is huge; substr
        // cuts it to what is left, so an open quote runs to the end of the message.
        const std::string_view quoted = message.substr(begin + 1, end - begin - 1);
        shown += QString::fromUtf8(quoted.data(), static_cast<qsizetype>(quoted.size()));
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return shown;
}

std::string_view CharacterAt(std::string_view text, std::size_t place, TextEncoding encoding) {
    if (encoding == TextEncoding::CodePage)
        return place < text.size() ? text.substr(place, 1) : std::string_view();
    std::size_t begin = 0;
    std::size_t found = 0;
    for (std::size_t p = 0; p < text.size();) {
        char32_t c = 0;
        const std::size_t length = NextCodePoint(text, p, c);
        // A character is complete only when the next one that is no mark begins. For "e", U+0301,
        // "x", place 0 is answered at p = 3 with the first three bytes.
        if (p > 0 && !IsMark(c)) {
            if (found == place) return text.substr(begin, p - begin);
            ++found;
            begin = p;
        }
        p += length;
    }
    // The last character has no successor to close it, so it is answered here; the test on `begin`
    // keeps an empty text from matching place 0.
    return found == place && begin < text.size() ? text.substr(begin) : std::string_view();
}

std::vector<std::string_view> Characters(std::string_view text, TextEncoding encoding) {
    std::vector<std::string_view> characters;
    characters.reserve(text.size());
    if (encoding == TextEncoding::CodePage) {
        for (std::size_t p = 0; p < text.size(); ++p) characters.push_back(text.substr(p, 1));
        return characters;
    }
    for (std::size_t p = 0; p < text.size();) {
        char32_t c = 0;
        const std::size_t length = NextCodePoint(text, p, c);
        if (IsMark(c) && !characters.empty()) {
            const std::string_view last = characters.back();
            // The mark's bytes follow the last view directly in `text`, so the view can grow over
            // them without a copy. The views hold only as long as the bytes behind `text` do.
            characters.back() = std::string_view(last.data(), last.size() + length);
        } else {
            characters.push_back(text.substr(p, length));
        }
        p += length;
    }
    return characters;
}

}  // namespace Platform
