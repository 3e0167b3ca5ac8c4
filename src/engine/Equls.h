#pragma once
// The ids of a word's equivalents, used like a vector of ids. Most words have one or two of
// them, and those are kept inside the word itself: a vocabulary of a million words then loads
// without a million small allocations. More than two move to an array on the heap. 16 bytes: the
// size, the capacity, and two ids or the pointer.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace VocEngine {

class TEquls {
  public:
    using value_type = std::int32_t;
    using size_type = std::size_t;
    using reference = std::int32_t&;
    using const_reference = const std::int32_t&;
    using iterator = std::int32_t*;
    using const_iterator = const std::int32_t*;

    TEquls() noexcept = default;
    TEquls(std::initializer_list<std::int32_t> ids) : TEquls() { assign(ids.begin(), ids.end()); }
    TEquls(const TEquls& other) : TEquls() { assign(other.begin(), other.end()); }
    TEquls(TEquls&& other) noexcept : TEquls() { swap(other); }
    ~TEquls() { Free(); }

    TEquls& operator=(const TEquls& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    TEquls& operator=(TEquls&& other) noexcept {
        TEquls taken(static_cast<TEquls&&>(other));
        swap(taken);
        return *this;
    }
    TEquls& operator=(std::initializer_list<std::int32_t> ids) {
        assign(ids.begin(), ids.end());
        return *this;
    }

    // The range must not lie inside this list.
    void assign(const std::int32_t* first, const std::int32_t* last);

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::int32_t* data() noexcept { return OnHeap() ? room_.heap : room_.ids; }
    const std::int32_t* data() const noexcept { return OnHeap() ? room_.heap : room_.ids; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }

    std::int32_t& operator[](std::size_t k) noexcept { return data()[k]; }
    const std::int32_t& operator[](std::size_t k) const noexcept { return data()[k]; }

    void reserve(std::size_t wanted);
    void push_back(std::int32_t id) {
        if (size_ == capacity_) reserve(std::size_t{capacity_} * 2);
        data()[size_++] = id;
    }
    iterator erase(const_iterator at) noexcept;
    void clear() noexcept { size_ = 0; }
    void swap(TEquls& other) noexcept;

    friend bool operator==(const TEquls& a, const TEquls& b) noexcept;

  private:
    static constexpr std::uint32_t InlineCapacity = 2;

    bool OnHeap() const noexcept { return capacity_ > InlineCapacity; }
    void Free() noexcept;

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = InlineCapacity;
    union TRoom {
        std::int32_t ids[InlineCapacity];
        std::int32_t* heap;
    } room_{};
};
static_assert(sizeof(TEquls) == 16);

}  // namespace VocEngine
