// The order of the word lists: the order a learner looks words up in.
#include "engine/Collation.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/VocEngine.h"
#include "platform/TextEncoding.h"

namespace {

TEST(Collation, SortsAsALearnerLooksWordsUp) {
    // Windows-1250 bytes (octal): \350 č, \310 Č, \341 á, \263 ł, \232 š.
    std::vector<std::string> lines = {
        "zebra", "\350aj",   "apple",    "Banana", "\310ech", "caj", "banana", "Apple", "\341bel",
        "ab",    "\263awka", "\232kola", "sova",   "car",     "cab", "",       "1st"};
    Collation::Sort(lines);
    const std::vector<std::string> expected = {
        "",    "1st",    "ab",  "\341bel", "Apple",    "apple", "Banana", "banana",  "cab",
        "caj", "\350aj", "car", "\310ech", "\232kola", "sova",  "zebra",  "\263awka"};
    EXPECT_EQ(lines, expected);
}

TEST(Collation, IsAStrictOrderThatKeepsEveryTextApart) {
    const std::vector<std::string> texts = {"a", "A", "\xE1", "\xC1", "ab", "aB", "b", ""};
    for (const std::string& x : texts) {
        EXPECT_FALSE(Collation::Less(x, x)) << x;
        for (const std::string& y : texts) {
            if (x == y) continue;
            EXPECT_NE(Collation::Less(x, y), Collation::Less(y, x)) << x << " / " << y;
        }
    }
}

TEST(Collation, SortAgreesWithLessOnTextsThatShareLongBeginnings) {
    // Texts alike in their first eight bytes and beyond, with capitals, accents and byte 0.
    const char alphabet[] = {'a', 'A', '\xE1', 'b', '\0'};
    std::vector<std::string> lines;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 2 ? "abcdefgh" : "";
        seed = seed * 1103515245u + 12345u;
        const int length = static_cast<int>((seed >> 16) % 12);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % 5];
        }
        lines.push_back(text);
    }
    std::vector<std::string> sorted = lines;
    Collation::Sort(sorted);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), Collation::Less));
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), lines.begin(), lines.end()));
}

}  // namespace

// The order made once per table for a classic vocabulary: texts alike far beyond their first
// bytes, in capitals and with accents, come out as Sort puts them. Enough of them to be sorted
// on every core, most sharing their first two letters, some shorter than two.
TEST(Collation, TheClassicOrderOfATableIsSortsOrder) {
    const char alphabet[] = {'a', 'A', '\xE1', 'b', 'B'};
    std::uint32_t seed = 11;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    VocEngine::ClearVocabulary();
    std::int32_t id = 0;
    for (int i = 0; i < 70000; ++i) {
        std::string text = i % 3 == 0 ? "" : i % 3 == 1 ? "abcdefgh" : "abcdefghABCDEFGH";
        for (std::uint32_t k = next() % 12; k > 0; --k) text += alphabet[next() % 5];
        VocEngine::AddWord(text, 'X', "", {}, id, {});
    }
    std::vector<std::string> sorted, ranked(VocEngine::Vocabulary.size());
    for (const VocEngine::TVocWord& w : VocEngine::Vocabulary) sorted.push_back(w.Word.str());
    Collation::Sort(sorted);
    const std::vector<std::uint32_t>& rank = Collation::WordRanks();
    ASSERT_EQ(rank.size(), ranked.size());
    for (std::size_t i = 0; i < rank.size(); ++i) ranked[rank[i]] = VocEngine::Vocabulary[i].Word;
    EXPECT_EQ(ranked, sorted);
    VocEngine::ClearVocabulary();
}

