#include "engine/Equls.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace VocEngine {

void TEquls::assign(const std::int32_t* first, const std::int32_t* last) {
    const auto count = static_cast<std::size_t>(last - first);
    clear();
    reserve(count);
    if (count > 0) std::memcpy(data(), first, count * sizeof(std::int32_t));
    size_ = static_cast<std::uint32_t>(count);
}

void TEquls::reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    if (wanted > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    auto* grown = static_cast<std::int32_t*>(::operator new(wanted * sizeof(std::int32_t)));
    if (size_ > 0) std::memcpy(grown, data(), size_ * sizeof(std::int32_t));
    Release();
    heap_ = grown;
    capacity_ = static_cast<std::uint32_t>(wanted);
}

TEquls::iterator TEquls::erase(const_iterator at) noexcept {
    std::int32_t* p = begin() + (at - begin());
    std::copy(p + 1, end(), p);
    --size_;
    return p;
}

bool operator==(const TEquls& a, const TEquls& b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void TEquls::Release() noexcept {
    if (OnHeap()) ::operator delete(heap_);
    capacity_ = InlineCapacity;
}

// Leaves `other` empty; this list must hold nothing of its own.
void TEquls::TakeFrom(TEquls& other) noexcept {
    if (other.OnHeap()) {
        heap_ = other.heap_;
        capacity_ = other.capacity_;
        other.capacity_ = InlineCapacity;
    } else {
        std::copy(other.inline_, other.inline_ + other.size_, inline_);
        capacity_ = InlineCapacity;
    }
    size_ = other.size_;
    other.size_ = 0;
}

}  // namespace VocEngine
