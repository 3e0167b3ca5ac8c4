#pragma once
// The ids of a word's equivalents, used like a vector of ids. Most words have one or two of
// them, and those are kept inside the word itself: a vocabulary of a million words then loads
// without a million small allocations, each of which costs a page of fresh memory now and then.
// More than two move to a block of their own (WordBlocks). The list's bytes end three bytes before
// its size, and a word declares it [[no_unique_address]] so that its next small fields take those
// bytes: the list then costs the word 12 bytes, where a size, a room and two ids took 16.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    std::size_t size() const noexcept { return OnHeap() ? Heap()[0] : tag_; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return OnHeap() ? Heap()[1] : InlineCapacity; }
    std::int32_t* data() noexcept {
        return OnHeap() ? reinterpret_cast<std::int32_t*>(Heap() + 2) : ids_;
    }
    const std::int32_t* data() const noexcept {
        return OnHeap() ? reinterpret_cast<const std::int32_t*>(Heap() + 2) : ids_;
    }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }

    std::int32_t& operator[](std::size_t k) noexcept { return data()[k]; }
    const std::int32_t& operator[](std::size_t k) const noexcept { return data()[k]; }

    void reserve(std::size_t wanted);
    void push_back(std::int32_t id) {
        const std::size_t count = size();
        if (count == capacity()) reserve(count * 2);
        data()[count] = id;
        SetSize(count + 1);
    }
    iterator erase(const_iterator at) noexcept;
    void clear() noexcept { SetSize(0); }

    friend bool operator==(const TEquls& a, const TEquls& b) noexcept;

  private:
    static constexpr std::uint8_t InlineCapacity = 2;
    static constexpr std::uint8_t OnHeapTag = 0xFF;

    // Beyond two, ids_ holds a pointer to the size, the room and then the ids, all of
    // four bytes.
    bool OnHeap() const noexcept { return tag_ == OnHeapTag; }
    std::uint32_t* Heap() const noexcept {
        std::uint32_t* block = nullptr;
        std::memcpy(&block, ids_, sizeof block);
        return block;
    }
    void SetSize(std::size_t count) noexcept {
        if (OnHeap())
            Heap()[0] = static_cast<std::uint32_t>(count);
        else
            tag_ = static_cast<std::uint8_t>(count);
    }
    void Release() noexcept;
    void TakeFrom(TEquls& other) noexcept;

    // Only these fields are ever written, never the object whole: the bytes after tag_ may
    // belong to the word.
    std::int32_t ids_[InlineCapacity] = {};
    std::uint8_t tag_ = 0;  // the number of ids inside, or OnHeapTag
};

}  // namespace VocEngine