// The order and the id map begun on another thread while the windows are made are the ones
// made when asked for; the engine's operations that change the table wait for them first.
TEST(Collation, AnOrderBegunAheadIsTheOrderMadeWhenAskedFor) {
    VocEngine::ClearVocabulary();
    std::int32_t id = 0;
    for (int i = 0; i < 70000; ++i)
        VocEngine::AddWord(std::to_string(i * 7919 % 70001), 'X', "", {}, id, {});
    const auto indexes = [] {
        std::vector<std::uint32_t> all;
        for (const Collation::TOrderedWord& w : Collation::WordOrder()) all.push_back(w.Index);
        return all;
    };
    const std::vector<std::uint32_t> asked = indexes();
    VocEngine::TableReplaced();
    Collation::BeginWordOrder();
    EXPECT_EQ(VocEngine::IndexOfId(70000), 69999);
    EXPECT_EQ(indexes(), asked);
    // Changed at once: the words are appended after the work, and placed as sorting places them.
    VocEngine::TableReplaced();
    Collation::BeginWordOrder();
    for (int i = 0; i < 3000; ++i) VocEngine::AddWord("0" + std::to_string(i), 'X', "", {}, id, {});
    std::vector<std::string> sorted, ranked(VocEngine::Vocabulary.size());
    for (const VocEngine::TVocWord& w : VocEngine::Vocabulary) sorted.push_back(w.Word.str());
    Collation::Sort(sorted);
    const std::vector<std::uint32_t>& rank = Collation::WordRanks();
    for (std::size_t i = 0; i < rank.size(); ++i) ranked[rank[i]] = VocEngine::Vocabulary[i].Word;
    EXPECT_EQ(ranked, sorted);
    VocEngine::ClearVocabulary();
}

// A vocabulary for any script sorts by the collation of the learner's language: scripts in
// their alphabets' order, case and accents only after the letters, then the bytes.
TEST(Collation, AnyScriptFollowsTheAlphabetsAndKeepsEveryTextApart) {
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    std::vector<std::string> lines = {"яблоко", "арбуз", "Арбуз", "ёж",    "еда", "бык",
                                      "Ωμέγα",  "άλφα",  "Άλφα",  "apple", "",    "Zebra"};
    Collation::SortWords(lines);
    const std::vector<std::string> expected = {"",      "apple", "Zebra", "Άλφα", "άλφα", "Ωμέγα",
                                               "Арбуз", "арбуз", "бык",   "еда",  "ёж",   "яблоко"};
    EXPECT_EQ(lines, expected);

    // The classic order where the vocabulary is a classic one.
    Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
    lines = {"b", "\xE1", "a", "A"};
    Collation::SortWords(lines);
    EXPECT_EQ(lines, std::vector<std::string>({"A", "a", "\xE1", "b"}));
}

// The order made once per table gives exactly what sorting the texts gives, also after words
// were appended (placed one by one, or many at once) or a text changed.
TEST(Collation, TheOrderMadeOncePerTableIsTheOrderOfTheTexts) {
    const char* const pieces[] = {"а",       "Б", "ё", "е", "α", "Ά", "家",
                                  "e\u0301", "é", "E", "ß", "x", ""};
    std::mt19937 random(20261216);
    const auto text = [&] {
        std::string t;
        for (std::size_t k = random() % 4; k > 0; --k) t += pieces[random() % std::size(pieces)];
        return t;
    };
    const auto expectSameOrder = [](const char* when) {
        std::vector<std::string> sorted;
        for (const VocEngine::TVocWord& w : VocEngine::Vocabulary) sorted.push_back(w.Word.str());
        Collation::SortWords(sorted);
        const std::vector<std::uint32_t>& rank = Collation::WordRanks();
        std::vector<std::string> ranked(VocEngine::Vocabulary.size());
        for (std::size_t i = 0; i < rank.size(); ++i)
            ranked[rank[i]] = VocEngine::Vocabulary[i].Word;
        EXPECT_EQ(ranked, sorted) << when;
    };
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    for (int round = 0; round < 20; ++round) {
        VocEngine::ClearVocabulary();
        Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
        std::int32_t id = 0;
        for (std::size_t n = random() % 40; n > 0; --n)
            VocEngine::AddWord(text(), 'X', "", {}, id, {});
        expectSameOrder("made");
        for (std::size_t n = 1 + random() % 3; n > 0; --n)
            VocEngine::AddWord(text(), 'X', "", {}, id, {});
        expectSameOrder("appended");
        if (!VocEngine::Vocabulary.empty()) {
            const std::string old =
                VocEngine::Vocabulary[random() % VocEngine::Vocabulary.size()].Word.str();
            VocEngine::ModifyWord(old, text(), "", 'X', 'X');
            expectSameOrder("changed");
        }
        for (int n = 0; n < 1500; ++n) VocEngine::AddWord(text(), 'X', "", {}, id, {});
        expectSameOrder("many appended");
    }
    VocEngine::ClearVocabulary();
}

