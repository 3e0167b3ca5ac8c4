#pragma once
// Deterministic vocabularies for the benchmarks: the same size always gives the same words,
// the same bytes on disk, on every machine.
#include <cstdint>
#include <string>

namespace BenchData {

struct TLanguage {
    std::uint8_t Id;
    const char* Name;
};
constexpr int LanguageCount = 5;
extern const TLanguage Languages[LanguageCount];

// Replaces the engine's table with `count` words: groups of two to five words of different
// languages, each word linked to one to three others of its group, a pronunciation on about a
// third of the words, a note on about a third of the links, about one word in thirty hidden.
// Every text is unique, so a lookup by text finds exactly its word. Ids run 1 to count.
void GenerateVocabulary(std::int32_t count);

// Replaces the engine's table with `count` words in two languages (English and German), as a
// learner of one language keeps them: pairs of a word and its translation, linked both ways,
// half of the words in each language; pronunciations, notes and hidden words as above.
void GenerateTwoLanguageVocabulary(std::int32_t count);

// The text and language of the table's last word, as FindWord is asked for it.
std::string LastWordText();
std::uint8_t LastWordLang();

}  // namespace BenchData
