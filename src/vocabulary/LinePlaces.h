#pragma once
// The lines of a word list as places in the order it was filled from: a bit for each place of
// the order, set where a line is, and for each 64 places the number of lines before them. The
// lines come in the order's order, so line r is the place of the r-th bit set. A list of a
// million words takes 190 KB, where four bytes a line took 2 MB for half of them.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class TLinePlaces {
  public:
    static constexpr std::size_t BlockPlaces = 64;

    // Room for the lines of an order of `places` places; throws std::bad_alloc before changing
    // anything.
    void Reserve(std::size_t places) {
        const std::size_t blocks = BlocksFor(places);
        bits_.reserve(blocks);
        before_.reserve(blocks);
    }
    // No lines, for an order of `places` places, within the room Reserve made (fewer places
    // when it made less).
    void Reset(std::size_t places) {
        const std::size_t blocks =
            std::min({BlocksFor(places), bits_.capacity(), before_.capacity()});
        bits_.assign(blocks, 0);
        before_.assign(blocks, 0);
        lines_ = 0;
    }
    std::size_t Places() const noexcept { return bits_.size() * BlockPlaces; }
    std::size_t Lines() const noexcept { return lines_; }

    // The lines of places 64 * block .. 64 * block + 63, a bit for each.
    std::uint64_t Block(std::size_t block) const noexcept { return bits_[block]; }
    // Sets them; the blocks of different threads never share memory that is written.
    void SetBlock(std::size_t block, std::uint64_t bits) noexcept { bits_[block] = bits; }
    // After the blocks were set: counts the lines before each of them.
    void CountLines() noexcept {
        std::size_t lines = 0;
        for (std::size_t block = 0; block < bits_.size(); ++block) {
            before_[block] = static_cast<std::uint32_t>(lines);
            lines += static_cast<std::size_t>(std::popcount(bits_[block]));
        }
        lines_ = lines;
    }

    // The place of line `line` (< Lines()).
    std::size_t PlaceOf(std::size_t line) const noexcept {
        const auto target = static_cast<std::uint32_t>(line);
        // The last block with no more lines before it than `line`.
        const std::size_t block =
            static_cast<std::size_t>(std::upper_bound(before_.begin(), before_.end(), target) -
                                     before_.begin()) -
            1;
        std::uint64_t bits = bits_[block];
        for (std::uint32_t skip = target - before_[block]; skip > 0; --skip) bits &= bits - 1;
        return block * BlockPlaces + static_cast<std::size_t>(std::countr_zero(bits));
    }

    // The places of lines `line`, `line` + 1 ... one by one, for walks through many of them.
    class TCursor {
      public:
        TCursor(const TLinePlaces& places, std::size_t line) : places_(places) {
            if (line >= places.Lines()) return;
            const std::size_t place = places.PlaceOf(line);
            block_ = place / BlockPlaces;
            bits_ = places.bits_[block_] >> (place % BlockPlaces) << (place % BlockPlaces);
        }
        // The next line's place; only while lines are left.
        std::size_t Next() noexcept {
            while (bits_ == 0) bits_ = places_.bits_[++block_];
            const auto place = static_cast<std::size_t>(std::countr_zero(bits_));
            bits_ &= bits_ - 1;
            return block_ * BlockPlaces + place;
        }

      private:
        const TLinePlaces& places_;
        std::size_t block_ = 0;
        std::uint64_t bits_ = 0;
    };

    void Clear() noexcept {
        bits_.clear();
        before_.clear();
        lines_ = 0;
    }

  private:
    static std::size_t BlocksFor(std::size_t places) {
        return (places + BlockPlaces - 1) / BlockPlaces;
    }

    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> before_;
    std::size_t lines_ = 0;
};
