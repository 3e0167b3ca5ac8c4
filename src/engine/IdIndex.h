#pragma once
// The id -> index map behind IndexOfId: for every id, the first word in table order that
// carries it. Ids change only where the engine's operations add words or replace the table,
// and those operations keep the map; a lookup gives what a scan of the table from index 0
// would.
#include <cstdint>
#include <vector>

namespace VocEngine {

struct TVocWord;
using TVocabulary = std::vector<TVocWord>;

class TIdIndex {
  public:
    // The table was replaced or emptied: rebuilt at the next lookup.
    void Forget() noexcept;
    // Before a word is appended to a table of `words` words: capacity for one more entry (may
    // throw std::bad_alloc, and then nothing changed).
    void ReserveOneMore(std::size_t words);
    // After the word was appended: takes in the table's last word.
    void Appended(const TVocabulary& table) noexcept;
    // The index of the first word with this id, or -1. Never fails: without memory for the
    // map it scans.
    std::int32_t Find(const TVocabulary& table, std::int32_t id);

  private:
    struct Slot {
        std::int32_t id;
        std::int32_t index;  // -1: free
    };
    void Rebuild(const TVocabulary& table);
    bool RebuildDirect(const TVocabulary& table);
    void Grow(std::size_t words);
    std::int32_t Lookup(std::int32_t id) const;
    bool Direct() const noexcept { return !direct_.empty(); }

    // Ids that run from 0 to not much more than the number of words, as the engine gives them
    // out, are looked up directly: direct_[id] is the index, or -1. Others go to slots_, open
    // addressing with linear probing, at most three quarters full.
    std::vector<std::int32_t> direct_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t indexed_ = 0;  // the words table[0 .. indexed_) are in the map
    bool valid_ = false;
    bool appendReady_ = false;
};

}  // namespace VocEngine
