// The sorts on every core give what one std::sort gives, however the items fall into buckets:
// spread, all in one, most in one, and too few to split.
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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
    {"spread", 300000, [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r()); }},
    {"one bucket", 200000, [](std::mt19937& r) -> std::uint32_t { return 0x4A000000u | (r() & 0xFFFF); }},
    {"most in one", 250000,
     [](std::mt19937& r) -> std::uint32_t {
         return r() % 10 < 8 ? 0x61610000u | (r() & 0xFF) : static_cast<std::uint32_t>(r());
     }},
    {"few keys", 120000, [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r() % 3) << 16; }},
    {"too few to split", 1000, [](std::mt19937& r) -> std::uint32_t { return static_cast<std::uint32_t>(r()); }},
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

        const auto made = Platform::MakeSortedOnCores<Item>(
            items.size(), [&](std::size_t i) { return items[i].key >> 16; },
            [&](std::size_t i) { return items[i]; }, ByKeyThenIndex);
        EXPECT_TRUE(same(made)) << "made sorted: " << spread.name;

        std::vector<Item> sorted = items;
        Platform::SortOnCores(sorted, ByKeyThenIndex);
        EXPECT_TRUE(same(sorted)) << "sorted: " << spread.name;
    }
}
