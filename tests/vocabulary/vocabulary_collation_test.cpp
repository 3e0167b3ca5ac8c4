// The order of the word lists: the order a learner looks words up in.
#include <gtest/gtest.h>

#include "vocabulary/Collation.h"

namespace {

TEST(Collation, SortsAsALearnerLooksWordsUp) {
    // Windows-1250 bytes: \xE8 č, \xC8 Č, \xE1 á, \xB3 ł, \xDF ß, \x9A š.
    std::vector<std::string> lines = {"zebra", "\xE8" "aj", "apple", "Banana", "\xC8" "ech", "caj",
                                      "banana", "Apple", "\xE1" "bel", "ab", "\xB3" "awka",
                                      "\x9A" "kola", "sova", "car", "cab", "", "1st"};
    Collation::Sort(lines);
    const std::vector<std::string> expected = {
        "", "1st", "ab", "\xE1" "bel", "Apple", "apple", "Banana", "banana", "cab",
        "caj", "\xE8" "aj", "car", "\xC8" "ech", "\x9A" "kola", "sova", "zebra", "\xB3" "awka"};
    EXPECT_EQ(lines, expected);
}

TEST(Collation, IsAStrictOrderThatKeepsEveryTextApart) {
    const std::vector<std::string> texts = {"a", "A", "\xE1", "\xC1", "ab", "aB", "b", ""};
    for (const std::string& x : texts) {
        EXPECT_FALSE(Collation::Less(x, x)) << x;
        for (const std::string& y : texts) {
            if (x == y) continue;
            EXPECT_NE(Collation::Less(x, y), Collation::Less(y, x)) << x << " / " << y;
        }
    }
}

}  // namespace
