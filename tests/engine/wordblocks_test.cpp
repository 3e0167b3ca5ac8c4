#include "engine/WordBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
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

bool Intact(const TTaken& t) {
    return std::all_of(t.block, t.block + t.bytes, [&](unsigned char c) { return c == t.mark; });
}

// Blocks of every size up to past the largest a chunk gives, taken on several threads at once
// (each cutting its own chunks) and filled. Half go back on another thread while they are still
// being taken from the same chunks, the rest afterwards in any order: no block overlaps another
// or is written over while it is held, and each is aligned for the words' pointers.
// AddressSanitizer (make asan) also sees a block read past its end or after it was given back.
TEST(WordBlocks, BlocksOfManyThreadsKeepTheirBytesAndGoBackAnywhere) {
    constexpr int Threads = 4;
    std::vector<std::vector<TTaken>> kept(Threads);
    std::mutex lock;
    std::vector<TTaken> handed;
    std::atomic<bool> taking = true;
    std::atomic<bool> overwritten = false;
    std::thread giver([&] {
        std::vector<TTaken> batch;
        for (bool last = false; !last;) {
            last = !taking;
            {
                const std::lock_guard<std::mutex> held(lock);
                batch.swap(handed);
            }
            for (const TTaken& t : batch) {
                if (!Intact(t)) overwritten = true;
                WordBlocks::Give(t.block, t.bytes);
            }
            batch.clear();
        }
    });
    std::vector<std::thread> fillers;
    for (int t = 0; t < Threads; ++t) {
        fillers.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            for (int i = 0; i < 30000; ++i) {
                const std::size_t bytes = i % 500 == 0 ? 1000 + random() % 50 : 1 + random() % 64;
                auto* block = static_cast<unsigned char*>(WordBlocks::Take(bytes));
                const auto mark = static_cast<unsigned char>(random());
                std::memset(block, mark, bytes);
                if (i % 2 == 0) {
                    kept[static_cast<std::size_t>(t)].push_back({block, bytes, mark});
                } else {
                    const std::lock_guard<std::mutex> held(lock);
                    handed.push_back({block, bytes, mark});
                }
            }
        });
    }
    for (std::thread& filler : fillers) filler.join();
    taking = false;
    giver.join();
    EXPECT_FALSE(overwritten) << "a block handed over was written over before it went back";

    std::vector<TTaken> all;
    for (const auto& mine : kept) all.insert(all.end(), mine.begin(), mine.end());
    for (const TTaken& t : all) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(t.block) % 8, 0u);
        ASSERT_TRUE(Intact(t)) << "a block of " << t.bytes << " bytes was written over";
    }
    std::shuffle(all.begin(), all.end(), std::mt19937(9));
    for (std::size_t k = 0; k < all.size(); ++k) {
        WordBlocks::Give(all[k].block, all[k].bytes);
        // The blocks still held keep their bytes while others around them go back.
        if (k % 1000 == 0 && k + 1 < all.size()) {
            ASSERT_TRUE(Intact(all[k + 1]));
        }
    }
}

}  // namespace
