#pragma once
// Work on a million words split over the machine's cores, on Qt's global thread pool and the
// calling thread. The call returns when all chunks are done; an exception of a chunk (running out
// of memory) reaches the caller as itself once none is running any more. The chunks share nothing
// but what the caller hands them, and call nothing of the windows.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Memory.h"

namespace Platform {

// How many chunks a big job is split into: the cores the system gives the program (1 or more).
std::size_t Cores();

// Calls `piece(begin, end)` for consecutive ranges that cover 0 .. count, up to Cores() of them
// at once; a count below `least` per chunk is done in one chunk on the calling thread. After an
// exception, chunks not yet begun are left out.
void ForRangesOnCores(std::size_t count, std::size_t least,
                      const std::function<void(std::size_t begin, std::size_t end)>& piece);

// Chunks 0 .. count-1 made by `make(k, into)` (into an empty string; false: this chunk cannot
// be made) on every core and handed to `take` on the calling thread in their order, as soon as
// they are ready, two chunks per core at a time. False as soon as a chunk cannot be made or `take`
// says false; an exception of `make` (running out of memory) reaches the caller. No chunk after
// one that failed is taken.
bool MakeInOrderOnCores(std::size_t count,
                        const std::function<bool(std::size_t k, std::string& into)>& make,
                        const std::function<bool(std::string_view piece)>& take);

// Makes the `bytes` of memory that hold no objects yet (a vector's capacity before it grows into
// it) resident, on every core: a fresh process's pages are slow to touch first, and are then
// touched at once instead of on one core. What the memory holds afterwards is not said.
void TouchOnCores(void* memory, std::size_t bytes);

// std::sort over all cores: the halves (quarters ...) sorted at once, then merged, the merges
// of a level at once. Small ranges are sorted in place at once.
template <class Iterator, class Less>
void SortOnCores(Iterator begin, Iterator end, Less less) {
    constexpr std::size_t Least = 1u << 15;
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const std::size_t pieces = std::min(Cores(), std::max<std::size_t>(size / Least, 1));
    if (pieces < 2) {
        std::sort(begin, end, less);
        return;
    }
    const auto at = [&](std::size_t k) {
        return begin + static_cast<std::ptrdiff_t>(size * std::min(k, pieces) / pieces);
    };
    ForRangesOnCores(pieces, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) std::sort(at(k), at(k + 1), less);
    });
    for (std::size_t width = 1; width < pieces; width *= 2) {
        const std::size_t merges = (pieces - width + 2 * width - 1) / (2 * width);
        ForRangesOnCores(merges, 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t m = first; m < last; ++m) {
                const std::size_t k = m * 2 * width;
                std::inplace_merge(at(k), at(k + width), at(k + 2 * width), less);
            }
        });
    }
}

template <class T, class Less>
void SortOnCores(std::vector<T>& items, Less less) {
    SortOnCores(items.begin(), items.end(), less);
}

// Sorts items whose 64-bit keys, `keyOf(item)`, share their first `byte` bytes by the rest of
// their keys, a byte at a time from the most significant (a radix sort in place): each byte
// splits the items into up to 256 runs, each run then split by the next byte. Where keys mostly
// differ this makes no comparisons, which take most of a std::sort's time. Items of the same key
// are left in no particular order.
template <class T, class KeyOf>
void SortByKey(T* begin, T* end, int byte, KeyOf keyOf) {
    constexpr std::ptrdiff_t Small = 64;
    for (; byte < 8 && end - begin > Small; ++byte) {
        const int shift = 56 - 8 * byte;
        const auto digit = [&](const T& item) {
            return static_cast<std::size_t>(keyOf(item) >> shift) & 0xFF;
        };
        std::array<std::size_t, 256> counts{};
        for (const T* p = begin; p < end; ++p) ++counts[digit(*p)];
        // All in one run: on to the next byte, nothing moved.
        if (counts[digit(*begin)] == static_cast<std::size_t>(end - begin)) continue;
        std::array<T*, 256> next, stop;
        T* at = begin;
        for (std::size_t d = 0; d < 256; ++d) {
            next[d] = at;
            at += counts[d];
            stop[d] = at;
        }
        // Each item is swapped straight into the next free place of its run.
        for (std::size_t d = 0; d < 256; ++d) {
            while (next[d] < stop[d]) {
                const std::size_t to = digit(*next[d]);
                if (to == d)
                    ++next[d];
                else
                    std::swap(*next[d], *next[to]++);
            }
        }
        for (std::size_t d = 0; d < 256; ++d)
            if (counts[d] > 1) SortByKey(stop[d] - counts[d], stop[d], byte + 1, keyOf);
        return;
    }
    if (byte < 8)
        std::sort(begin, end, [&](const T& x, const T& y) { return keyOf(x) < keyOf(y); });
}

