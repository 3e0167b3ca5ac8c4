#pragma once
// The texts of a word (its text, its pronunciation) and its list of notes, in as few bytes as
// the table can hold a million of: a word's text of up to 15 bytes lives inside the word, a
// longer one in an allocation of its own, and a word without notes keeps a null pointer. A
// std::string takes 32 bytes and an empty vector 24, which made a word 120 bytes.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
        auto* block = new unsigned char[sizeof(std::uint32_t) + size];
        const auto stored = static_cast<std::uint32_t>(size);
        std::memcpy(block, &stored, sizeof stored);
        std::memcpy(block + sizeof stored, text, size);
        std::memset(bytes_, 0, sizeof bytes_);
        std::memcpy(bytes_, &block, sizeof block);
    }
    void Release() noexcept {
        if (Inline()) return;
        delete[] Block();
    }
    // This text must hold no allocation of its own; leaves `other` empty.
    void TakeFrom(TWordText& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }

    alignas(8) unsigned char bytes_[16] = {};
};

// A word's notes: Notes[k] belongs to Equls[k]. Read like a vector of texts, each note a
// std::string_view, and changed through the members below. A word without notes (most of them)
// keeps a null pointer, 8 bytes, where an empty vector took 24.
class TNotes {
  public:
    using const_iterator = std::vector<TWordText>::const_iterator;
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
    TNotes(const TNotes& other)
        : notes_(other.notes_ ? std::make_unique<std::vector<TWordText>>(*other.notes_) : nullptr) {
    }
    TNotes(TNotes&& other) noexcept = default;
    TNotes& operator=(const TNotes& other) {
        if (this != &other) {
            TNotes copy(other);
            swap(copy);
        }
        return *this;
    }
    TNotes& operator=(TNotes&& other) noexcept = default;

    std::size_t size() const noexcept { return notes_ ? notes_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    // k < size()
    std::string_view operator[](std::size_t k) const noexcept { return (*notes_)[k]; }
    std::string_view front() const noexcept { return notes_->front(); }
    const_iterator begin() const noexcept { return notes_ ? notes_->cbegin() : const_iterator(); }
    const_iterator end() const noexcept { return notes_ ? notes_->cend() : const_iterator(); }

    // Replaces the notes with `count` of them, note k being noteAt(k) (a std::string_view, which
    // may lie in these notes). On std::bad_alloc the notes stay as they were; so for all below.
    template <class NoteAt>
    void Make(std::size_t count, NoteAt noteAt) {
        if (count == 0) {
            clear();
            return;
        }
        auto fresh = std::make_unique<std::vector<TWordText>>();
        fresh->reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const auto& made = noteAt(k);  // a text made for the call lives through it
            fresh->emplace_back(std::string_view(made));
        }
        notes_ = std::move(fresh);
    }
    // `count` notes: note k is `note` (none when k >= count), the others the ones there were,
    // empty past their end.
    void MakeWith(std::size_t count, std::size_t k, std::string_view note) {
        if (count == 0) {
            clear();
            return;
        }
        TWordText text(note);  // before anything changes: the note may lie in these notes
        if (!notes_) notes_ = std::make_unique<std::vector<TWordText>>();
        notes_->resize(count);
        if (k < count) (*notes_)[k] = std::move(text);
    }
    // Note k (k < size()) becomes `note`.
    void Set(std::size_t k, std::string_view note) { (*notes_)[k] = note; }
    // Takes note k (k < size()) out; the ones after it move up.
    void Erase(std::size_t k) {
        notes_->erase(notes_->begin() + static_cast<std::ptrdiff_t>(k));
        if (notes_->empty()) clear();
    }
    // Empty notes added at the end, or the last ones taken off.
    void resize(std::size_t count) {
        if (count == 0) {
            clear();
            return;
        }
        if (!notes_) notes_ = std::make_unique<std::vector<TWordText>>();
        notes_->resize(count);
    }
    void assign(std::size_t count, std::string_view note) {
        Make(count, [&](std::size_t) { return note; });
    }
    void push_back(std::string_view note) { MakeWith(size() + 1, size(), note); }
    void clear() noexcept { notes_.reset(); }
    void swap(TNotes& other) noexcept { notes_.swap(other.notes_); }

    friend bool operator==(const TNotes& a, const TNotes& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TNotes& a, const std::vector<std::string>& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const TWordText& x, const std::string& y) { return x == y; });
    }

  private:
    std::unique_ptr<std::vector<TWordText>> notes_;
};

}  // namespace VocEngine
