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
#include <iterator>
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

// A word's notes: Notes[k] belongs to Equls[k]. Read like a vector of texts, each note a
// std::string_view, and changed through the members below. The notes lie one after the other in
// one block (WordBlocks), made only while the list is not empty: their number and their bytes,
// then each note's size (seven bits a byte, as many bytes as it needs) and its text. A word
// with one short note takes 16 bytes for it, where a list of texts took 24 and a long note 32 or
// 48 more of its own.
class TNotes {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() noexcept = default;
        std::string_view operator*() const noexcept { return Read(at_).first; }
        const_iterator& operator++() noexcept {
            at_ = Read(at_).second;
            return *this;
        }
        const_iterator operator++(int) noexcept {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const_iterator a, const_iterator b) noexcept {
            return a.at_ == b.at_;
        }

      private:
        friend class TNotes;
        explicit const_iterator(const unsigned char* at) noexcept : at_(at) {}
        const unsigned char* at_ = nullptr;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    TNotes() noexcept = default;
    TNotes(std::initializer_list<std::string_view> notes) {
        Make(notes.size(), [&](std::size_t k) { return notes.begin()[k]; });
    }
    explicit TNotes(std::size_t count) {
        Make(count, [](std::size_t) { return std::string_view(); });
    }
    TNotes(const std::vector<std::string>& notes) {  // NOLINT: as the vector it stands for
        Make(notes.size(), [&](std::size_t k) { return std::string_view(notes[k]); });
    }
    TNotes(const TNotes& other) {
        if (other.block_) {
            block_ = static_cast<unsigned char*>(WordBlocks::Take(other.BlockBytes()));
            std::memcpy(block_, other.block_, other.BlockBytes());
        }
    }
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

    std::size_t size() const noexcept { return block_ ? Head().count : 0; }
    bool empty() const noexcept { return size() == 0; }
    // k < size(); each walks the notes before it.
    std::string_view operator[](std::size_t k) const noexcept {
        const_iterator at = begin();
        for (; k > 0; --k) ++at;
        return *at;
    }
    std::string_view front() const noexcept { return *begin(); }
    const_iterator begin() const noexcept {
        return const_iterator(block_ ? block_ + sizeof(THead) : nullptr);
    }
    const_iterator end() const noexcept {
        return const_iterator(block_ ? block_ + BlockBytes() : nullptr);
    }

    // Replaces the notes with `count` of them, note k being noteAt(k) (a std::string_view, which
    // may lie in these notes). On std::bad_alloc the notes stay as they were; so for all below.
    template <class NoteAt>
    void Make(std::size_t count, NoteAt noteAt) {
        if (count == 0) {
            clear();
            return;
        }
        if (count > UINT32_MAX) throw std::bad_alloc();
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t size = std::string_view(noteAt(k)).size();
            bytes += SizeBytes(size) + size;
        }
        if (bytes > UINT32_MAX - sizeof(THead)) throw std::bad_alloc();
        auto* fresh = static_cast<unsigned char*>(WordBlocks::Take(sizeof(THead) + bytes));
        const THead head{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(bytes)};
        std::memcpy(fresh, &head, sizeof head);
        unsigned char* at = fresh + sizeof head;
        for (std::size_t k = 0; k < count; ++k) {
            const auto& made = noteAt(k);  // a text made for the call lives through it
            const std::string_view note(made);
            at = WriteSize(at, note.size());
            if (!note.empty()) std::memcpy(at, note.data(), note.size());
            at += note.size();
        }
        Release();
        block_ = fresh;
    }
    // `count` notes: note k is `note` (none when k >= count), the others the ones there were,
    // empty past their end.
    void MakeWith(std::size_t count, std::size_t k, std::string_view note) {
        const std::vector<std::string_view> notes = Views();
        Make(count, [&](std::size_t i) {
            return i == k ? note : i < notes.size() ? notes[i] : std::string_view();
        });
    }
    // Note k (k < size()) becomes `note`.
    void Set(std::size_t k, std::string_view note) { MakeWith(size(), k, note); }
    // Takes note k (k < size()) out; the ones after it move up.
    void Erase(std::size_t k) {
        const std::vector<std::string_view> notes = Views();
        Make(notes.size() - 1, [&](std::size_t i) { return notes[i < k ? i : i + 1]; });
    }
    // Empty notes added at the end, or the last ones taken off.
    void resize(std::size_t count) { MakeWith(count, count, {}); }
    void assign(std::size_t count, std::string_view note) {
        Make(count, [&](std::size_t) { return note; });
    }
    void push_back(std::string_view note) { MakeWith(size() + 1, size(), note); }
    void clear() noexcept { Release(); }
    void swap(TNotes& other) noexcept { std::swap(block_, other.block_); }

    friend bool operator==(const TNotes& a, const TNotes& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TNotes& a, const std::vector<std::string>& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](std::string_view x, const std::string& y) { return x == y; });
    }

  private:
    struct THead {
        std::uint32_t count;
        std::uint32_t bytes;  // of the notes after the head
    };

    static std::size_t SizeBytes(std::size_t size) noexcept {
        std::size_t bytes = 1;
        for (; size >= 0x80; size >>= 7) ++bytes;
        return bytes;
    }
    static unsigned char* WriteSize(unsigned char* at, std::size_t size) noexcept {
        for (; size >= 0x80; size >>= 7) *at++ = static_cast<unsigned char>(size | 0x80);
        *at++ = static_cast<unsigned char>(size);
        return at;
    }
    // The note at `at` and where the next one begins.
    static std::pair<std::string_view, const unsigned char*> Read(
        const unsigned char* at) noexcept {
        std::size_t size = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = *at++;
            size |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        return {std::string_view(reinterpret_cast<const char*>(at), size), at + size};
    }

    THead Head() const noexcept {
        THead head{};
        std::memcpy(&head, block_, sizeof head);
        return head;
    }
    std::size_t BlockBytes() const noexcept { return sizeof(THead) + Head().bytes; }
    std::vector<std::string_view> Views() const { return {begin(), end()}; }
    void Release() noexcept {
        if (!block_) return;
        WordBlocks::Give(block_, BlockBytes());
        block_ = nullptr;
    }

    unsigned char* block_ = nullptr;
};

}  // namespace VocEngine
