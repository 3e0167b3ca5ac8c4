/*
 * Growth, copying and erasing for the id list, where capacity_ alone tells whether the union holds
 * ids or a heap pointer.
 */
#include "engine/Equls.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace VocEngine {

void TEquls::assign(const std::int32_t* first, const std::int32_t* last) {
    const auto count = static_cast<std::size_t>(last - first);
    reserve(count);
    std::copy(first, last, data());
    size_ = static_cast<std::uint32_t>(count);
}

void TEquls::reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    if (wanted > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    // Allocated first, so a throw leaves the list intact; inline ids must be copied out before
    // room_.heap overwrites their bytes.
    auto* grown = new std::int32_t[wanted];
    std::copy(begin(), end(), grown);
    Free();
    room_.heap = grown;
    capacity_ = static_cast<std::uint32_t>(wanted);
}

// Erasing 7 from 5, 7, 9 returns the place of 9; end() must not be passed.
TEquls::iterator TEquls::erase(const_iterator at) noexcept {
    std::int32_t* p = begin() + (at - begin());
    std::copy(p + 1, end(), p);
    --size_;
    return p;
}

void TEquls::swap(TEquls& other) noexcept {
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(room_, other.room_);  // the ids or the pointer, as the union's bytes
}

bool operator==(const TEquls& a, const TEquls& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Leaves capacity_ and the pointer stale, so reserve resets both at once.
void TEquls::Free() noexcept {
    if (OnHeap()) delete[] room_.heap;
}

}  // namespace VocEngine