// The items made by `make(i)` for i in 0 .. count-1, sorted by their 64-bit keys, `keyOf(item)`
// (items of the same key in no particular order), on every core, in no more memory than the
// items: each is counted into its bucket by `bucketOf(i)` (its key's top 16 bits, found without
// making the item), made straight at its bucket's place, and then each bucket is sorted alone
// (SortByKey). Buckets too big for one core are sorted on all of them.
template <class T, class BucketOf, class Make, class KeyOf>
std::unique_ptr<T[]> MakeSortedOnCores(std::size_t count, BucketOf bucketOf, Make make,
                                       KeyOf keyOf) {
    // Places are counted in 32 bits: the tables sorted so are indexed so too.
    constexpr std::size_t Buckets = std::size_t{1} << 16;
    constexpr std::size_t Least = 1u << 15;
    // Not cleared first: each item is written once, on the core that makes it, where its page is
    // then first touched (a fresh process's memory is slow to touch on one core).
    std::unique_ptr<T[]> items = std::make_unique_for_overwrite<T[]>(count);
    const std::size_t ranges = std::min(Cores(), std::max<std::size_t>(count / Least, 1));
    if (ranges < 2) {
        for (std::size_t i = 0; i < count; ++i) items[i] = make(i);
        SortByKey(items.get(), items.get() + count, 0, keyOf);
        return items;
    }
    // places[r * Buckets + b]: where range r's first item of bucket b goes. Each range counts in
    // memory of its own: counters of several cores in one cache line would make every count wait.
    std::vector<std::uint32_t> places(ranges * Buckets, 0);
    const auto rangeOf = [&](std::size_t r) {
        return std::pair{count * r / ranges, count * (r + 1) / ranges};
    };
    ForRangesOnCores(ranges, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t r = first; r < last; ++r) {
            for (auto [i, end] = rangeOf(r); i < end; ++i) ++places[r * Buckets + bucketOf(i)];
        }
    });
    std::vector<std::size_t> starts(Buckets + 1, 0);
    for (std::size_t b = 0, at = 0; b < Buckets; ++b) {
        starts[b] = at;
        for (std::size_t r = 0; r < ranges; ++r) {
            const std::size_t n = places[r * Buckets + b];
            places[r * Buckets + b] = static_cast<std::uint32_t>(at);
            at += n;
        }
    }
    starts[Buckets] = count;
    ForRangesOnCores(ranges, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t r = first; r < last; ++r) {
            // Each item goes to a place far from the last: the place of one a few ahead is
            // asked for early.
            for (auto [i, end] = rangeOf(r); i < end; ++i) {
                if (i + 16 < end)
                    __builtin_prefetch(&items[places[r * Buckets + bucketOf(i + 16)]], 1);
                items[places[r * Buckets + bucketOf(i)]++] = make(i);
            }
        }
    });
    std::vector<std::uint32_t>().swap(places);
    // Buckets in groups of about equal size, a group to a core; a bucket bigger than a group's
    // share is left to SortOnCores.
    const std::size_t share = count / ranges + 1;
    const auto sortBucket = [&](std::size_t b) {
        SortByKey(items.get() + starts[b], items.get() + starts[b + 1], 2, keyOf);
    };
    std::vector<std::size_t> groups{0}, big;
    for (std::size_t b = 0, size = 0; b < Buckets; ++b) {
        const std::size_t n = starts[b + 1] - starts[b];
        if (n > share)
            big.push_back(b);
        else
            size += n;
        if (size >= share) {
            groups.push_back(b + 1);
            size = 0;
        }
    }
    if (groups.back() != Buckets) groups.push_back(Buckets);
    ForRangesOnCores(groups.size() - 1, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t g = first; g < last; ++g)
            for (std::size_t b = groups[g]; b < groups[g + 1]; ++b)
                if (starts[b + 1] - starts[b] <= share) sortBucket(b);
    });
    for (const std::size_t b : big)
        SortOnCores(items.get() + starts[b], items.get() + starts[b + 1],
                    [&](const T& x, const T& y) { return keyOf(x) < keyOf(y); });
    return items;
}

}  // namespace Platform
