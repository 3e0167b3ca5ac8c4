#pragma once
// The id -> index map behind IndexOfId: for every id, the first word in table order that
// carries it. Ids change only where words are added or the table is replaced, and those
// places tell the map; a table changed behind its back (a test filling Vocabulary itself) is
// noticed by its size and storage and the map is rebuilt, so a lookup always gives what a
// scan of the table from index 0 would.
#include <cstdint>

namespace VocEngine::IdIndex {

// The table was replaced or emptied: rebuild at the next lookup.
void Forget();
// Before appending a word: makes room for one more entry (may throw std::bad_alloc).
void ReserveOneMore();
// After appending a word: takes in the table's last word.
void Appended() noexcept;
// The index of the first word with this id, or -1.
std::int32_t Find(std::int32_t id);

}  // namespace VocEngine::IdIndex
