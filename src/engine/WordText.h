#pragma once
// The texts of a word (its text, its pronunciation) and its list of notes, in as few bytes as
// the table can hold a million of: a word's text of up to 15 bytes lives inside the word, a
// longer one in a block of its own (WordBlocks), and a word without notes keeps a null pointer. A
// std::string takes 32 bytes and an empty vector 24, which made a word 120 bytes.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/WordBlocks.h"

namespace VocEngine {

class TWordText {
  public:
    static constexpr std::size_t InlineCapacity = 15;

    TWordText() noexcept = default;
    TWordText(std::string_view text) { Assign(text.data(), text.size()); }  // NOLINT: as a string
    TWordText(const char* text) : TWordText(std::string_view(text)) {}      // NOLINT
    TWordText(const TWordText& other) { Assign(other.data(), other.size()); }
    TWordText(TWordText&& other) noexcept { TakeFrom(other); }
    ~TWordText() { Release(); }

    TWordText& operator=(const TWordText& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    TWordText& operator=(TWordText&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    TWordText& operator=(std::string_view text) {
        assign(text.data(), text.size());
        return *this;
    }
    TWordText& operator=(const char* text) { return *this = std::string_view(text); }

    // Replaces the text; on std::bad_alloc the old text stays. The bytes must not lie inside
    // this text.
    void assign(const char* text, std::size_t size) {
        TWordText fresh;
        fresh.Assign(text, size);
        Release();
        TakeFrom(fresh);
    }
    void clear() noexcept {
        Release();
        std::memset(bytes_, 0, sizeof bytes_);
    }
    void swap(TWordText& other) noexcept {
        unsigned char kept[sizeof bytes_];
        std::memcpy(kept, bytes_, sizeof bytes_);
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memcpy(other.bytes_, kept, sizeof bytes_);
    }

    std::size_t size() const noexcept {
        if (Inline()) return bytes_[0] >> 1;
        const unsigned char* block = Block();
        if (!block) return 0;
        std::uint32_t size = 0;
        std::memcpy(&size, block, sizeof size);
        return size;
    }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept {
        if (Inline()) return reinterpret_cast<const char*>(bytes_ + 1);
        const unsigned char* block = Block();
        return block ? reinterpret_cast<const char*>(block + sizeof(std::uint32_t))
                     : reinterpret_cast<const char*>(bytes_ + 1);
    }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t k) const noexcept { return data()[k]; }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT: reads as a string
    std::string str() const { return std::string(view()); }

    friend bool operator==(const TWordText& a, const TWordText& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const TWordText& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const TWordText& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend auto operator<=>(const TWordText& a, const TWordText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend auto operator<=>(const TWordText& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend auto operator<=>(const TWordText& a, const char* b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const TWordText& text) {
        return out << text.view();
    }
    friend std::string operator+(const TWordText& a, std::string_view b) {
        std::string joined(a.view());
        joined.append(b);
        return joined;
    }
    friend std::string operator+(std::string_view a, const TWordText& b) {
        std::string joined(a);
        joined.append(b.view());
        return joined;
    }

  private:
    // bytes_[0] odd: the text is inline, its size in the upper seven bits and its bytes after
    // it. Otherwise the first eight bytes are a pointer (null for the empty text) to the size
    // as four bytes and then the text; blocks are aligned, so the pointer's lowest bit is
    // never set.
    static_assert(std::endian::native == std::endian::little);

    bool Inline() const noexcept { return bytes_[0] & 1u; }
    const unsigned char* Block() const noexcept {
        unsigned char* block = nullptr;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    void Assign(const char* text, std::size_t size) {
        if (size <= InlineCapacity) {
            std::memset(bytes_, 0, sizeof bytes_);
            if (size == 0) return;
            bytes_[0] = static_cast<unsigned char>(size << 1 | 1u);
            std::memcpy(bytes_ + 1, text, size);
            return;
        }
        if (size > UINT32_MAX - sizeof(std::uint32_t)) throw std::bad_alloc();
        auto* block = static_cast<unsigned char*>(WordBlocks::Take(sizeof(std::uint32_t) + size));
        const auto stored = static_cast<std::uint32_t>(size);
        std::memcpy(block, &stored, sizeof stored);
        std::memcpy(block + sizeof stored, text, size);
        std::memset(bytes_, 0, sizeof bytes_);
        std::memcpy(bytes_, &block, sizeof block);
    }
    void Release() noexcept {
        if (Inline()) return;
        if (unsigned char* block = const_cast<unsigned char*>(Block()))
            WordBlocks::Give(block, sizeof(std::uint32_t) + size());
    }
    // This text must hold no allocation of its own; leaves `other` empty.
    void TakeFrom(TWordText& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }

    alignas(8) unsigned char bytes_[16] = {};
};

// A word's notes: Notes[k] belongs to Equls[k]. Used like a vector of texts; the list is one
// block (WordBlocks: its size, its room, then the texts), made only while it is not empty, and a
// note of up to 15 bytes lives inside it: a word with one short note takes 24 bytes for it, where a
// list of strings took 40 and a vector behind a pointer 80.
class TNotes {
  public:
    using value_type = TWordText;
    using size_type = std::size_t;
    using iterator = TWordText*;
    using const_iterator = const TWordText*;

    TNotes() noexcept = default;
    TNotes(std::initializer_list<std::string_view> notes) { Append(notes.begin(), notes.end()); }
    explicit TNotes(std::size_t count) { resize(count); }
    TNotes(const std::vector<std::string>& notes) {  // NOLINT: as the vector it stands for
        Append(notes.data(), notes.data() + notes.size());
    }
    TNotes(const TNotes& other) { Append(other.begin(), other.end()); }
    TNotes(TNotes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ~TNotes() { Release(); }
    TNotes& operator=(const TNotes& other) {
        if (this != &other) {
            TNotes copy(other);
            swap(copy);
        }
        return *this;
    }
    TNotes& operator=(TNotes&& other) noexcept {
        if (this != &other) {
            Release();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }

    std::size_t size() const noexcept { return block_ ? block_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    TWordText& operator[](std::size_t k) noexcept { return begin()[k]; }
    const TWordText& operator[](std::size_t k) const noexcept { return begin()[k]; }
    TWordText& front() noexcept { return *begin(); }
    const TWordText& front() const noexcept { return *begin(); }
    iterator begin() noexcept { return block_ ? Items(block_) : nullptr; }
    iterator end() noexcept { return begin() + size(); }
    const_iterator begin() const noexcept { return block_ ? Items(block_) : nullptr; }
    const_iterator end() const noexcept { return begin() + size(); }

    void resize(std::size_t count) {
        if (count == 0) {
            clear();
            return;
        }
        Reserve(count);
        while (block_->size > count) Items(block_)[--block_->size].~TWordText();
        while (block_->size < count) {
            new (Items(block_) + block_->size) TWordText();
            ++block_->size;
        }
    }
    void assign(std::size_t count, std::string_view note) {
        TNotes fresh;
        for (std::size_t k = 0; k < count; ++k) fresh.push_back(note);
        swap(fresh);
    }
    void push_back(std::string_view note) {
        TWordText copy(note);
        Reserve(size() + 1);
        new (Items(block_) + block_->size) TWordText(std::move(copy));
        ++block_->size;
    }
    iterator erase(const_iterator at) noexcept {
        const auto k = static_cast<std::size_t>(at - begin());
        TWordText* items = Items(block_);
        for (std::size_t i = k; i + 1 < block_->size; ++i) items[i] = std::move(items[i + 1]);
        items[--block_->size].~TWordText();
        return begin() + k;
    }
    void clear() noexcept { Release(); }
    void swap(TNotes& other) noexcept { std::swap(block_, other.block_); }

    friend bool operator==(const TNotes& a, const TNotes& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TNotes& a, const std::vector<std::string>& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const TWordText& x, const std::string& y) { return x == y; });
    }

  private:
    struct alignas(TWordText) Block {
        std::uint32_t size;
        std::uint32_t room;
    };
    static_assert(sizeof(Block) == 8);
    static TWordText* Items(Block* block) noexcept {
        return reinterpret_cast<TWordText*>(block + 1);
    }
    static const TWordText* Items(const Block* block) noexcept {
        return reinterpret_cast<const TWordText*>(block + 1);
    }
    static std::size_t BlockBytes(std::size_t room) noexcept {
        return sizeof(Block) + room * sizeof(TWordText);
    }

    // Room for `count` notes; the texts move into a larger block when they must.
    void Reserve(std::size_t count) {
        if (block_ && block_->room >= count) return;
        if (count > UINT32_MAX) throw std::bad_alloc();
        const std::size_t room = std::min<std::size_t>(std::max(count, size() * 2), UINT32_MAX);
        auto* grown = static_cast<Block*>(WordBlocks::Take(BlockBytes(room)));
        grown->size = 0;
        grown->room = static_cast<std::uint32_t>(room);
        for (TWordText& note : *this) {
            new (Items(grown) + grown->size) TWordText(std::move(note));
            ++grown->size;
        }
        Release();
        block_ = grown;
    }
    // For the constructors: a copy that runs out of memory leaves nothing behind.
    template <class It>
    void Append(It first, It last) {
        try {
            for (; first != last; ++first) push_back(std::string_view(*first));
        } catch (...) {
            Release();
            throw;
        }
    }
    void Release() noexcept {
        if (!block_) return;
        for (TWordText& note : *this) note.~TWordText();
        WordBlocks::Give(block_, BlockBytes(block_->room));
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

}  // namespace VocEngine
