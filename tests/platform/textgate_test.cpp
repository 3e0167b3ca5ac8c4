// The gate judges whole code points and names the first character it refuses.
#include "platform/TextGate.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/TextEncoding.h"

namespace {

using Platform::RefusedCharacter;
using Platform::TextKind;

// One text with the verdict for each setting; nullopt means the text is accepted. An optional is
// needed because U+0000 can itself be the refused character, and a plain zero could not tell the
// two apart.
struct GateCase {
    const char* name;
    QString text;
    std::optional<char32_t> plain;       // what a plain text refuses
    std::optional<char32_t> vocabulary;  // what a vocabulary text refuses
    std::optional<char32_t> anyScript;   // what a text of a vocabulary for any script refuses
};

// The order of the halves decides: High then Low is one character, while Low then High is two lone
// surrogates, of which the first, U+DE00, is reported.
const QChar High(0xD83D), Low(0xDE00);  // U+1F600 as a surrogate pair

// The last two cases show that the first character refused under the given rule is named, not
// simply the first odd one. For U+4E2D followed by U+0001, plain text names U+4E2D, but a
// vocabulary for any script holds that letter and so names U+0001.
TEST(TextGate, RefusesWholeCodePointsTheVocabularysEncodingOrItsFileCannotHold) {
    const GateCase cases[] = {
        {"empty", QString(), std::nullopt, std::nullopt, std::nullopt},
        {"letters of the code page", QStringLiteral(u"h\u00E9\u010D\u20AC\u00A0\u02D9"),
         std::nullopt, std::nullopt, std::nullopt},
        {"tab and line breaks", QStringLiteral("a\tb\nc\rd"), std::nullopt, std::nullopt,
         std::nullopt},
        {"C1 controls the code page maps", QStringLiteral(u"\u0081\u0098"), std::nullopt,
         std::nullopt, std::nullopt},
        {"the file's marks", QStringLiteral("ab") + QChar(0x05), std::nullopt, 0x05, 0x05},
        {"U+0000", QString(1, QChar(0)), std::nullopt, 0x00, 0x00},
        {"U+0008, the last mark", QString(1, QChar(0x08)), std::nullopt, 0x08, 0x08},
        {"U+0009 is no mark", QString(1, QChar(0x09)), std::nullopt, std::nullopt, std::nullopt},
        {"CJK", QStringLiteral(u"x\u4E2D"), 0x4E2D, 0x4E2D, std::nullopt},
        {"C1 control the code page lacks", QStringLiteral(u"\u0085"), 0x85, 0x85, std::nullopt},
        {"surrogate pair is one character", QString("a") + High + Low, 0x1F600, 0x1F600,
         std::nullopt},
        {"highest code point", QString(QChar(0xDBFF)) + QChar(0xDFFF), 0x10FFFF, 0x10FFFF,
         std::nullopt},
        {"lone high surrogate", QString("a") + High + "b", 0xD83D, 0xD83D, 0xD83D},
        {"lone high surrogate at the end", QString("a") + High, 0xD83D, 0xD83D, 0xD83D},
        {"lone low surrogate", QString(Low) + High, 0xDE00, 0xDE00, 0xDE00},
        {"first refused wins", QStringLiteral(u"\u4E2D") + QChar(0x01), 0x4E2D, 0x4E2D, 0x01},
        {"a mark before a foreign letter", QString(QChar(0x01)) + QStringLiteral(u"\u4E2D"), 0x4E2D,
         0x01, 0x01},
    };
    for (const GateCase& c : cases) {
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::Plain), c.plain) << c.name;
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::VocabularyText), c.vocabulary) << c.name;
        // The encoding is a setting shared by the whole program. A plain text must get the same
        // verdict under both values; only the vocabulary text changes to the anyScript column.
        Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::Plain), c.plain) << c.name << " (any script)";
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::VocabularyText), c.anyScript) << c.name;
        // Set back within the loop, since the first two checks of the next case, and the tests
        // that follow, count on the code page. The EXPECT checks do not leave the loop on failure,
        // so this line is still reached.
        Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
    }
}

// Goes through all 256 bytes, so every character the code page can produce is covered. Plain text
// takes them all; vocabulary text refuses just the bytes 0 to 8 and names them.
TEST(TextGate, AdmitsEveryByteOfTheCodePageAndNoMarkInAVocabularyText) {
    for (int b = 0; b < 256; ++b) {
        const QString c(CodePage::ToUnicode(static_cast<unsigned char>(b)));
        EXPECT_EQ(RefusedCharacter(c, TextKind::Plain), std::nullopt) << b;
        // For these nine bytes the code point equals the byte, so b itself is the expected answer.
        const std::optional<char32_t> mark =
            b <= 8 ? std::optional<char32_t>(static_cast<char32_t>(b)) : std::nullopt;
        EXPECT_EQ(RefusedCharacter(c, TextKind::VocabularyText), mark) << b;
    }
}

// Short numbers are filled up with zeros (0xE9 gives U+00E9), while longer ones keep all their
// digits (0x10FFFF gives U+10FFFF).
TEST(TextGate, MessageNamesTheCharacterInAtLeastFourUpperCaseHexDigits) {
    const std::pair<char32_t, const char*> cases[] = {{0x01, "U+0001"},     {0xE9, "U+00E9"},
                                                      {0x4E2D, "U+4E2D"},   {0xdead, "U+DEAD"},
                                                      {0x1F600, "U+1F600"}, {0x10FFFF, "U+10FFFF"}};
    for (const auto& [c, code] : cases)
        EXPECT_EQ(Platform::RefusalMessage(c), std::string("Tolvane cannot store the character ") +
                                                   code + " here, so nothing was entered.");
}

