/*
 * Exercises the in-memory word table: adding and finding words, linking them by id, keeping a note
 * beside each link, and looking up an index by id. Words link to each other by id, not by index,
 * so most operations first find a word and then work on its lists. The table, WordCount and NextId
 * are global, so the fixture clears them around each test. A test that fills the table by hand
 * must set WordCount too and call TableReplaced before it uses IndexOfId, which answers from a map
 * of its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string_view>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "support/ScriptedUser.h"

using namespace VocEngine;

namespace {

constexpr std::uint8_t G = 'G', E = 'E', C = 'C';

// Starts id at -7 so that the check fails if AddWord leaves it unset. Use it only where the add
// must succeed: a failed add returns -1, which is no index into the table.
std::int32_t Add(const std::string& text, std::uint8_t lang, const TEquls& equls = {},
                 const TNotes& notes = {}, const std::string& pron = {}) {
    std::int32_t id = -7;
    const std::int32_t index = AddWord(text, lang, pron, equls, id, notes);
    EXPECT_EQ(id, Vocabulary[static_cast<std::size_t>(index)].Id);
    return index;
}

TVocWord WithId(std::int32_t id) {
    TVocWord w;
    w.Word = "t";
    w.Id = id;
    return w;
}

// The notes of a word as callers see them: one per link, a missing one empty.
TNotes NotesOf(const TVocWord& w) {
    TNotes notes;
    // Goes through NoteOf because Notes may be empty while Equls is not.
    for (std::size_t k = 0; k < w.Equls.size(); ++k) notes.push_back(NoteOf(w, k));
    return notes;
}

class VocStore : public ::testing::Test {
  protected:
    void SetUp() override { ClearVocabulary(); }
    void TearDown() override { ClearVocabulary(); }
    ScriptedUser user;
};

}  // namespace

TEST_F(VocStore, AddWordNumbersFromOneAndCopiesItsLists) {
    TEquls equls{4};
    TNotes notes{"n"};
    std::int32_t id = 0;
    EXPECT_EQ(AddWord("a", E, "", {}, id, {}), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(AddWord("b", E, "bee", equls, id, notes), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(AddWord("a", E, "", {}, id, {}), 2);  // an existing text is added again
    EXPECT_EQ(id, 3);
    EXPECT_EQ(WordCount, 3);
    EXPECT_EQ(NextId, 3);
    // Changing the caller's lists after the add shows that the word holds copies: it still has
    // link 4 and note "n".
    equls[0] = 99;
    notes[0] = "changed";
    const TVocWord& b = Vocabulary[1];
    EXPECT_EQ(b.Word, "b");
    EXPECT_EQ(b.Pron, "bee");
    EXPECT_EQ(b.Lang, E);
    EXPECT_EQ(b.Score, 0);
    EXPECT_EQ(b.Equls, TEquls{4});
    EXPECT_EQ(NotesOf(b), TNotes{"n"});

    ClearVocabulary();
    EXPECT_EQ(WordCount, 0);
    EXPECT_EQ(NextId, 0);
    EXPECT_TRUE(Vocabulary.empty());
    // Clearing also restarts the numbering, so the next word gets index 0 and id 1 again.
    EXPECT_EQ(Add("again", E), 0);
    EXPECT_EQ(Vocabulary[0].Id, 1);
}

TEST_F(VocStore, FindWordTakesTheFirstMatchAnd255AsAnyLanguage) {
    std::int32_t id = -1;
    EXPECT_EQ(FindWord("Haus", 255, id), -1);
    EXPECT_EQ(id, 0);

    // Three fillers take indexes 0 to 2 and ids 1 to 3. From here on index and id differ by one,
    // and a mix-up of the two would show.
    for (const char* filler : {"a", "b", "c"}) Add(filler, E);
    Add("Haus", G);  // index 3, id 4
    Add("haus", E);  // case matters
    Add("Haus", E);  // index 5, id 6
    Add("Haus", UniversalLang);
    // "Haus" in E skips index 3, which is in G, and gives index 5. 'F' finds nothing although a
    // "Haus" in UniversalLang exists: a word stored that way does not match every language asked
    // for. A trailing space counts as part of the text.
    struct Case {
        std::string text;
        std::uint8_t lang;
        std::int32_t index, id;
    } cases[] = {
        {"Haus", 255, 3, 4},   {"Haus", E, 5, 6},  {"Haus", 'F', -1, 0},
        {"Haus ", 255, -1, 0}, {"haus", G, -1, 0}, {"haus", E, 4, 5},
    };
    for (const Case& c : cases) {
        // Reset before each case, so a miss has to write the 0 itself.
        id = -1;
        EXPECT_EQ(FindWord(c.text, c.lang, id), c.index) << c.text << " " << int(c.lang);
        EXPECT_EQ(id, c.id) << c.text << " " << int(c.lang);
    }
    HideWord("Haus", G);
    EXPECT_EQ(FindWord("Haus", G, id), 3) << "hidden words are found like any other";
}

// In {4, 7, 4} the id 4 sits at 0 and 2, and 2 is given. A miss sets the position to 0, which is
// also a valid position, so only the return value tells the two apart.
TEST_F(VocStore, FindEquGivesTheLastPosition) {
    std::int32_t pos = -1;
    EXPECT_TRUE(FindEqu({4, 7, 4}, 4, pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(FindEqu({4, 7, 4}, 9, pos));
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(FindEqu({}, 0, pos));
    EXPECT_EQ(pos, 0);
}

TEST_F(VocStore, AddEqulsLinksNewIdsInOrderAndAsksAboutExistingNotes) {
    const std::int32_t w = Add("house", E, {4, 7}, {"a", ""});
    AddEquls(w, {7, 9}, {"b", "c"});  // 7 has an empty note: nothing asked, nothing stored
    EXPECT_EQ(Vocabulary[0].Equls, (TEquls{4, 7, 9}));
    EXPECT_EQ(NotesOf(Vocabulary[0]), (TNotes{"a", "", "c"}));

    user.ExpectQuestion("Note already exist (\"a\"), do you wish to add \"b\" ?", false);
    AddEquls(w, {4}, {"b"});
    EXPECT_EQ(NotesOf(Vocabulary[0]), (TNotes{"a", "", "c"}));

    user.ExpectQuestion("Note already exist (\"a\"), do you wish to add \"b\" ?", true);
    // The same call as before, now answered with Yes: the new note is joined to the old one with "
    // | ", and the link itself is not added twice.
    AddEquls(w, {4}, {"b"});
    EXPECT_EQ(NotesOf(Vocabulary[0]), (TNotes{"a | b", "", "c"}));

    // An empty Notes means an empty note for every id; Yes then appends " | " alone.
    user.ExpectQuestion("Note already exist (\"c\"), do you wish to add \"\" ?", true);
    AddEquls(w, {9, 11}, {});
    EXPECT_EQ(Vocabulary[0].Equls, (TEquls{4, 7, 9, 11}));
    EXPECT_EQ(NotesOf(Vocabulary[0]), (TNotes{"a | b", "", "c | ", ""}));
    EXPECT_TRUE(user.Done());
}

TEST_F(VocStore, AddEqulsWithAnIdTwiceAppendsFirstAndAsksAfter) {
    const std::int32_t w = Add("dum", C);
    user.ExpectQuestion("Note already exist (\"x\"), do you wish to add \"y\" ?", true)
        .ExpectQuestion("Note already exist (\"x | y\"), do you wish to add \"z\" ?", false);
    // The first 5 is linked with "x" before the second is looked at, so the second already meets a
    // note. Yes makes it "x | y", which the third question then quotes; No leaves it so.
    AddEquls(w, {5, 5, 5}, {"x", "y", "z"});
    EXPECT_EQ(Vocabulary[0].Equls, TEquls{5});
    EXPECT_EQ(NotesOf(Vocabulary[0]), TNotes{"x | y"});
}

// Notes is either empty or as long as Equls. Setting the note at position 1 of three links
// therefore makes three entries, two of them empty.
TEST_F(VocStore, NotesStayEmptyUntilOneIsSet) {
    const std::int32_t w = Add("w", E);
    AddEquls(w, {1, 2, 3}, {});
    EXPECT_TRUE(Vocabulary[0].Notes.empty());
    SetNote(Vocabulary[0], 1, "middle");
    EXPECT_EQ(Vocabulary[0].Notes.size(), 3u);
    EXPECT_EQ(NotesOf(Vocabulary[0]), (TNotes{"", "middle", ""}));
    AddEquls(w, {4}, {});
    EXPECT_EQ(Vocabulary[0].Notes.size(), 4u) << "once there, Notes keeps pace with Equls";
}

TEST_F(VocStore, CutEquRemovesOneLinkAndItsNote) {
    for (const char* t : {"x1", "x2", "x3"}) Add(t, G);  // ids 1..3
    Add("four", G);                                      // id 4
    Add("five", G);
    Add("six", G);
    Add("seven", G);  // id 7
    Add("eight", G);
    Add("nine", G);                               // id 9
    Add("house", E, {4, 7, 9}, {"a", "b", "c"});  // id 10
    Add("back", C, {10}, {""});

    // "seven" has id 7, at position 1 of {4, 7, 9}. The same position goes from both lists, so "c"
    // still belongs to 9.
    CutEqu("house", E, "seven", G);
    EXPECT_EQ(Vocabulary[9].Equls, (TEquls{4, 9}));
    EXPECT_EQ(NotesOf(Vocabulary[9]), (TNotes{"a", "c"}));
    CutEqu("house", E, "back", C);    // not linked
    CutEqu("house", E, "nobody", G);  // not in the table: id 0, which no link holds
    CutEqu("nobody", E, "four", G);
    EXPECT_EQ(Vocabulary[9].Equls, (TEquls{4, 9}));
    EXPECT_EQ(NotesOf(Vocabulary[9]), (TNotes{"a", "c"}));
    // "house" is stored under E, yet UniversalLang finds it here, and its id 10 is the one link
    // cut.
    CutEqu("back", C, "house", UniversalLang);
    EXPECT_TRUE(Vocabulary[10].Equls.empty());
    EXPECT_TRUE(Vocabulary[10].Notes.empty());
}

TEST_F(VocStore, ModifyHideAndRefreshChangeOnlyTheirFields) {
    Add("dum", C);
    const std::int32_t house = Add("house", E, {1}, {"n"}, "haus");
    Vocabulary[house].Score = 3;
    // Text, pronunciation and language are replaced in place. Id, score, links and notes stay, so
    // words that link here need no change.
    ModifyWord("house", "home", "houm", E, G);
    const TVocWord& w = Vocabulary[house];
    EXPECT_EQ(w.Word, "home");
    EXPECT_EQ(w.Pron, "houm");
    EXPECT_EQ(w.Lang, G);
    EXPECT_EQ(w.Id, 2);
    EXPECT_EQ(w.Score, 3);
    EXPECT_EQ(w.Equls, TEquls{1});
    EXPECT_EQ(NotesOf(w), TNotes{"n"});
    EXPECT_EQ(IndexOfId(2), house) << "links still reach it by its id";

    ModifyWord("home", "x", "", E, E);  // wrong language: nothing happens
    EXPECT_EQ(w.Word, "home");
    HideWord("home", G);
    EXPECT_EQ(w.Score, HiddenScore);
    // Refreshing sets the score to 5; the 3 it had before it was hidden does not come back.
    RefreshWord("home", 255);
    EXPECT_EQ(w.Score, 5);
    // A text that is not found must change no word, not even the one at index 0.
    HideWord("nothing", 255);
    RefreshWord("nothing", 255);
    EXPECT_EQ(Vocabulary[0].Score, 0);
    EXPECT_EQ(w.Score, 5);

    // Starts with a value so that a miss is seen to empty it, not merely leave it alone.
    std::string pron = "old";
    GetPron("home", G, pron);
    EXPECT_EQ(pron, "houm");
    GetPron("home", C, pron);
    EXPECT_EQ(pron, "");
}

// Ids of zero or below don't count, so -5 and 0 still give 1. With 7 and then 3 added the answer
// is 8: the highest id decides, not the last.
TEST_F(VocStore, NextFreeIdIsTheHighestPositiveIdPlusOne) {
    EXPECT_EQ(NextFreeId(), 1);
    Vocabulary = {WithId(-5), WithId(0)};
    WordCount = 2;
    EXPECT_EQ(NextFreeId(), 1);
    Vocabulary.push_back(WithId(7));
    Vocabulary.push_back(WithId(3));
    WordCount = 4;
    EXPECT_EQ(NextFreeId(), 8);
}

// IndexOfId keeps a map; whatever the engine does to the table, and after a table filled from
// outside is announced, it answers what a scan would.
TEST_F(VocStore, IndexOfIdAgreesWithAScanOfTheTable) {
    // The plain answer to compare with: the first index that holds the id, or -1.
    auto scan = [](std::int32_t id) {
        for (std::size_t i = 0; i < Vocabulary.size(); ++i)
            if (Vocabulary[i].Id == id) return static_cast<std::int32_t>(i);
        return -1;
    };
    // A fixed seed gives the same rounds on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The first loop tries ids just outside the numbered range as well; the second reaches ids far
    // beyond it, with the one above each, which often is a miss. A failed ASSERT leaves only this
    // lambda, and the rounds go on.
    auto checkAll = [&](const char* when) {
        for (std::int32_t id = -3; id <= NextId + 3; ++id)
            ASSERT_EQ(IndexOfId(id), scan(id)) << when << ", id " << id;
        for (const TVocWord& w : Vocabulary)
            for (const std::int32_t id : {w.Id, w.Id + 1})
                ASSERT_EQ(IndexOfId(id), scan(id)) << when << ", id " << id;
    };
    checkAll("empty");
    for (int round = 0; round < 40; ++round) {
        switch (random() % 5) {
            case 0:
                for (int i = 0; i < 50; ++i) Add("w", E);
                checkAll("after AddWord");
                break;
            case 4: {  // ids that rise with gaps, as a file keeps them after words were deleted
                TVocabulary table;
                std::int32_t id = static_cast<std::int32_t>(random() % 3);
                // Steps are 1 to 90, so ids rise without repeating. After the loop id is one step
                // past the last one used, which makes it fit for NextId: added words then can't
                // repeat an id of the table.
                for (int i = 0; i < 300; ++i, id += 1 + static_cast<std::int32_t>(random() % 90))
                    table.push_back(WithId(id));
                Vocabulary = table;
                WordCount = static_cast<std::int32_t>(table.size());
                NextId = id;
                // The table was assigned directly, so the map knows nothing of it until this call.
                TableReplaced();
                checkAll("after a fill of rising ids");
                // Past the room the map keeps for added words: it is made again, never written
                // beyond its end.
                for (int i = 0; i < 1500; ++i) Add("w", E);
                checkAll("after AddWord to rising ids");
                break;
            }
            case 1: {  // a table set up directly, ids repeating: the first one wins
                // Half of the tables hold ids of a file that no engine gave out: any 32 bits.
                const bool spread = random() % 2 == 0;
                TVocabulary table;
                const int size = 10 + static_cast<int>(random() % 30);
                for (int i = 0; i < size; ++i)
                    table.push_back(WithId(spread && i % 3 == 0
                                               ? static_cast<std::int32_t>(random())
                                               : static_cast<std::int32_t>(random() % 20)));
                Vocabulary = table;
                WordCount = static_cast<std::int32_t>(table.size());
                NextId = 25;
                TableReplaced();
                checkAll("after a direct fill");
                break;
            }
            case 2:
                // NextId is not moved, so a later AddWord gives out this same id again. The lookup
                // must then keep answering with the earlier word.
                Vocabulary.push_back(WithId(NextId + 1));
                Vocabulary.push_back(WithId(1));
                WordCount += 2;
                TableReplaced();
                checkAll("after a direct append");
                break;
            default:
                ClearVocabulary();
                checkAll("after ClearVocabulary");
                break;
        }
    }
}

// The map of a big table is made on every core: each id still finds the first word that has
// it, with ids repeating, when one negative id leaves only the hash table, and with ids that
// rise, whose runs of words on each core meet inside the map's blocks.
TEST_F(VocStore, TheIdMapOfABigTableFindsTheFirstWordOfEachId) {
    std::mt19937 random(5);
    for (const char* kind : {"repeating", "negative", "rising"}) {
        const std::string_view is(kind);
        TVocabulary table;
        std::map<std::int32_t, std::int32_t> first;
        std::int32_t rising = 0;
        for (std::int32_t i = 0; i < 200000; ++i) {
            // Rising ids step by 1 to 3. The other kinds draw 200000 ids from 150000 values, so
            // some must repeat; "negative" puts a single -7 among them.
            const std::int32_t id =
                is == "rising" ? rising += 1 + static_cast<std::int32_t>(random() % 3)
                : is == "negative" && i == 123456 ? -7
                                                  : static_cast<std::int32_t>(random() % 150000);
            table.push_back(WithId(id));
            // emplace does nothing when the id is already there, so the map keeps the first index.
            first.emplace(id, i);
        }
        Vocabulary = table;
        WordCount = static_cast<std::int32_t>(table.size());
        TableReplaced();
        // Runs from below -7 to past the highest id of either kind, gaps included, so misses are
        // checked as well. For the kinds that don't rise, rising stays 0 and 150003 is the bound.
        for (std::int32_t id = -8; id < rising + 3 || id < 150003; ++id) {
            const auto found = first.find(id);
            ASSERT_EQ(IndexOfId(id), found == first.end() ? -1 : found->second)
                << "id " << id << ", ids " << kind;
        }
    }
}

TEST_F(VocStore, AddWordOutOfMemoryLeavesTableAndCounters) {
    if (!EngineTest::AddressSpaceLimit::Usable())
        GTEST_SKIP() << "address space reserved by the sanitizer";
    Add("first", E, {}, {}, "p");
    Add("second", G, {1}, {"n"});
    const auto before = EngineTest::DescribeTable();
    // Made before the limit is set: this text has to fit, and only the copy that AddWord needs
    // must fail.
    const std::string huge(64u << 20, 'x');
    user.ExpectInformation("Out of memory");
    std::int32_t id = 5;
    std::int32_t index = 0;
    {
        // Lives only in this block, so the checks below can allocate again.
        EngineTest::AddressSpaceLimit limit(16u << 20);
        index = AddWord(huge, E, "", {}, id, {});
    }
    EXPECT_EQ(index, -1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(WordCount, 2);
    EXPECT_EQ(NextId, 2);
    EXPECT_EQ(EngineTest::DescribeTable(), before);
    // The failed add used up neither a place nor an id: the next word gets index 2 and id 3, and
    // the id lookup finds it there.
    EXPECT_EQ(Add("third", E), 2);
    EXPECT_EQ(Vocabulary[2].Id, 3);
    EXPECT_EQ(IndexOfId(3), 2);
}
