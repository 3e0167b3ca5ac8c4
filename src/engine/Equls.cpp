/*
 * Grows, shrinks and hands over the list's storage. A list that has moved to a block keeps it
 * through erase and clear, until Release gives it back or TakeFrom passes it on.
 */
#include "engine/Equls.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/WordBlocks.h"

namespace VocEngine {

void TEquls::assign(const std::int32_t* first, const std::int32_t* last) {
    const auto count = static_cast<std::size_t>(last - first);
    // Emptied first, so a growing reserve copies no old ids.
    clear();
    reserve(count);
    if (count > 0) std::memcpy(data(), first, count * sizeof(std::int32_t));
    SetSize(count);
}

void TEquls::reserve(std::size_t wanted) {
    if (wanted <= capacity()) return;
    if (wanted > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    // A third push_back asks for room 4: 24 bytes, holding size 2, room 4 and the ids.
    auto* grown =
        static_cast<std::uint32_t*>(WordBlocks::Take((wanted + 2) * sizeof(std::uint32_t)));
    const std::size_t count = size();
    grown[0] = static_cast<std::uint32_t>(count);
    grown[1] = static_cast<std::uint32_t>(wanted);
    if (count > 0) std::memcpy(grown + 2, data(), count * sizeof(std::int32_t));
    // Only after the copy, as the new pointer then overwrites the inline ids.
    Release();
    std::memcpy(ids_, &grown, sizeof grown);
    tag_ = OnHeapTag;
}

TEquls::iterator TEquls::erase(const_iterator at) noexcept {
    std::int32_t* p = begin() + (at - begin());
    std::copy(p + 1, end(), p);
    SetSize(size() - 1);
    return p;
}

bool operator==(const TEquls& a, const TEquls& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void TEquls::Release() noexcept {
    if (OnHeap()) WordBlocks::Give(Heap(), (Heap()[1] + 2) * sizeof(std::uint32_t));
    tag_ = 0;
}

// Leaves `other` empty; this list must hold nothing of its own.
void TEquls::TakeFrom(TEquls& other) noexcept {
    std::memcpy(ids_, other.ids_, sizeof ids_);
    tag_ = other.tag_;
    // Otherwise both lists would give back the same block.
    other.tag_ = 0;
}

}  // namespace VocEngine
