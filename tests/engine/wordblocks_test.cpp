#include "engine/WordBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace WordBlocks = VocEngine::WordBlocks;

struct TTaken {
    unsigned char* block;
    std::size_t bytes;
    unsigned char mark;
};

// Blocks of every size up to past the largest a chunk gives, taken on several threads at once
// (each cutting its own chunks) and filled: no block overlaps another, each is aligned for the
// words' pointers, and all are given back on another thread in any order. AddressSanitizer
// (make asan) also sees a block read past its end or after it was given back.
TEST(WordBlocks, BlocksOfManyThreadsKeepTheirBytesAndGoBackAnywhere) {
    constexpr int Threads = 4;
    std::vector<std::vector<TTaken>> taken(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&taken, t] {
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            for (int i = 0; i < 30000; ++i) {
                const std::size_t bytes = i % 500 == 0 ? 1000 + random() % 50 : 1 + random() % 64;
                auto* block = static_cast<unsigned char*>(WordBlocks::Take(bytes));
                const auto mark = static_cast<unsigned char>(random());
                std::memset(block, mark, bytes);
                taken[static_cast<std::size_t>(t)].push_back({block, bytes, mark});
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::vector<TTaken> all;
    for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
    for (const TTaken& t : all) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(t.block) % 8, 0u);
        ASSERT_TRUE(
            std::all_of(t.block, t.block + t.bytes, [&](unsigned char c) { return c == t.mark; }))
            << "a block of " << t.bytes << " bytes was written over";
    }
    std::shuffle(all.begin(), all.end(), std::mt19937(9));
    for (std::size_t k = 0; k < all.size(); ++k) {
        WordBlocks::Give(all[k].block, all[k].bytes);
        // The blocks still held keep their bytes while others around them go back.
        if (k % 1000 == 0 && k + 1 < all.size()) {
            const TTaken& held = all[k + 1];
            ASSERT_TRUE(std::all_of(held.block, held.block + held.bytes,
                                    [&](unsigned char c) { return c == held.mark; }));
        }
    }
}

}  // namespace
