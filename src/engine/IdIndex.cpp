#include "engine/IdIndex.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#include "engine/VocEngine.h"
#include "platform/Parallel.h"

namespace VocEngine {
namespace {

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

template <class Slot>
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

std::int32_t Scan(const TVocabulary& table, std::int32_t id) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Id == id) return static_cast<std::int32_t>(i);
    return -1;
}

// Room for ids from the highest of a table of `words` words on, so that words added later fit
// without a rebuild.
std::size_t Headroom(std::size_t words) { return words / 4 + 1024; }

}  // namespace

// Room for the ids up to the highest and some more, so that words added later fit without a
// rebuild; false, changing nothing, when the ids are too spread for it.
bool TIdIndex::RebuildDirect(const TVocabulary& table) {
    // A million words are looked through on every core: the map is first needed by the first
    // question of a start, which would otherwise wait for it.
    constexpr std::size_t Least = std::size_t{1} << 16;
    std::atomic<std::int32_t> highest = -1;
    Platform::ForRangesOnCores(table.size(), Least, [&](std::size_t begin, std::size_t end) {
        std::int32_t mine = -1;
        for (std::size_t i = begin; i < end; ++i)
            mine = table[i].Id < 0 ? std::numeric_limits<std::int32_t>::max()
                                   : std::max(mine, table[i].Id);
        for (std::int32_t seen = highest;
             mine > seen && !highest.compare_exchange_weak(seen, mine);)
            ;
    });
    // A negative id (any 32 bits) leaves the highest at the largest number: no direct map.
    const std::size_t limit = 2 * table.size() + 1024;
    if (static_cast<std::size_t>(highest.load()) >= limit) return false;
    const std::size_t room = static_cast<std::size_t>(highest) + 1 + Headroom(table.size());
    std::vector<std::int32_t> fresh(room, -1);
    // The first word in table order wins: each id keeps the lowest index given for it.
    Platform::ForRangesOnCores(table.size(), Least, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            std::atomic_ref<std::int32_t> at(fresh[static_cast<std::size_t>(table[i].Id)]);
            const auto index = static_cast<std::int32_t>(i);
            for (std::int32_t seen = at.load(std::memory_order_relaxed);
                 (seen < 0 || index < seen) &&
                 !at.compare_exchange_weak(seen, index, std::memory_order_relaxed);)
                ;
        }
    });
    direct_.swap(fresh);
    std::vector<Slot>().swap(slots_);
    indexed_ = table.size();
    valid_ = true;
    return true;
}

void TIdIndex::Rebuild(const TVocabulary& table) {
    valid_ = false;
    if (RebuildDirect(table)) return;
    std::vector<std::int32_t>().swap(direct_);
    const std::size_t capacity = CapacityFor(table.size());
    std::vector<Slot> fresh(capacity, Slot{0, -1});
    for (std::size_t i = 0; i < table.size(); ++i)
        Insert(fresh, capacity - 1, table[i].Id, static_cast<std::int32_t>(i));
    slots_.swap(fresh);
    mask_ = capacity - 1;
    indexed_ = table.size();
    valid_ = true;
}

void TIdIndex::Grow(std::size_t words) {
    if (Direct()) return;
    if (CapacityFor(words) <= slots_.size()) return;
    const std::size_t capacity = CapacityFor(words);
    std::vector<Slot> fresh(capacity, Slot{0, -1});
    for (const Slot& s : slots_)
        if (s.index >= 0) Insert(fresh, capacity - 1, s.id, s.index);
    slots_.swap(fresh);
    mask_ = capacity - 1;
}

std::int32_t TIdIndex::Lookup(std::int32_t id) const {
    if (Direct()) {
        const auto at = static_cast<std::uint32_t>(id);
        return at < direct_.size() ? direct_[at] : -1;
    }
    std::size_t at = HashOf(id) & mask_;
    while (slots_[at].index >= 0) {
        if (slots_[at].id == id) return slots_[at].index;
        at = (at + 1) & mask_;
    }
    return -1;
}

void TIdIndex::Forget() noexcept {
    valid_ = false;
    appendReady_ = false;
    std::vector<Slot>().swap(slots_);
    std::vector<std::int32_t>().swap(direct_);
    mask_ = 0;
    indexed_ = 0;
}

void TIdIndex::ReserveOneMore(std::size_t words) {
    appendReady_ = valid_ && indexed_ == words;
    if (appendReady_) Grow(words + 1);
}

void TIdIndex::Appended(const TVocabulary& table) noexcept {
    const auto id = static_cast<std::uint32_t>(table.back().Id);
    if (appendReady_ && indexed_ + 1 == table.size() && Direct() && id < direct_.size()) {
        if (direct_[id] < 0) direct_[id] = static_cast<std::int32_t>(indexed_);
        ++indexed_;
    } else if (appendReady_ && indexed_ + 1 == table.size() && !Direct()) {
        Insert(slots_, mask_, table.back().Id, static_cast<std::int32_t>(indexed_));
        ++indexed_;
    } else {
        valid_ = false;
    }
    appendReady_ = false;
}

std::int32_t TIdIndex::Find(const TVocabulary& table, std::int32_t id) {
    try {
        if (!valid_) Rebuild(table);
        return Lookup(id);
    } catch (const std::bad_alloc&) {
        Forget();
        return Scan(table, id);
    }
}

}  // namespace VocEngine
