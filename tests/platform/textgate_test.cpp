// The gate judges whole code points and names the first character it refuses.
#include "platform/TextGate.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace {

using Platform::RefusedCharacter;
using Platform::TextKind;

struct GateCase {
    const char* name;
    QString text;
    std::optional<char32_t> plain;       // what a plain text refuses
    std::optional<char32_t> vocabulary;  // what a vocabulary text refuses
};

const QChar High(0xD83D), Low(0xDE00);  // U+1F600 as a surrogate pair

TEST(TextGate, RefusesWholeCodePointsTheCodePageOrTheVocabularyFileCannotHold) {
    const GateCase cases[] = {
        {"empty", QString(), std::nullopt, std::nullopt},
        {"letters of the code page", QStringLiteral(u"h\u00E9\u010D\u20AC\u00A0\u02D9"),
         std::nullopt, std::nullopt},
        {"tab and line breaks", QStringLiteral("a\tb\nc\rd"), std::nullopt, std::nullopt},
        {"C1 controls the code page maps", QStringLiteral(u"\u0081\u0098"), std::nullopt,
         std::nullopt},
        {"the file's marks", QStringLiteral("ab") + QChar(0x05), std::nullopt, 0x05},
        {"U+0000", QString(1, QChar(0)), std::nullopt, 0x00},
        {"U+0008, the last mark", QString(1, QChar(0x08)), std::nullopt, 0x08},
        {"U+0009 is no mark", QString(1, QChar(0x09)), std::nullopt, std::nullopt},
        {"CJK", QStringLiteral(u"x\u4E2D"), 0x4E2D, 0x4E2D},
        {"C1 control the code page lacks", QStringLiteral(u"\u0085"), 0x85, 0x85},
        {"surrogate pair is one character", QString("a") + High + Low, 0x1F600, 0x1F600},
        {"highest code point", QString(QChar(0xDBFF)) + QChar(0xDFFF), 0x10FFFF, 0x10FFFF},
        {"lone high surrogate", QString("a") + High + "b", 0xD83D, 0xD83D},
        {"lone high surrogate at the end", QString("a") + High, 0xD83D, 0xD83D},
        {"lone low surrogate", QString(Low) + High, 0xDE00, 0xDE00},
        {"first refused wins", QStringLiteral(u"\u4E2D") + QChar(0x01), 0x4E2D, 0x4E2D},
        {"a mark before a foreign letter", QString(QChar(0x01)) + QStringLiteral(u"\u4E2D"), 0x4E2D,
         0x01},
    };
    for (const GateCase& c : cases) {
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::Plain), c.plain) << c.name;
        EXPECT_EQ(RefusedCharacter(c.text, TextKind::VocabularyText), c.vocabulary) << c.name;
    }
}

TEST(TextGate, AdmitsEveryByteOfTheCodePageAndNoMarkInAVocabularyText) {
    for (int b = 0; b < 256; ++b) {
        const QString c(CodePage::ToUnicode(static_cast<unsigned char>(b)));
        EXPECT_EQ(RefusedCharacter(c, TextKind::Plain), std::nullopt) << b;
        const std::optional<char32_t> mark =
            b <= 8 ? std::optional<char32_t>(static_cast<char32_t>(b)) : std::nullopt;
        EXPECT_EQ(RefusedCharacter(c, TextKind::VocabularyText), mark) << b;
    }
}

TEST(TextGate, MessageNamesTheCharacterInAtLeastFourUpperCaseHexDigits) {
    const std::pair<char32_t, const char*> cases[] = {{0x01, "U+0001"},     {0xE9, "U+00E9"},
                                                      {0x4E2D, "U+4E2D"},   {0xdead, "U+DEAD"},
                                                      {0x1F600, "U+1F600"}, {0x10FFFF, "U+10FFFF"}};
    for (const auto& [c, code] : cases)
        EXPECT_EQ(Platform::RefusalMessage(c), std::string("Tolvane cannot store the character ") +
                                                   code + " here, so nothing was entered.");
}

}  // namespace
