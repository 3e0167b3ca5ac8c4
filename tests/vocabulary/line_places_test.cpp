#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vocabulary/LinePlaces.h"

namespace {

// Lines set at random places, dense, sparse, in runs and with long empty stretches, for orders
// of sizes around the blocks' 64 places: each line's place, and a walk from any line, give the
// places in order, as a list of them would.
TEST(LinePlaces, EachLineIsThePlaceOfItsSetBitInOrder) {
    std::mt19937 random(20261220);
    for (const std::size_t places : {1u, 63u, 64u, 65u, 1000u, 4096u, 10007u}) {
        for (const unsigned every : {1u, 2u, 9u, 200u, 5000u}) {
            std::vector<std::size_t> expected;
            for (std::size_t place = 0; place < places; ++place)
                if (random() % every == 0 && (place / 700) % 3 != 1) expected.push_back(place);
            TLinePlaces lines;
            lines.Reserve(places);
            lines.Reset(places);
            ASSERT_GE(lines.Places(), places);
            for (std::size_t block = 0; block * 64 < places; ++block) {
                std::uint64_t bits = 0;
                for (const std::size_t place : expected)
                    if (place / 64 == block) bits |= std::uint64_t{1} << (place % 64);
                lines.SetBlock(block, bits);
            }
            lines.CountLines();
            ASSERT_EQ(lines.Lines(), expected.size()) << places << " places, one in " << every;
            for (std::size_t line = 0; line < expected.size(); ++line)
                ASSERT_EQ(lines.PlaceOf(line), expected[line]) << "line " << line;
            for (std::size_t from = 0; from < expected.size(); from += 1 + expected.size() / 7) {
                TLinePlaces::TCursor cursor(lines, from);
                for (std::size_t line = from; line < expected.size(); ++line)
                    ASSERT_EQ(cursor.Next(), expected[line]) << "walked from line " << from;
            }
        }
    }
}

// A refill never takes memory once the list has begun to change: with less room reserved
// than the order needs, the list holds the places it has room for.
TEST(LinePlaces, ALaterResetStaysWithinTheRoomReserved) {
    TLinePlaces lines;
    lines.Reserve(128);
    lines.Reset(1000);
    EXPECT_EQ(lines.Places(), 128u);
    lines.SetBlock(1, 1);
    lines.CountLines();
    EXPECT_EQ(lines.Lines(), 1u);
    EXPECT_EQ(lines.PlaceOf(0), 64u);
    lines.Clear();
    EXPECT_EQ(lines.Lines(), 0u);
}

}  // namespace
