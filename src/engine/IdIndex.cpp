#include "engine/IdIndex.h"

#include <new>
#include <vector>

#include "engine/VocEngine.h"

namespace VocEngine::IdIndex {
namespace {

struct Slot {
    std::int32_t id;
    std::int32_t index;  // -1: free
};

// Open addressing with linear probing; at most three quarters full.
std::vector<Slot> slots;
std::size_t mask = 0;
std::size_t indexed = 0;                // words Vocabulary[0 .. indexed) are in the map
const TVocWord* indexedData = nullptr;  // the storage they were in
bool valid = false;
bool appendReady = false;

std::size_t HashOf(std::int32_t id) {
    auto h = static_cast<std::uint32_t>(id);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

std::size_t CapacityFor(std::size_t words) {
    std::size_t capacity = 16;
    while (capacity / 4 * 3 < words + 1) capacity *= 2;
    return capacity;
}

// Inserts unless the id is there already: the first word in table order wins.
void Insert(std::vector<Slot>& table, std::size_t tableMask, std::int32_t id,
            std::int32_t index) noexcept {
    std::size_t at = HashOf(id) & tableMask;
    while (table[at].index >= 0) {
        if (table[at].id == id) return;
        at = (at + 1) & tableMask;
    }
    table[at] = Slot{id, index};
}

void Rebuild() {
    valid = false;
    const std::size_t count = Vocabulary.size();
    const std::size_t capacity = CapacityFor(count);
    std::vector<Slot> fresh(capacity, Slot{0, -1});
    for (std::size_t i = 0; i < count; ++i)
        Insert(fresh, capacity - 1, Vocabulary[i].Id, static_cast<std::int32_t>(i));
    slots.swap(fresh);
    mask = capacity - 1;
    indexed = count;
    indexedData = Vocabulary.data();
    valid = true;
}

void Grow(std::size_t words) {
    if (CapacityFor(words) <= slots.size()) return;
    const std::size_t capacity = CapacityFor(words);
    std::vector<Slot> fresh(capacity, Slot{0, -1});
    for (const Slot& s : slots)
        if (s.index >= 0) Insert(fresh, capacity - 1, s.id, s.index);
    slots.swap(fresh);
    mask = capacity - 1;
}

bool InStep() { return valid && indexedData == Vocabulary.data() && indexed <= Vocabulary.size(); }

// Brings the map up to the table: appended words are taken in, anything else rebuilds.
void Sync() {
    if (!InStep()) {
        Rebuild();
        return;
    }
    if (indexed == Vocabulary.size()) return;
    Grow(Vocabulary.size());
    for (; indexed < Vocabulary.size(); ++indexed)
        Insert(slots, mask, Vocabulary[indexed].Id, static_cast<std::int32_t>(indexed));
}

std::int32_t Lookup(std::int32_t id) {
    std::size_t at = HashOf(id) & mask;
    while (slots[at].index >= 0) {
        if (slots[at].id == id) return slots[at].index;
        at = (at + 1) & mask;
    }
    return -1;
}

std::int32_t Scan(std::int32_t id) {
    for (std::size_t i = 0; i < Vocabulary.size(); ++i)
        if (Vocabulary[i].Id == id) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

void Forget() {
    valid = false;
    appendReady = false;
    std::vector<Slot>().swap(slots);
    mask = 0;
    indexed = 0;
    indexedData = nullptr;
}

void ReserveOneMore() {
    appendReady = valid && indexedData == Vocabulary.data() && indexed == Vocabulary.size();
    if (appendReady) Grow(indexed + 1);
}

void Appended() noexcept {
    if (!appendReady || indexed + 1 != Vocabulary.size()) {
        valid = false;
    } else {
        Insert(slots, mask, Vocabulary.back().Id, static_cast<std::int32_t>(indexed));
        ++indexed;
        indexedData = Vocabulary.data();
    }
    appendReady = false;
}

std::int32_t Find(std::int32_t id) {
    try {
        Sync();
        std::int32_t index = Lookup(id);
        if (index >= 0 && Vocabulary[static_cast<std::size_t>(index)].Id != id) {
            Rebuild();  // the table was changed in place behind the map's back
            index = Lookup(id);
        }
        return index;
    } catch (const std::bad_alloc&) {
        valid = false;
        return Scan(id);  // a lookup never fails
    }
}

}  // namespace VocEngine::IdIndex