// Under a learner's locale the order is ICU's collation of that language, as QCollator gives it,
// of the texts without case and accents, then the bytes: in Czech "ch" follows "h".
TEST(Collation, AnyScriptUnderALocaleIsQtsCollationOfTheFoldedTexts) {
    const QLocale before;
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    std::vector<std::string> lines = {"hrad", "chata", "Chata", "cesta", "čaj"};
    Collation::SortWords(lines);
    EXPECT_EQ(lines, std::vector<std::string>({"čaj", "cesta", "hrad", "Chata", "chata"}));

    const char* const pieces[] = {"a",  "Z",  "ch", "h",          "ä",   "e\u0301", "Ł",
                                  "я",  "Ё",  "ω",  "Ά",          "家",  "か",      "カ",
                                  "ａ", "ⓐ",  "ب",  "ש",          "9",   "10",      "-",
                                  " ",  "ß",  "ı",  "İ",          "😀",   "\u200f",  "ǅ",
                                  "ﬁ",  "한", "कि", "\U0001D167", "\xE8"};  // the last not UTF-8
    std::mt19937 random(1216);
    std::vector<std::string> texts;
    for (int n = 0; n < 400; ++n) {
        std::string t;
        for (std::size_t k = random() % 5; k > 0; --k) t += pieces[random() % std::size(pieces)];
        texts.push_back(t);
    }
    std::string long_text;  // a key longer than the first room made for it
    for (int k = 0; k < 300; ++k) long_text += pieces[random() % std::size(pieces)];
    // Keys alike far beyond their first bytes, out of order in the table.
    for (const char* end : {"b", "", "A", "a"}) texts.push_back(long_text + end);
    // Texts of any characters of the first plane, each folded as a whole by the reference.
    for (int n = 0; n < 3000; ++n) {
        QString t;
        while (t.size() < 1 + static_cast<int>(random() % 3)) {
            const char16_t c = static_cast<char16_t>(0x80 + random() % (0xFFFE - 0x80));
            if (!QChar::isSurrogate(c)) t += QChar(c);
        }
        texts.push_back(t.toStdString());
    }

    for (const QLocale& locale :
         {QLocale(QLocale::C), QLocale(QLocale::Czech, QLocale::Czechia),
          QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Japanese, QLocale::Japan),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Turkish, QLocale::Turkey),
          QLocale(QLocale::Chinese, QLocale::China)}) {
        QLocale::setDefault(locale);
        const QCollator collator{locale};
        const auto key = [&collator](const std::string& text) {
            const QString split =
                QString::fromStdString(text).normalized(QString::NormalizationForm_D);
            QString folded;
            for (const QChar c : split)
                if (!c.isMark()) folded += c;
            return collator.sortKey(folded.toCaseFolded());
        };
        const auto sortedByQt = [&key](std::vector<std::string> lines) {
            std::stable_sort(lines.begin(), lines.end(),
                             [&key](const std::string& a, const std::string& b) {
                                 const int order = key(a).compare(key(b));
                                 return order != 0 ? order < 0 : a < b;
                             });
            return lines;
        };
        std::vector<std::string> sorted = texts;
        Collation::SortWords(sorted);
        EXPECT_EQ(sorted, sortedByQt(texts)) << locale.name().toStdString();

        // The order made once per table is the same one.
        VocEngine::ClearVocabulary();
        Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
        std::int32_t id = 0;
        for (const std::string& t : texts) VocEngine::AddWord(t, 'X', "", {}, id, {});
        std::vector<std::string> inTable, ranked(VocEngine::Vocabulary.size());
        for (const VocEngine::TVocWord& w : VocEngine::Vocabulary) inTable.push_back(w.Word.str());
        const std::vector<std::uint32_t>& rank = Collation::WordRanks();
        for (std::size_t i = 0; i < rank.size(); ++i) ranked[rank[i]] = inTable[i];
        EXPECT_GT(inTable.size(), 300u);
        EXPECT_EQ(ranked, sortedByQt(inTable)) << locale.name().toStdString();
    }
    VocEngine::ClearVocabulary();
    QLocale::setDefault(before);
    Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
}
