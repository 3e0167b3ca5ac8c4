#include "engine/Equls.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "engine/VocEngine.h"

using VocEngine::TEquls;

namespace {

std::vector<std::int32_t> Ids(const TEquls& e) { return {e.begin(), e.end()}; }

// Random edits applied to a TEquls and to a std::vector side by side must always leave the
// same ids, across the move from the word's own room to the heap and back.
TEST(Equls, BehavesLikeAVectorOfIdsUnderRandomEdits) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        TEquls list;
        std::vector<std::int32_t> model;
        for (int step = 0; step < 40; ++step) {
            switch (random() % 6) {
                case 0:
                case 1:
                case 2: {
                    const auto id = static_cast<std::int32_t>(random());
                    list.push_back(id);
                    model.push_back(id);
                    break;
                }
                case 3:
                    if (!model.empty()) {
                        const std::size_t k = random() % model.size();
                        const auto next = list.erase(list.begin() + k);
                        model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
                        ASSERT_EQ(next - list.begin(), static_cast<std::ptrdiff_t>(k));
                    }
                    break;
                case 4: {  // a copy is independent of its source
                    TEquls copy = list;
                    copy.push_back(-1);
                    ASSERT_EQ(Ids(list), model);
                    list = copy;
                    model.push_back(-1);
                    break;
                }
                case 5: {  // a move takes everything and leaves the source empty
                    TEquls moved(std::move(list));
                    ASSERT_TRUE(list.empty());
                    list.push_back(7);
                    list = std::move(moved);
                    ASSERT_TRUE(moved.empty());
                    break;
                }
            }
            ASSERT_EQ(Ids(list), model) << "round " << round << ", step " << step;
            ASSERT_EQ(list.size(), model.size());
        }
    }
}

TEST(Equls, AssignsComparesAndClears) {
    TEquls list{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(list, (TEquls{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(list == (TEquls{1, 2, 3, 4, 5}));
    EXPECT_FALSE(list == (TEquls{1, 2, 3, 4, 5, 7}));

    const std::vector<std::int32_t> few{9, 8};
    list.assign(few.data(), few.data() + few.size());
    EXPECT_EQ(Ids(list), few);
    list = {4};
    EXPECT_EQ(Ids(list), std::vector<std::int32_t>{4});
    const TEquls& same = list;
    list = same;  // a list assigned to itself keeps its ids
    EXPECT_EQ(Ids(list), std::vector<std::int32_t>{4});
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list, TEquls());
}

// A word's score and language lie in the bytes after its list's own: no edit of the list, and
// no copy, move or swap of the word, may touch them.
TEST(Equls, EditsOfAWordsListLeaveItsScoreAndLanguage) {
    VocEngine::TVocWord word;
    word.Score = 201;
    word.Lang = 'E';
    for (std::int32_t id = 1; id <= 5; ++id) {  // from the word's room onto the heap
        word.Equls.push_back(id);
        ASSERT_EQ(word.Score, 201);
        ASSERT_EQ(word.Lang, 'E');
    }
    word.Equls.erase(word.Equls.begin());
    word.Equls = {7};
    word.Equls = TEquls{1, 2, 3};
    word.Equls.clear();
    EXPECT_EQ(word.Score, 201);
    EXPECT_EQ(word.Lang, 'E');

    VocEngine::TVocWord other;
    other.Score = 3;
    other.Lang = 'G';
    other.Equls = {9, 8, 7, 6};
    word.Equls = other.Equls;
    EXPECT_EQ(word.Score, 201);
    word.Equls = std::move(other.Equls);
    EXPECT_EQ(other.Score, 3);
    EXPECT_EQ(other.Lang, 'G');
    std::swap(word, other);
    EXPECT_EQ(word.Score, 3);
    EXPECT_EQ(word.Lang, 'G');
    EXPECT_EQ(other.Score, 201);
    EXPECT_EQ(other.Lang, 'E');
    EXPECT_EQ(Ids(other.Equls), (std::vector<std::int32_t>{9, 8, 7, 6}));
    EXPECT_TRUE(word.Equls.empty());
}

}  // namespace