// A text of a vocabulary for any script in a message: in the code page where it holds it,
// otherwise quoted whole, and shown as it is; a classic vocabulary's text as it stands.
TEST(InMessage, KeepsWhatTheCodePageCannotHoldForTheBoxes) {
    using Platform::TextEncoding;
    // Follows a text through both steps: its stored bytes, the form InMessage gives it, and what
    // MessageText finally shows.
    struct Case {
        TextEncoding encoding;
        std::string text, inMessage;
        QString shown;
    };
    // One character outside the code page puts the whole text between the bytes 01 and 02 as
    // UTF-8: in "a", U+1F600, U+010D the last letter stays C4 8D, although alone it would become
    // the byte E8. The literals are split where a letter such as "a" follows an escape, because it
    // would be read as another hex digit.
    const Case cases[] = {
        {TextEncoding::Utf8, "", "", ""},
        {TextEncoding::Utf8,
         "\xC4\x8D"
         "aj?",
         "\xE8"
         "aj?",
         QStringLiteral(u"čaj?")},
        {TextEncoding::Utf8, "\xD0\xB4\xD0\xBE\xD0\xBC", "\x01\xD0\xB4\xD0\xBE\xD0\xBC\x02",
         QStringLiteral(u"дом")},
        {TextEncoding::Utf8, "a\xF0\x9F\x98\x80\xC4\x8D",
         "\x01"
         "a\xF0\x9F\x98\x80\xC4\x8D\x02",
         QStringLiteral(u"a\U0001F600č")},
        {TextEncoding::Utf8, "x\xFFy", "\x01x\xEF\xBF\xBDy\x02",  // no UTF-8: as Qt reads it
         QStringLiteral(u"x\uFFFDy")},
        {TextEncoding::CodePage,
         "\xE8"
         "aj",
         "\xE8"
         "aj",
         QStringLiteral(u"čaj")},
    };
    for (const Case& c : cases) {
        Platform::SetVocabularyEncoding(c.encoding);
        const std::string quoted = Platform::InMessage(c.text);
        EXPECT_EQ(quoted, c.inMessage) << c.text;
        // The same text stands twice in one message, so each quoted stretch must end at its own
        // closing mark, with the words between them and the final \r left as they are.
        EXPECT_EQ(Platform::MessageText("Word \"" + quoted + "\", or \"" + quoted + "\"?\r"),
                  "Word \"" + c.shown + "\", or \"" + c.shown + "\"?\r")
            << c.text;
    }
    // Puts the shared encoding back for the tests that run after this one.
    Platform::SetVocabularyEncoding(TextEncoding::CodePage);
}

}  // namespace

TEST(Characters, AreCodePointsWithTheirCombiningMarksOrBytes) {
    using Platform::TextEncoding;
    // Copies each piece into a string of its own, so that the lists can be compared and printed on
    // a failure.
    const auto split = [](std::string_view text, TextEncoding encoding) {
        std::vector<std::string> parts;
        for (std::string_view c : Platform::Characters(text, encoding)) parts.emplace_back(c);
        return parts;
    };
    using Parts = std::vector<std::string>;
    // In the code page each byte is a character, with no look at its neighbours.
    EXPECT_EQ(split("\xe8\x61j", TextEncoding::CodePage), Parts({"\xe8", "a", "j"}));
    EXPECT_EQ(split("e\xcc\x81\xcc\xa3x", TextEncoding::Utf8), Parts({"e\xcc\x81\xcc\xa3", "x"}))
        << "both marks stay with their letter";
    EXPECT_EQ(split("\xcc\x81"
                    "a",
                    TextEncoding::Utf8),
              Parts({"\xcc\x81", "a"}))
        << "a mark with nothing before it is a character";
    // Four bytes and then three make two characters; the length of each sequence comes from its
    // lead byte.
    EXPECT_EQ(split("\xf0\x9f\x98\x80\xe7\x8c\xab", TextEncoding::Utf8),
              Parts({"\xf0\x9f\x98\x80", "\xe7\x8c\xab"}));
    // Bytes that are no UTF-8 (a cut sequence, an overlong form, a surrogate) count one each.
    EXPECT_EQ(split("\xe7\x8c", TextEncoding::Utf8), Parts({"\xe7", "\x8c"}));
    // Neither byte may vanish or be joined to the other: pieces of broken text still add up to the
    // original bytes.
    EXPECT_EQ(split("\xc0\xaf", TextEncoding::Utf8), Parts({"\xc0", "\xaf"}));
    EXPECT_EQ(split("\xed\xa0\x80", TextEncoding::Utf8), Parts({"\xed", "\xa0", "\x80"}));
    EXPECT_EQ(split("", TextEncoding::Utf8), Parts());

    // One character picked out by its place is the same as in the whole list.
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8})
        for (const std::string_view text : {"e\xcc\x81\xcc\xa3x",
                                            "\xcc\x81"
                                            "a\xf0\x9f\x98\x80",
                                            "\xe7\x8c", "abc", ""}) {
            // The whole list serves as the measure for CharacterAt, so the two ways of finding a
            // character cannot drift apart.
            const std::vector<std::string_view> all = Platform::Characters(text, encoding);
            // Runs one place past the end on purpose, where an empty view is expected. For the
            // empty text that is the only place tried.
            for (std::size_t place = 0; place <= all.size(); ++place)
                EXPECT_EQ(Platform::CharacterAt(text, place, encoding),
                          place < all.size() ? all[place] : std::string_view())
                    << text << " at " << place;
        }
}
