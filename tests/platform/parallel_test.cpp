// The work of a million words on every core: the sorts give what one std::sort gives, however
// the items fall into buckets and share their keys' bytes (spread, all in one, most in one, few
// keys, too few to split), and chunks produced at once are taken in their order.
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Item {
    std::uint32_t key, index;
};

bool ByKeyThenIndex(const Item& x, const Item& y) {
    return x.key != y.key ? x.key < y.key : x.index < y.index;
}

std::vector<Item> Sorted(std::vector<Item> items) {
    std::sort(items.begin(), items.end(), ByKeyThenIndex);
    return items;
}

struct Spread {
    const char* name;
    std::size_t count;
    std::uint32_t (*key)(std::mt19937&);
};

const Spread spreads[] = {
    {"spread", 300000,
     [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r()); }},
    {"one bucket", 200000,
     [](std::mt19937& r) -> std::uint32_t { return 0x4A000000u | (r() & 0xFFFF); }},
    {"most in one", 250000,
     [](std::mt19937& r) -> std::uint32_t {
         return r() % 10 < 8 ? 0x61610000u | (r() & 0xFF) : static_cast<std::uint32_t>(r());
     }},
    {"few keys", 120000,
     [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r() % 3) << 16; }},
    {"too few to split", 1000,
     [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r()); }},
    {"none", 0, [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r()); }},
};

}  // namespace

TEST(Parallel, SortsOnEveryCoreGiveWhatOneSortGives) {
    std::mt19937 random(20261219);
    for (const Spread& spread : spreads) {
        std::vector<Item> items(spread.count);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i] = {spread.key(random), static_cast<std::uint32_t>(i)};
        const std::vector<Item> expected = Sorted(items);
        const auto same = [&](const auto& got) {
            return got.size() == expected.size() &&
                   std::equal(got.begin(), got.end(), expected.begin(),
                              [](const Item& x, const Item& y) {
                                  return x.key == y.key && x.index == y.index;
                              });
        };

        // By a 64-bit key of the item's key and index: every key differs.
        const auto made = Platform::MakeSortedOnCores<Item>(
            items.size(), [&](std::size_t i) { return items[i].key >> 16; },
            [&](std::size_t i) { return items[i]; },
            [](const Item& x) { return std::uint64_t{x.key} << 32 | x.index; });
        EXPECT_TRUE(same(std::vector<Item>(made.get(), made.get() + items.size())))
            << "made sorted: " << spread.name;

        // By the item's key alone: items of one key together, in any order among themselves.
        const auto byKey = Platform::MakeSortedOnCores<Item>(
            items.size(), [&](std::size_t i) { return items[i].key >> 16; },
            [&](std::size_t i) { return items[i]; },
            [](const Item& x) { return std::uint64_t{x.key} << 32; });
        std::vector<Item> got(byKey.get(), byKey.get() + items.size());
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                                   [](const Item& x, const Item& y) { return x.key < y.key; }))
            << "made sorted by key: " << spread.name;
        std::sort(got.begin(), got.end(), ByKeyThenIndex);
        EXPECT_TRUE(same(got)) << "made sorted by key, the same items: " << spread.name;

        std::vector<Item> sorted = items;
        Platform::SortOnCores(sorted, ByKeyThenIndex);
        EXPECT_TRUE(same(sorted)) << "sorted: " << spread.name;
    }
}

// Pieces made on every core reach the taker whole and in their order; a piece that cannot be
// made, a taker that refuses, or a maker that runs out of memory ends it, with nothing after.
TEST(Parallel, PiecesMadeOnEveryCoreAreTakenInTheirOrder) {
    const auto piece = [](std::size_t k) { return std::string(1 + k % 7, char('a' + k % 26)); };
    const auto make = [&](std::size_t k, std::string& into) {
        into = piece(k);
        return true;
    };
    for (const std::size_t count : {0u, 1u, 2u, 3u, 500u}) {
        std::string taken, expected;
        for (std::size_t k = 0; k < count; ++k) expected += piece(k);
        EXPECT_TRUE(Platform::MakeInOrderOnCores(count, make, [&](std::string_view p) {
            taken += p;
            return true;
        }));
        EXPECT_EQ(taken, expected) << count << " pieces";
    }

    std::size_t takes = 0;
    EXPECT_FALSE(Platform::MakeInOrderOnCores(
        500, [&](std::size_t k, std::string& into) { return make(k, into) && k != 321; },
        [&](std::string_view) { return ++takes, true; }));
    EXPECT_EQ(takes, 321u) << "the pieces before the one that could not be made";

    takes = 0;
    EXPECT_FALSE(
        Platform::MakeInOrderOnCores(500, make, [&](std::string_view) { return ++takes < 100; }));
    EXPECT_EQ(takes, 100u);

    // Out of memory stays out of memory; no piece from the one that failed on is taken.
    takes = 0;
    EXPECT_THROW(Platform::MakeInOrderOnCores(
                     500,
                     [&](std::size_t k, std::string& into) {
                         if (k == 77) throw std::bad_alloc();
                         return make(k, into);
                     },
                     [&](std::string_view) { return ++takes, true; }),
                 std::bad_alloc);
    EXPECT_LE(takes, 77u);

    // A taker that throws (the disk's error as an exception) ends the helpers too.
    takes = 0;
    EXPECT_THROW(Platform::MakeInOrderOnCores(500, make,
                                              [&](std::string_view) -> bool {
                                                  if (++takes == 50) throw std::runtime_error("");
                                                  return true;
                                              }),
                 std::runtime_error);
    EXPECT_EQ(takes, 50u);
}

// The ranges cover every index once, also when a piece splits its own work again and when two
// threads split work at once; a piece that throws has its exception reach the caller after the
// others have ended, and the next call runs as before.
TEST(Parallel, RangesOnEveryCoreCoverEachIndexOnce) {
    const auto cover = [](std::size_t count, bool nested) {
        std::vector<std::atomic<int>> seen(count);
        std::vector<std::atomic<int>> inner(nested ? 50000 : 0);
        Platform::ForRangesOnCores(count, 1000, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ++seen[i];
            if (nested && begin == 0)
                Platform::ForRangesOnCores(inner.size(), 1000, [&](std::size_t b, std::size_t e) {
                    for (std::size_t i = b; i < e; ++i) ++inner[i];
                });
        });
        const auto once = [](const std::vector<std::atomic<int>>& all) {
            return std::all_of(all.begin(), all.end(),
                               [](const std::atomic<int>& n) { return n == 1; });
        };
        return once(seen) && once(inner);
    };
    EXPECT_TRUE(cover(100000, false));
    EXPECT_TRUE(cover(100000, true));
    bool otherCovered = true;
    std::thread other([&] {
        for (int round = 0; round < 50; ++round) otherCovered = cover(30000, false) && otherCovered;
    });
    bool covered = true;
    for (int round = 0; round < 50; ++round) covered = cover(30000, round % 2 == 0) && covered;
    other.join();
    EXPECT_TRUE(covered);
    EXPECT_TRUE(otherCovered);

    // The exception reaches the caller as itself, once no piece runs any more.
    std::atomic<int> running = 0;
    EXPECT_THROW(Platform::ForRangesOnCores(64000, 1000,
                                            [&](std::size_t begin, std::size_t) {
                                                ++running;
                                                if (begin != 0)
                                                    std::this_thread::sleep_for(
                                                        std::chrono::milliseconds(20));
                                                --running;
                                                if (begin == 0) throw std::bad_alloc();
                                            }),
                 std::bad_alloc);
    EXPECT_EQ(running, 0);
    EXPECT_TRUE(cover(100000, false));
}
