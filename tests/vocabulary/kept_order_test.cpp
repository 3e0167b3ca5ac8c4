// The order of a big table kept beside its vocabulary file: the next load reads it instead of
// sorting, and whatever the side file holds, the lists come out in the order sorting gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/VocEngine.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "vocabulary/Collation.h"
#include "vocabulary/KeptOrder.h"

namespace {

using namespace VocEngine;

std::vector<std::uint32_t> IndexesOf(const Collation::TOrderedWords& order) {
    std::vector<std::uint32_t> indexes;
    indexes.reserve(order.size());
    for (const Collation::TOrderedWord& word : order) indexes.push_back(word.Index);
    return indexes;
}

class KeptOrderTest : public ::testing::Test {
  protected:
    KeptOrderTest() {
        ClearVocabulary();
        VocSettings = {};
        VocSettings.SetVocFileName("words.voc");
        // Enough words to be kept, with equal texts and texts equal but for case and accents,
        // so that the order's ties are broken by index.
        const char letters[] = {'a', 'A', '\xE1', 'b', 'c'};
        std::uint32_t seed = 5;
        const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        std::int32_t id = 0;
        for (std::size_t i = 0; i < Collation::KeptFrom + 500; ++i) {
            std::string text;
            for (std::uint32_t k = 1 + next() % 6; k > 0; --k) text += letters[next() % 5];
            AddWord(text, 'E', "", {}, id, {});
        }
        SaveVocabulary();
        sorted = IndexesOf(Collation::WordOrder());
    }
    ~KeptOrderTest() override {
        ClearVocabulary();
        VocSettings = {};
    }

    // The order after a fresh load of words.voc, and whether it was read from beside it.
    std::vector<std::uint32_t> LoadedOrder(bool& read) {
        ClearVocabulary();
        LoadVocabulary();
        std::vector<std::uint32_t> order = IndexesOf(Collation::WordOrder());
        read = Collation::WordOrderWasRead();
        return order;
    }

    TempDir dir;
    ScriptedUser user;
    std::vector<std::uint32_t> sorted;
};

TEST_F(KeptOrderTest, TheNextLoadReadsTheOrderKeptAtTheEnd) {
    EXPECT_FALSE(Collation::WordOrderWasRead());
    Collation::KeepWordOrder();
    const std::string side = dir.PathOf("words.voc.order");
    EXPECT_EQ(TempDir::Read(side).size(), 64 + 4 * sorted.size());

    bool read = false;
    EXPECT_EQ(LoadedOrder(read), sorted);
    EXPECT_TRUE(read);

    // A changed text: the table is no longer the file's, and nothing is kept for it.
    const std::string kept = TempDir::Read(side);
    ModifyWord(Vocabulary[7].Word.str(), "zzz", "", 'E', 'E');
    const std::vector<std::uint32_t> changed = IndexesOf(Collation::WordOrder());
    Collation::KeepWordOrder();
    EXPECT_EQ(TempDir::Read(side), kept);
    // Saved, it is kept under the file's new version and read back by the next load.
    SaveVocabulary();
    Collation::KeepWordOrder();
    EXPECT_NE(TempDir::Read(side), kept);
    EXPECT_EQ(LoadedOrder(read), changed);
    EXPECT_TRUE(read);
}

TEST_F(KeptOrderTest, ASideFileThatDoesNotHoldIsNeverBelieved) {
    Collation::KeepWordOrder();
    const std::string side = dir.PathOf("words.voc.order");
    const std::string good = TempDir::Read(side);
    const auto indexAt = [](std::string& bytes, std::size_t place) -> char* {
        return bytes.data() + 64 + 4 * place;
    };
    const std::size_t middle = sorted.size() / 2;
    const struct {
        const char* what;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"two neighbours swapped",
         [&](std::string& b) {
             std::swap_ranges(indexAt(b, middle), indexAt(b, middle + 1), indexAt(b, middle + 1));
         }},
        {"one index twice",
         [&](std::string& b) { std::copy_n(indexAt(b, middle), 4, indexAt(b, middle + 1)); }},
        {"an index beyond the table",
         [&](std::string& b) { std::fill_n(indexAt(b, middle), 4, '\xFF'); }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 4); }},
        {"one index more", [](std::string& b) { b.append(4, '\0'); }},
        {"another version of the file", [](std::string& b) { b[16 + 8] ^= 1; }},
        {"another count", [](std::string& b) { b[16 + 40] ^= 1; }},
        {"not one of ours", [](std::string& b) { b[0] = 'X'; }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.spoil(bytes);
        TempDir::Write(side, bytes);
        bool read = true;
        EXPECT_EQ(LoadedOrder(read), sorted);
        EXPECT_FALSE(read);
    }

    // In the place of the side file, a link to a good one elsewhere: not read, and the file it
    // names is not replaced.
    const std::string elsewhere = dir.PathOf("elsewhere.order");
    TempDir::Write(elsewhere, good);
    ASSERT_TRUE(QDir().remove(QString::fromStdString(side)));
    ASSERT_TRUE(QFile::link(QString::fromStdString(elsewhere), QString::fromStdString(side)));
    bool linked = true;
    EXPECT_EQ(LoadedOrder(linked), sorted);
    EXPECT_FALSE(linked);
    TempDir::Write(elsewhere, "not an order");
    Collation::KeepWordOrder();
    EXPECT_EQ(TempDir::Read(elsewhere), "not an order");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(side)).isSymLink());

    // In the place of the side file, a folder: the order is made, nothing is kept, nobody is
    // told (the scripted user fails on any box).
    ASSERT_TRUE(QDir().remove(QString::fromStdString(side)));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(side)));
    bool read = true;
    EXPECT_EQ(LoadedOrder(read), sorted);
    EXPECT_FALSE(read);
    Collation::KeepWordOrder();
    EXPECT_TRUE(QDir(QString::fromStdString(side)).exists());
}

TEST(KeptOrder, ASmallTableKeepsNoOrder) {
    TempDir dir;
    ScriptedUser user;
    ClearVocabulary();
    VocSettings = {};
    VocSettings.SetVocFileName("words.voc");
    std::int32_t id = 0;
    AddWord("b", 'E', "", {}, id, {});
    AddWord("a", 'E', "", {}, id, {});
    SaveVocabulary();
    EXPECT_EQ(Collation::WordOrder().size(), 2u);
    Collation::KeepWordOrder();
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("words.voc.order")));
    ClearVocabulary();
    VocSettings = {};
}

}  // namespace
