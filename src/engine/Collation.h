#pragma once
// The order in which the word lists and language boxes show their lines, the order a learner
// looks a word up in: letters compare without regard to case or accents (ä as a, Č as c), and
// texts that are equal that way follow the code page's byte order ("Apple" before "apple",
// "caj" before "čaj"). Every text has one place, so a sort is repeatable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Collation {

// True when `a` comes before `b`.
bool Less(std::string_view a, std::string_view b);

// Sorts the lines in place.
void Sort(std::vector<std::string>& lines);

// Sorts texts of the open vocabulary: as Sort in a classic one; in a vocabulary for any script
// by the collation of the learner's language (ICU), again without regard to case or accents
// first and by the bytes where that finds no difference.
void SortWords(std::vector<std::string>& lines);

// A word of the table by its index. Four bytes a word: a million words' order takes 4 MB.
struct TOrderedWord {
    std::uint32_t Index;
};
using TOrderedWords = std::vector<TOrderedWord>;

// The table's words in the order SortWords gives their texts in the open vocabulary, equal
// texts by index. Made once per table, on every core, and kept while the table only grows
// (VocEngine::WordOrderVersion), words appended since then put into their places: a list is
// filled by walking it, without sorting.
const TOrderedWords& WordOrder();
// The same order, for a list that shows it: it stays as it is while the list holds it (a change
// of the table makes a new order), so that the list can keep places in it instead of copies.
std::shared_ptr<const TOrderedWords> SharedWordOrder();
// Begins the order of the table just read, and its id map, on other threads while the start
// makes the windows (VocEngine::BeginTableWork).
void BeginWordOrder();
// The place of each word (by index) in WordOrder, made from it at each call: nothing of the
// program needs it kept.
std::vector<std::uint32_t> WordRanks();

}  // namespace Collation
