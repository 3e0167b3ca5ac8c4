#pragma once
// The ids of a word's equivalents, used like a vector of ids. Most words have one or two of
// them, and those are kept inside the word itself: a vocabulary of a million words then loads
// without a million small allocations, each of which costs a page of fresh memory now and then.
// More than two move to the heap; the list takes 16 bytes of the word.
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

    TEquls() noexcept {}
    TEquls(std::initializer_list<std::int32_t> ids) { assign(ids.begin(), ids.end()); }
    TEquls(const TEquls& other) { assign(other.begin(), other.end()); }
    TEquls(TEquls&& other) noexcept { TakeFrom(other); }
    ~TEquls() { Release(); }

    TEquls& operator=(const TEquls& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    TEquls& operator=(TEquls&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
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
    std::int32_t* data() noexcept { return OnHeap() ? heap_ : inline_; }
    const std::int32_t* data() const noexcept { return OnHeap() ? heap_ : inline_; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }

    std::int32_t& operator[](std::size_t k) noexcept { return data()[k]; }
    const std::int32_t& operator[](std::size_t k) const noexcept { return data()[k]; }

    void reserve(std::size_t wanted);
    void push_back(std::int32_t id) {
        if (size_ == capacity_) reserve(static_cast<std::size_t>(capacity_) * 2);
        data()[size_++] = id;
    }
    iterator erase(const_iterator at) noexcept;
    void clear() noexcept { size_ = 0; }

    friend bool operator==(const TEquls& a, const TEquls& b) noexcept;

  private:
    static constexpr std::uint32_t InlineCapacity = 2;

    bool OnHeap() const noexcept { return capacity_ > InlineCapacity; }
    void Release() noexcept;
    void TakeFrom(TEquls& other) noexcept;

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = InlineCapacity;
    union {
        std::int32_t inline_[InlineCapacity];
        std::int32_t* heap_;
    };
};

}  // namespace VocEngine
