/*
 * Fills the engine's table with made-up words, the word count being the only input to the random
 * sequence. Each generator builds a local table group by group, links a group once its words are
 * in it, then swaps the result into Vocabulary. The draws come from one TRandom in a fixed order,
 * so an added, dropped or moved draw changes what follows; GeneratorVersion in BenchSupport.cpp
 * must then go up, or files already on disk are used again.
 */
#include "VocGenerator.h"

#include <algorithm>
#include <array>

#include "engine/VocEngine.h"

namespace BenchData {

// The position is the language number used below, and the two-language generator takes positions 0
// and 1, so the order shapes the generated data.
const TLanguage Languages[LanguageCount] = {
    {'E', "English"}, {'G', "German"}, {'C', "Czech"}, {'F', "French"}, {'S', "Spanish"}};

namespace {

using VocEngine::TVocWord;

// splitmix64: small, fast and the same everywhere (the standard distributions are not).
struct TRandom {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Windows-1250 letters, a few of them accented (č 0xE8, š 0x9A, ž 0x9E, á 0xE1, é 0xE9,
// í 0xED), so that the lists sort real texts.
constexpr char Consonants[] = "bcdfghjklmnprstvz\xE8\x9A\x9E";
// The accented letters stand last in both strings: a hex escape would swallow a following letter
// from a to f.
constexpr char Vowels[] = "aeiouy\xE1\xE9\xED";
constexpr int ConsonantCount = sizeof Consonants - 1;
constexpr int VowelCount = sizeof Vowels - 1;
constexpr int SyllableCount = ConsonantCount * VowelCount;

// Takes 0 to 179 (20 consonants by 9 vowels): 100 gives consonant 11 and vowel 1, "pe".
void AppendSyllable(std::string& out, int syllable) {
    out.push_back(Consonants[syllable / VowelCount]);
    out.push_back(Vowels[syllable % VowelCount]);
}

// The first eight bytes name the group and the language, so every text is unique; what
// follows only varies the length.
std::string WordText(std::uint32_t group, int language, TRandom& random) {
    // A bijection on 0 .. 2^21-1 scatters the groups, so table order is not list order.
    const std::uint32_t scattered = (group * 0x9E3779B1u) & ((1u << 21) - 1);
    std::string text;
    text.reserve(15);
    std::uint32_t rest = scattered;
    // Three digits in base 180 hold 5832000 values, more than 2^21, so different scattered numbers
    // give different letters as long as groups stay below 2^21. Group 1 scatters to 1538481 = 21 +
    // 87 * 180 + 47 * 180 * 180 and becomes "do", "má", "hi".
    for (int i = 0; i < 3; ++i) {
        AppendSyllable(text, static_cast<int>(rest % SyllableCount));
        rest /= SyllableCount;
    }
    // Gives 0, 7, 14, 21 or 28, a different syllable for each of the five languages.
    AppendSyllable(text, language * 7);
    const int extra = random.Below(4);
    for (int i = 0; i < extra; ++i) text.push_back(Vowels[random.Below(VowelCount)]);
    return text;
}

std::string Pronunciation(TRandom& random) {
    static constexpr char Sounds[] = "abdefghijklmnoprstuvwz";
    std::string pron;
    const int length = 4 + random.Below(8);
    for (int i = 0; i < length; ++i) pron.push_back(Sounds[random.Below(sizeof Sounds - 1)]);
    return pron;
}

// LinkGroup draws from these with a fixed 8, so a change in their number must be made there too.
const char* const Notes[] = {
    "formal",      "colloquial", "in the sense of a building",
    "plural only", "rare",       "old-fashioned, but still heard in the south",
    "figurative",  "f."};

// The word of `group` in `language`, the table's word number `index`: about one in thirty
// hidden, the others at low scores, one in three with a pronunciation.
VocEngine::TVocWord GeneratedWord(std::uint32_t group, int language, std::size_t index,
                                  TRandom& random) {
    VocEngine::TVocWord word;
    word.Word = WordText(group, language, random);
    if (random.Below(3) == 0) word.Pron = Pronunciation(random);
    // Ids follow the table position from 1, so `index` must be the place the word is about to
    // take.
    word.Id = static_cast<std::int32_t>(index) + 1;
    word.Lang = Languages[language].Id;
    word.Score = random.Below(30) == 0
                     ? VocEngine::HiddenScore
                     : static_cast<std::uint8_t>(random.Below(4) * random.Below(4));
    return word;
}

// The group must be complete in the table, since links are made from the Ids of its other members.
// A link need not be returned, except in a group of two.
void LinkGroup(VocEngine::TVocabulary& table, std::size_t first, int size, TRandom& random) {
    for (int member = 0; member < size; ++member) {
        TVocWord& word = table[first + static_cast<std::size_t>(member)];
        std::array<int, 4> others{};
        int otherCount = 0;
        for (int m = 0; m < size; ++m)
            if (m != member) others[static_cast<std::size_t>(otherCount++)] = m;
        // Shuffled, so the first `links` entries are distinct and no word links to the same one
        // twice.
        for (int i = otherCount - 1; i > 0; --i)
            std::swap(others[static_cast<std::size_t>(i)],
                      others[static_cast<std::size_t>(random.Below(i + 1))]);
        const int links = std::min(1 + random.Below(3), otherCount);
        for (int k = 0; k < links; ++k) {
            const std::size_t target =
                first + static_cast<std::size_t>(others[static_cast<std::size_t>(k)]);
            word.Equls.push_back(table[target].Id);
            const std::string note = random.Below(3) == 0 ? Notes[random.Below(8)] : "";
            VocEngine::SetNote(word, word.Equls.size() - 1, note);
        }
    }
}

}  // namespace

void GenerateVocabulary(std::int32_t count) {
    VocEngine::ClearVocabulary();
    VocEngine::TVocabulary table;
    table.reserve(static_cast<std::size_t>(count));
    TRandom random{static_cast<std::uint64_t>(count) * 7919u + 1u};
    std::uint32_t group = 0;
    while (table.size() < static_cast<std::size_t>(count)) {
        const std::size_t first = table.size();
        const int left = count - static_cast<std::int32_t>(first);
        // Two to five words, cut to what is left, so the last group may be a single word.
        const int size = std::min(2 + random.Below(4), left);
        std::array<int, LanguageCount> langs{0, 1, 2, 3, 4};
        // Shuffles only the first `size` places, which gives the group distinct languages and so
        // distinct texts.
        for (int i = 0; i < size; ++i)
            std::swap(langs[static_cast<std::size_t>(i)],
                      langs[static_cast<std::size_t>(i + random.Below(LanguageCount - i))]);
        for (int member = 0; member < size; ++member) {
            const int language = langs[static_cast<std::size_t>(member)];
            table.push_back(GeneratedWord(group, language, table.size(), random));
        }
        if (size > 1) {
            LinkGroup(table, first, size, random);
        } else if (first > 0) {
            // A lone last word still has its one equivalent.
            table.back().Equls.push_back(table[first - 1].Id);
        }
        ++group;
    }
    VocEngine::Vocabulary.swap(table);
    VocEngine::WordCount = count;
    VocEngine::NextId = count;
    VocEngine::TableReplaced();
}

void GenerateTwoLanguageVocabulary(std::int32_t count) {
    VocEngine::ClearVocabulary();
    VocEngine::TVocabulary table;
    table.reserve(static_cast<std::size_t>(count));
    TRandom random{static_cast<std::uint64_t>(count) * 104729u + 3u};
    for (std::uint32_t pair = 0; table.size() < static_cast<std::size_t>(count); ++pair) {
        const std::size_t first = table.size();
        const int size = std::min(2, count - static_cast<std::int32_t>(first));
        // Language 0 goes first, so an odd count ends in one English word with no link: 5 words
        // make two pairs and a single.
        for (int language = 0; language < size; ++language) {
            table.push_back(GeneratedWord(pair, language, table.size(), random));
        }
        if (size == 2) LinkGroup(table, first, size, random);
    }
    VocEngine::Vocabulary.swap(table);
    VocEngine::WordCount = count;
    VocEngine::NextId = count;
    VocEngine::TableReplaced();
}

// The table must not be empty, here and in LastWordLang.
std::string LastWordText() { return VocEngine::Vocabulary.back().Word.str(); }
std::uint8_t LastWordLang() { return VocEngine::Vocabulary.back().Lang; }

}  // namespace BenchData
