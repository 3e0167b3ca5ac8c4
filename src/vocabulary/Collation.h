#pragma once
// The order in which the word lists and language boxes show their lines, the order a learner
// looks a word up in: letters compare without regard to case or accents (ä as a, Č as c), and
// texts that are equal that way follow the code page's byte order ("Apple" before "apple",
// "caj" before "čaj"). Every text has one place, so a sort is repeatable.
#include <cstdint>
#include <string>
#include <vector>

namespace Collation {

// True when `a` comes before `b`.
bool Less(const std::string& a, const std::string& b);

// Sorts the lines in place.
void Sort(std::vector<std::string>& lines);

// Sorts texts of the open vocabulary: as Sort in a classic one; in a vocabulary for any script
// by the collation of the learner's language (ICU), again without regard to case or accents
// first and by the bytes where that finds no difference.
void SortWords(std::vector<std::string>& lines);

// The place of each word of the table (by index) in the order SortWords gives a vocabulary for
// any script, ties between equal texts broken by index. Made once and kept while the table
// only grows (VocEngine::WordOrderVersion), so that a list is filled by sorting numbers.
const std::vector<std::uint32_t>& AnyScriptRanks();
// The word indices in that order, as AnyScriptRanks last made them.
const std::vector<std::uint32_t>& AnyScriptOrder();

}  // namespace Collation
