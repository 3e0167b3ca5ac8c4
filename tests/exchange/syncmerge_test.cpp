// The merge of a file two devices changed: the table of cases a learner's two machines make,
// random edits from one base on both sides, the notebook's lines, and the names sync tools give
// their conflict copies.
#include "exchange/SyncMerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/Clock.h"
#include "platform/SyncState.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Schedule.h"

using namespace SyncMerge;
using namespace VocEngine;

namespace {

// A word in short form for the tables below. The defaults let a row stop after its id and text,
// and each link is the id of the other word with its note.
struct TW {
    std::int32_t Id;
    std::string Word;
    std::uint8_t Score = 0;
    std::vector<std::pair<std::int32_t, std::string>> Links = {};
    std::string Pron = {};
    std::uint8_t Lang = 'E';
};

TVocabulary Table(const std::vector<TW>& words) {
    TVocabulary table;
    for (const TW& w : words) {
        TVocWord word;
        word.Id = w.Id;
        word.Word = w.Word;
        word.Pron = w.Pron;
        word.Lang = w.Lang;
        word.Score = w.Score;
        // A note is addressed by the position of its link, so the link has to be added before its
        // note is set.
        for (std::size_t k = 0; k < w.Links.size(); ++k) {
            word.Equls.push_back(w.Links[k].first);
            SetNote(word, k, w.Links[k].second);
        }
        table.push_back(std::move(word));
    }
    return table;
}

// "id:word/pron lang score -> id(note) ..." a word a line, in the table's order.
std::string Show(const TVocabulary& table) {
    std::ostringstream out;
    for (const TVocWord& word : table) {
        out << word.Id << ':' << word.Word;
        if (!word.Pron.empty()) out << '/' << word.Pron;
        // The score goes through int because an eight-bit number would be printed as a character;
        // the language is meant to be one.
        out << ' ' << char(word.Lang) << ' ' << int(word.Score);
        for (std::size_t k = 0; k < word.Equls.size(); ++k) {
            out << (k ? " " : " -> ") << word.Equls[k];
            if (!NoteOf(word, k).empty()) out << '(' << NoteOf(word, k) << ')';
        }
        out << '\n';
    }
    return out.str();
}

// Haus and house point at each other, which takes two entries, since a link is kept on the word it
// leaves. Only the one from Haus has a note, and dog starts without links.
const std::vector<TW> Base = {
    {1, "Haus", 3, {{2, "building"}}, {}, 'G'},
    {2, "house", 3, {{1, ""}}},
    {3, "dog", 0},
};

// The expected table is text in the form Show writes, so order, ids, links and notes are all
// compared at once. Conflicts and renumbered words default to none.
struct TCase {
    const char* Name;
    std::vector<TW> Ours, Theirs;
    std::string Merged;
    std::vector<std::string> Conflicts = {};  // "id: ours text / theirs text"
    int Renumbered = 0;
};

TEST(SyncMerge, CasesOfTwoDevices) {
    // Unchanged words are named once, so that a row spells out only what a device did.
    const TW haus = Base[0], house = Base[1], dog = Base[2];
    // In the first add/add case Hund arrives as 4, which cat holds, and becomes 5; house's link to
    // 4 turns into 5 with it, and one word counts as renumbered. In the second, their cat 7 is our
    // cat 4, so dog's link to 7 becomes 4, and that does not count. For the scores from a base of
    // 3, 4 is a change of 1 and 6 a change of 3, so 6 wins.
    const std::vector<TCase> cases = {
        {"nothing changed", Base, Base, "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:dog E 0\n"},
        {"add/add, the same ids to different words: theirs renumbered with its links",
         {haus, house, dog, {4, "cat", 0, {{1, ""}}}},
         {haus, {2, "house", 3, {{1, ""}, {4, ""}}}, dog, {4, "Hund", 0, {{2, "animal"}}, {}, 'G'}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1 5\n3:dog E 0\n4:cat E 0 -> 1\n"
         "5:Hund G 0 -> 2(animal)\n",
         {},
         1},
        {"add/add of the same word under different ids: one word",
         {haus, house, dog, {4, "cat", 0, {{3, ""}}}},
         {haus, house, {3, "dog", 0, {{7, ""}}}, {7, "cat", 0, {{3, ""}}}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:dog E 0 -> 4\n4:cat E 0 -> 3\n"},
        {"the same edit on both sides",
         {haus, house, {3, "Dog", 0}},
         {haus, house, {3, "Dog", 0}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:Dog E 0\n"},
        {"different fields changed: both taken",
         {haus, house, {3, "Dog", 0}},
         {haus, house, {3, "dog", 0, {}, "dog"}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:Dog/dog E 0\n"},
        {"different texts: ours kept, theirs offered, nothing chosen",
         {haus, house, {3, "Dog", 0}},
         {haus, house, {3, "hound", 0}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:Dog E 0\n",
         {"3: Dog / hound"}},
        {"edit against delete: the word is kept",
         {haus, house},
         {haus, house, {3, "hound", 0}},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n3:hound E 0\n"},
        {"delete against nothing: the word goes",
         {haus, house, dog},
         {haus, house},
         "1:Haus G 3 -> 2(building)\n2:house E 3 -> 1\n"},
        {"notes: one side's change taken, both sides' changes joined",
         {{1, "Haus", 3, {{2, "building, home"}}, {}, 'G'}, {2, "house", 3, {{1, "mine"}}}, dog},
         {haus, {2, "house", 3, {{1, "theirs"}}}, dog},
         "1:Haus G 3 -> 2(building, home)\n2:house E 3 -> 1(mine | theirs)\n3:dog E 0\n"},
        {"links: a cut on one side and a new link on the other",
         {{1, "Haus", 3, {}, {}, 'G'}, house, dog},
         {{1, "Haus", 3, {{2, "building"}, {3, ""}}, {}, 'G'}, house, dog},
         "1:Haus G 3 -> 3\n2:house E 3 -> 1\n3:dog E 0\n"},
        {"scores: the larger change from the base",
         {{1, "Haus", 4, {{2, "building"}}, {}, 'G'}, {2, "house", 4, {{1, ""}}}, {3, "dog", 255}},
         {{1, "Haus", 6, {{2, "building"}}, {}, 'G'}, {2, "house", 3, {{1, ""}}}, {3, "dog", 1}},
         "1:Haus G 6 -> 2(building)\n2:house E 4 -> 1\n3:dog E 255\n"},
    };
    for (const TCase& c : cases) {
        const TVocMerge merged = MergeVocabularies(Table(Base), Table(c.Ours), Table(c.Theirs));
        EXPECT_EQ(Show(merged.Words), c.Merged) << c.Name;
        std::vector<std::string> conflicts;
        // Only the two texts are compared here; the pronunciation and language that an offer
        // carries have a test of their own.
        for (const TWordConflict& k : merged.Conflicts)
            conflicts.push_back(std::to_string(k.Id) + ": " + k.Ours.Word + " / " + k.Theirs.Word);
        EXPECT_EQ(conflicts, c.Conflicts) << c.Name;
        EXPECT_EQ(merged.Renumbered, c.Renumbered) << c.Name;
    }
}

TEST(SyncMerge, ConflictOffersTheWholeVersionOfEachSide) {
    // Ours changed the text and the pronunciation, theirs the text and the language: only the
    // text is in conflict, and each offer holds the other fields as merged.
    const TVocMerge merged =
        MergeVocabularies(Table({{3, "dog", 0}}), Table({{3, "Dog", 0, {}, "dok"}}),
                          Table({{3, "hound", 0, {}, {}, 'X'}}));
    // The next lines read the first conflict, so the test must stop here if there is none.
    ASSERT_EQ(merged.Conflicts.size(), 1u);
    // Our version never had the language X; it is in our offer because the merge had already
    // settled it. Whichever offer is taken, only the text remains to be decided.
    EXPECT_EQ(merged.Conflicts[0].Ours, (TWordVersion{"Dog", "dok", 'X'}));
    EXPECT_EQ(merged.Conflicts[0].Theirs, (TWordVersion{"hound", "dok", 'X'}));
    EXPECT_EQ(Show(merged.Words), "3:Dog/dok X 0\n");
}

// Two devices edit copies of one vocabulary as the program does (add words, change texts and
// scores, link, cut links, change notes; words are never taken away), then meet.
class TDevice {
  public:
    // The pool is copied, so both devices draw the same texts from it, while the generator is
    // shared by reference and must outlive them.
    TDevice(TVocabulary table, char side, std::mt19937& random, std::vector<std::string> pool)
        : table_(std::move(table)), side_(side), random_(random), pool_(std::move(pool)) {
        // New ids begin after the largest one in the table. Both devices start from the same base
        // of 30 words, so each gives 31 to its first new word, which is the clash the merge has to
        // sort out.
        for (const TVocWord& word : table_) next_ = std::max(next_, word.Id + 1);
    }
    // The table must hold a word, as each step picks one first. Adding a word may move the table's
    // storage, so the reference to the picked word must not be used after that.
    void Edit(int steps) {
        for (int s = 0; s < steps; ++s) {
            TVocWord& word = table_[Pick(table_.size())];
            switch (Pick(6)) {
                case 0: {
                    TVocWord added;
                    added.Id = next_++;
                    added.Lang = 'E';
                    // About a third of the new words take a text from the pool while it lasts.
                    // Both pools are emptied from the same end, x5 first, so the devices often add
                    // the same word under different ids.
                    if (!pool_.empty() && Pick(3) == 0) {
                        added.Word = pool_.back();
                        // A text leaves the pool once used, so one device does not add it twice.
                        pool_.pop_back();
                    } else {
                        added.Word = Fresh();
                    }
                    table_.push_back(std::move(added));
                    break;
                }
                case 1:
                    word.Word = Fresh();
                    break;
                case 2:
                    word.Score = static_cast<std::uint8_t>(Pick(256));
                    break;
                case 3: {
                    const std::int32_t other = table_[Pick(table_.size())].Id;
                    // A word holds one link to another at most, and a repeated pick changes
                    // nothing. The pick may also be the word itself.
                    if (std::find(word.Equls.begin(), word.Equls.end(), other) ==
                        word.Equls.end()) {
                        word.Equls.push_back(other);
                        SetNote(word, word.Equls.size() - 1, Pick(2) ? Fresh() : "");
                    }
                    break;
                }
                case 4:
                    if (!word.Equls.empty()) {
                        const std::size_t k = Pick(word.Equls.size());
                        // Notes go by the position of their link, so they are collected before the
                        // link is erased. With three links and the middle one cut, the notes at 0
                        // and 2 are kept and become 0 and 1.
                        std::vector<std::string> notes;
                        for (std::size_t n = 0; n < word.Equls.size(); ++n)
                            if (n != k) notes.emplace_back(NoteOf(word, n));
                        word.Equls.erase(word.Equls.begin() + k);
                        word.Notes = TNotes(notes);
                    }
                    break;
                default:
                    if (!word.Equls.empty()) SetNote(word, Pick(word.Equls.size()), Fresh());
            }
        }
    }
    const TVocabulary& Table() const { return table_; }

  private:
    // The distribution includes both ends, hence n - 1. With n = 0 that would wrap round to the
    // largest number, so callers check for an empty list first.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    // The texts run o0, o1 and so on for one device and t0, t1 for the other. They cannot meet
    // each other, the base words or the pool, so a text tells which device made it.
    std::string Fresh() { return std::string(1, side_) + std::to_string(fresh_++); }

    TVocabulary table_;
    char side_;
    std::mt19937& random_;
    std::vector<std::string> pool_;
    std::int32_t next_ = 1;
    int fresh_ = 0;
};

// A link is an ordered pair, from and to, so the two directions between two words count
// separately. Notes and the order of links are left aside.
std::set<std::pair<std::int32_t, std::int32_t>> LinkSet(const TVocabulary& table) {
    std::set<std::pair<std::int32_t, std::int32_t>> links;
    for (const TVocWord& word : table)
        for (const std::int32_t id : word.Equls) links.emplace(word.Id, id);
    return links;
}

// Each round builds a random base, lets two devices edit copies of it and merges them both ways
// round. The result is then checked against the two edited tables and the base, with no second
// merge algorithm to compare to: ids are unique, words are neither lost nor doubled, and links
// follow the three-way rule.
TEST(SyncMerge, RandomEditsOnTwoDevicesLoseNothingDoubleNothingAndSettle) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        // The seed fixes the whole round, so a failure can be run again by it. The generator gives
        // the same numbers everywhere, but the distribution in Pick may differ between standard
        // libraries.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<TW> words;
        for (std::int32_t id = 1; id <= 30; ++id)
            words.push_back({id, "base" + std::to_string(id)});
        // Twenty links are dealt at random, so a word may get the same one twice or one to itself.
        // Repeats are dropped next, where sorting comes first because unique removes only
        // neighbours.
        for (int k = 0; k < 20; ++k) {
            TW& word = words[random() % words.size()];
            word.Links.push_back({static_cast<std::int32_t>(1 + random() % 30), ""});
        }
        for (TW& word : words) {  // a link once a word, as the program keeps them
            std::sort(word.Links.begin(), word.Links.end());
            word.Links.erase(std::unique(word.Links.begin(), word.Links.end()), word.Links.end());
        }
        const TVocabulary base = Table(words);
        const std::vector<std::string> pool = {"x1", "x2", "x3", "x4", "x5"};
        TDevice ours(base, 'o', random, pool), theirs(base, 't', random, pool);
        // The devices edit one after the other from the same generator, so swapping these two
        // calls would change every round.
        ours.Edit(40);
        theirs.Edit(40);
        const TVocMerge merged = MergeVocabularies(base, ours.Table(), theirs.Table());
        // Both devices merging the two versions write the same table, and so settle.
        EXPECT_EQ(Show(MergeVocabularies(base, theirs.Table(), ours.Table()).Words),
                  Show(merged.Words));

        std::set<std::int32_t> baseIds, resultIds;
        for (const TVocWord& word : base) baseIds.insert(word.Id);
        std::map<std::string, std::int32_t> resultByText;
        for (const TVocWord& word : merged.Words) {
            // The insert reports false for an id it already holds, which is how two words under
            // one id are caught.
            EXPECT_TRUE(resultIds.insert(word.Id).second) << "id " << word.Id << " twice";
            resultByText.emplace(word.Word.str(), word.Id);
            std::set<std::int32_t> links(word.Equls.begin(), word.Equls.end());
            EXPECT_EQ(links.size(), word.Equls.size()) << "a link twice from " << word.Id;
        }
        // A text that lost a conflict is not in the table but only in the offer, so both texts of
        // a conflict lead to its id as well. A text that is already in the map keeps the id it has
        // there.
        for (const TWordConflict& conflict : merged.Conflicts)
            for (const TWordVersion* version : {&conflict.Ours, &conflict.Theirs})
                resultByText.emplace(version->Word, conflict.Id);

        // Every word of either side, once: a base word under its id, a new one by its text
        // (new texts are each side's own, but for the ones both added, which are one word).
        const auto inResult = [&](const TVocabulary& table) {
            // Besides checking the words, this builds the map from one side's ids to those of the
            // merged table, which the link checks below need. Words of the base keep their id,
            // whatever became of their text.
            std::map<std::int32_t, std::int32_t> toResult;
            for (const TVocWord& word : table) {
                if (baseIds.count(word.Id)) {
                    EXPECT_TRUE(resultIds.count(word.Id)) << word.Word;
                    toResult[word.Id] = word.Id;
                } else if (resultByText.count(word.Word.str())) {
                    toResult[word.Id] = resultByText.at(word.Word.str());
                } else {
                    // The check goes on after a lost word, but that word gets no entry in the map.
                    ADD_FAILURE() << "lost: " << word.Word;
                }
            }
            return toResult;
        };
        const auto oursToResult = inResult(ours.Table());
        const auto theirsToResult = inResult(theirs.Table());
        std::set<std::string> oursAdded;
        for (const TVocWord& word : ours.Table())
            if (!baseIds.count(word.Id)) oursAdded.insert(word.Word.str());
        // Counts the new words whose text both devices hold at the end. A pool word that one of
        // them has since renamed is no longer shared and must come out as two.
        std::size_t shared = 0;
        for (const TVocWord& word : theirs.Table())
            if (!baseIds.count(word.Id)) shared += oursAdded.count(word.Word.str());
        // Neither device removes words, so both tables hold the whole base and it is counted
        // twice, as is each shared new word. With a base of 30, tables of 37 and 36 and 2 shared,
        // the result must have 37 + 36 - 30 - 2 = 41.
        EXPECT_EQ(merged.Words.size(),
                  ours.Table().size() + theirs.Table().size() - base.size() - shared);

        // Every link of either side that the other side did not cut.
        const auto mapped = [](const TVocabulary& table, const auto& toResult) {
            // Both ends of a link are translated to merged ids; without that a link to a
            // renumbered word would seem to be lost, or be taken for one to another word.
            std::set<std::pair<std::int32_t, std::int32_t>> links;
            for (const auto& [from, to] : LinkSet(table))
                links.emplace(toResult.at(from), toResult.at(to));
            return links;
        };
        // The base needs no translation, because its words keep their ids in the merged table.
        const auto baseLinks = LinkSet(base), resultLinks = LinkSet(merged.Words);
        const auto ourLinks = mapped(ours.Table(), oursToResult);
        const auto theirLinks = mapped(theirs.Table(), theirsToResult);
        // Our link must survive if it is new or if the other side still has it. A link of the base
        // that they no longer have was cut there, and nothing is asked of it here.
        for (const auto& link : ourLinks) {
            if (!baseLinks.count(link) || theirLinks.count(link)) {
                EXPECT_TRUE(resultLinks.count(link)) << link.first << "->" << link.second;
            }
        }
        for (const auto& link : theirLinks) {
            if (!baseLinks.count(link) || ourLinks.count(link)) {
                EXPECT_TRUE(resultLinks.count(link)) << link.first << "->" << link.second;
            }
        }
        // The other direction: a link in the result must come from one of the sides, so that a
        // wrong translation of ids cannot add links.
        for (const auto& link : resultLinks)
            EXPECT_TRUE(ourLinks.count(link) || theirLinks.count(link))
                << "a link nobody made: " << link.first << "->" << link.second;
    }
}

TEST(SyncMerge, NotebookLines) {
    // Changes to different lines are joined, and the same change on both sides is taken once.
    // Different changes to one line keep both, ours first, with a marker line between them. In the
    // second case the last newline goes because our side dropped it, and in the last the marker
    // still gets a line of its own though neither text ends in a newline.
    struct {
        const char *Base, *Ours, *Theirs, *Merged;
        int Conflicts;
    } cases[] = {
        {"a\nb\nc\n", "a\nB\nc\n", "a\nb\nc\nd\n", "a\nB\nc\nd\n", 0},
        {"a\nb\nc\n", "x\na\nb\nc", "a\nb\nc\n", "x\na\nb\nc", 0},
        {"a\nb\nc\n", "a\nB\nc\n", "a\nB\nc\n", "a\nB\nc\n", 0},
        {"a\nb\nc\n", "a\nc\n", "a\nb\nc\nz\n", "a\nc\nz\n", 0},
        {"a\nb\nc\n", "a\nmine\nc\n", "a\ntheirs\nc\n", "a\nmine\n=M\ntheirs\nc\n", 1},
        {"", "mine", "theirs", "mine\n=M\ntheirs", 1},
    };
    for (const auto& c : cases) {
        std::string expected = c.Merged;
        // The table writes the marker as =M. Only the first one is replaced, which is enough as no
        // case has more than one conflict.
        if (const std::size_t at = expected.find("=M"); at != std::string::npos)
            expected.replace(at, 2, TextConflictMarker);
        const TTextMerge merged = MergeText(c.Base, c.Ours, c.Theirs);
        EXPECT_EQ(merged.Text, expected) << c.Ours << " | " << c.Theirs;
        EXPECT_EQ(merged.Conflicts, c.Conflicts) << c.Ours << " | " << c.Theirs;
    }
}

TEST(SyncMerge, TaskRecords) {
    using R = std::vector<std::string>;
    // Records have no ids, so a change is a removal and an addition: a turned into a2 here and
    // removed there leaves a2. Ours come first in our order, then what theirs added. Equal records
    // are counted: two in the base, two here and one there means one was taken away, so one is
    // left.
    struct {
        const char* Name;
        R Base, Ours, Theirs, Merged;
    } cases[] = {
        {"added on both", {"a"}, {"a", "b"}, {"a", "c"}, {"a", "b", "c"}},
        {"the same added on both", {"a"}, {"a", "b"}, {"b", "a"}, {"a", "b"}},
        {"removed on one side", {"a", "b"}, {"a", "b"}, {"b"}, {"b"}},
        {"changed against removed: the change stays", {"a", "b"}, {"a2", "b"}, {"b"}, {"a2", "b"}},
        {"changed on both: both versions", {"a"}, {"a2"}, {"a3"}, {"a2", "a3"}},
        {"twice in the base, once taken away", {"a", "a"}, {"a", "a"}, {"a"}, {"a"}},
        {"removed here, kept there", {"a", "b"}, {"b"}, {"a", "b"}, {"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeRecords(c.Base, c.Ours, c.Theirs), c.Merged) << c.Name;
}

TEST(SyncMerge, ConflictCopyNames) {
    // The mark stands before the last extension, so a copy of words.voc.history has it between
    // .voc and .history. A copy of a copy leads back to the first name. The last four are not
    // copies: no mark at all, a stamp that is too short, a mark without a date, and one with no
    // name before it.
    const std::pair<const char*, const char*> names[] = {
        {"words.sync-conflict-20270104-185318-ABCDEF7.voc", "words.voc"},
        {"words (conflicted copy 2027-01-04 185318).voc", "words.voc"},
        {"words (conflicted copy Anna 2027-01-04 185318).voc", "words.voc"},
        {"words.sync-conflict-20270104-185318-ABCDEF7.sync-conflict-20270105-090000-QQQQQQQ.voc",
         "words.voc"},
        {"words (conflicted copy 2027-01-04 185318) (conflicted copy 2027-01-05 090000).voc",
         "words.voc"},
        {"words.voc.sync-conflict-20270104-185318-ABCDEF7.history", "words.voc.history"},
        {"notebook.sync-conflict-20270104-185318-ABCDEF7.txt", "notebook.txt"},
        {"langset.sync-conflict-20270104-185318-ABCDEF7.cfg", "langset.cfg"},
        {"langset (conflicted copy 2027-01-04 185318).cfg", "langset.cfg"},
        {"dovaziva.sync-conflict-20270104-185318-ABCDEF7", "dovaziva"},
        {"words.voc", nullptr},
        {"words.sync-conflict-2027.voc", nullptr},
        {"words (conflicted copy).voc", nullptr},
        {".sync-conflict-20270104-185318-ABCDEF7.voc", nullptr},
    };
    for (const auto& [copy, original] : names) {
        const std::optional<std::string> found = OriginalOfConflictCopy(copy);
        if (original) {
            EXPECT_EQ(found, std::optional<std::string>(original)) << copy;
        } else {
            // The name wrongly found is put in the message, which is what one needs to see when a
            // pattern accepts too much.
            EXPECT_FALSE(found) << copy << " -> " << found.value_or("");
        }
    }
}

// "slot:id name" of each slot that holds a language.
using TSlots = std::vector<std::pair<int, std::string>>;
// The first character of each text is the language's id and the rest its name, so "EEnglish" is
// English under E.
TLangSet Languages(const TSlots& list) {
    TLangSet set;
    set.SetMagic();
    for (const auto& [slot, language] : list) {
        set.SetId(slot, static_cast<std::uint8_t>(language[0]));
        set.SetName(slot, language.substr(1));
    }
    return set;
}
std::string ShowLanguages(const TLangSet& set) {
    std::string shown;
    // Slots count from 1, and one is shown only with both an id and a name. The slot number is
    // part of the text, so a language that moved shows as a difference.
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (set.Id(slot) != 0 && !set.Name(slot).empty())
            shown += std::to_string(slot) + ":" + char(set.Id(slot)) + set.Name(slot) + " ";
    return shown;
}

TEST(SyncMerge, LanguageSets) {
    const TSlots base = {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}};
    // When two languages want one slot, the one that sorts first keeps it and the other takes a
    // free one: Czech stays in 4 and Italian goes to 5. The same language added in slots 4 and 5
    // is kept once. A removal leaves its slot empty, and later languages do not move up, since
    // French stays in 3.
    const struct {
        const char* what;
        TSlots ours, theirs;
        const char* merged;  // nullptr: they do not fit
    } cases[] = {
        {"one side added",
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}},
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}, {4, "SSpanish"}},
         "1:EEnglish 2:GGerman 3:FFrench 4:SSpanish "},
        {"both added in one slot",
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}, {4, "IItalian"}},
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}, {4, "CCzech"}},
         "1:EEnglish 2:GGerman 3:FFrench 4:CCzech 5:IItalian "},
        {"both added the same, in other slots",
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}, {4, "SSpanish"}},
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}, {4, "CCzech"}, {5, "SSpanish"}},
         "1:EEnglish 2:GGerman 3:FFrench 4:CCzech 5:SSpanish "},
        {"taken away on one side",
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}},
         {{1, "EEnglish"}, {3, "FFrench"}},
         "1:EEnglish 3:FFrench "},
        {"taken away, and another put in its slot",
         {{1, "EEnglish"}, {3, "FFrench"}},
         {{1, "EEnglish"}, {2, "UUrdu"}, {3, "FFrench"}},
         "1:EEnglish 2:UUrdu 3:FFrench "},
        {"renamed on one side, the other unchanged",
         {{1, "EEnglish (UK)"}, {2, "GGerman"}, {3, "FFrench"}},
         {{1, "EEnglish"}, {2, "GGerman"}, {3, "FFrench"}},
         "1:EEnglish (UK) 2:GGerman 3:FFrench "},
        {"renamed on both, differently: both kept",
         {{1, "EEnglish (UK)"}, {2, "GGerman"}, {3, "FFrench"}},
         {{1, "EEnglish (US)"}, {2, "GGerman"}, {3, "FFrench"}},
         "1:EEnglish (UK) 2:GGerman 3:FFrench 4:EEnglish (US) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TLangSet> merged =
            MergeLanguageSets(Languages(base), Languages(c.ours), Languages(c.theirs));
        // The result is read through the optional next, so an empty one must end the test.
        ASSERT_TRUE(merged);
        EXPECT_EQ(ShowLanguages(*merged), c.merged);
        EXPECT_TRUE(merged->HasMagic());
        // The other device merging the same two versions keeps the same languages in the
        // same slots, so that the two settle.
        const std::optional<TLangSet> other =
            MergeLanguageSets(Languages(base), Languages(c.theirs), Languages(c.ours));
        ASSERT_TRUE(other);
        EXPECT_EQ(ShowLanguages(*other), c.merged);
    }
}

TEST(SyncMerge, LanguageSetsThatDoNotFitAreLeftToTheLearner) {
    TSlots full;
    // Nineteen languages with ids B to T fill all slots but one. One more on each side makes 21
    // for 20 slots, so there is no merge to return.
    for (int slot = 1; slot <= 19; ++slot)
        full.push_back({slot, std::string(1, char('A' + slot)) + "L"});
    TSlots ours = full, theirs = full;
    ours.push_back({20, "xMine"});
    theirs.push_back({20, "yTheirs"});
    EXPECT_FALSE(MergeLanguageSets(Languages(full), Languages(ours), Languages(theirs)));
    // Ours' bytes past a name stay as they were: only the languages are merged.
    TLangSet kept = Languages(ours);
    // The offset is 24 + 16 * 19 + 14 = 342, near the end of the last slot, where "Mine" does not
    // reach. A merge that wrote the set anew from ids and names would lose this byte.
    kept.Bytes[24 + 16 * 19 + 14] = 'z';
    const std::optional<TLangSet> merged =
        MergeLanguageSets(Languages(full), kept, Languages(full));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Bytes, kept.Bytes);
}

// Two devices each added a word under id 2 while apart; the one whose text comes later is
// renumbered to 3 on both. What was learnt of it goes with it, on whichever side it was added.
TEST(SyncMerge, ARenumberedWordTakesItsAnswersAndItsSchedule) {
    const std::int32_t day = Platform::DayNumber(2027, 1, 4);
    // The text that sorts later moves. In the first case cat keeps 2 and our tree becomes 3; in
    // the second our apple keeps 2 and their tree becomes 3.
    const struct {
        const char* what;
        const char* ours;    // added here as 2
        const char* theirs;  // added there as 2
        bool oursMoves;
    } cases[] = {{"this device's word", "tree", "cat", true},
                 {"the other device's word", "apple", "tree", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScriptedUser user;
        // This is the marker directory a sync tool keeps in a folder it shares, so the folder
        // looks like a synced one.
        std::filesystem::create_directory(dir.PathOf(".stfolder"));
        Platform::SetTodayForTests(day);
        // Vocabulary, answers, schedule and settings are globals of the process, so each case
        // starts by emptying them.
        ClearVocabulary();
        AnswerHistory::ClearAnswerHistory();
        Schedule::ForgetSchedule();
        VocSettings = {};
        VocSettings.SetVocFileName("words.voc");
        std::int32_t id = 0;
        AddWord("house", 'E', "", {}, id, {});
        // The other device's table is built first and written out as the conflict copy. The table
        // is then cleared, which starts the ids again, so that our own second word gets 2 as well.
        AddWord(c.theirs, 'E', "", {}, id, {});
        ASSERT_EQ(id, 2);
        const std::string copy = "words.sync-conflict-20270104-120000-ABCDEF7.voc";
        TempDir::Write(dir.PathOf(copy), VocabularyBytes());
        ClearVocabulary();
        AddWord("house", 'E', "", {}, id, {});
        const std::int32_t index = AddWord(c.ours, 'E', "", {}, id, {});
        ASSERT_EQ(id, 2);
        // Answered here, and there.
        AnswerHistory::RecordAnswer(2, true, 100);
        Schedule::RecordAnswer(index, Memory::TGrade::Good, day);
        // The other device's answers lie in a file with its own suffix. The answer is a day older
        // and is about its own word 2, not ours.
        TempDir::Write(dir.PathOf("words.voc.history.BBBBBBB"),
                       AnswerHistory::HistoryBytes({{day - 1, 2, 40, false}}));

        bool differs = false;
        ASSERT_TRUE(SyncMerge::MergeIntoTable("words.voc", dir.PathOf(copy), differs));
        std::int32_t found = 0;
        // A result of 0 or more means the word was found. In both cases it is tree that must now
        // have id 3.
        ASSERT_GE(FindWord("tree", 'E', found), 0);
        EXPECT_EQ(found, 3);
        // This device's answer and the other's, each on its own word now.
        const std::int32_t mine = c.oursMoves ? 3 : 2, other = c.oursMoves ? 2 : 3;
        // The answers come in order of their days, so the other device's is first. Before the
        // merge both had id 2, and now each has the id of the word it was given for.
        EXPECT_EQ(AnswerHistory::Answers(),
                  (AnswerHistory::TAnswers{{day - 1, other, 40, false}, {day, mine, 100, true}}));
        const std::optional<Schedule::TEntry> entry = Schedule::HeldFor(mine);
        ASSERT_TRUE(entry);
        // The check is made from the word's text, so it shows that the entry moved with its word
        // and was not just left under the number.
        EXPECT_EQ(entry->Check, Schedule::CheckOf(c.ours));
        // Id 2's entry, when there is one, is the word that holds 2 now (the other device's
        // answer of it caught up with).
        if (const std::optional<Schedule::TEntry> at2 = Schedule::HeldFor(2)) {
            EXPECT_EQ(at2->Check, Schedule::CheckOf(c.oursMoves ? c.theirs : c.ours));
        }
        // The next answer of the word that holds 2 now is that word's.
        AnswerHistory::RecordAnswer(2, false, 0);
        EXPECT_EQ(AnswerHistory::Answers().back().WordId, 2);
        // A restart reads the renumbering from the file the other devices get too.
        AnswerHistory::ClearAnswerHistory();
        EXPECT_EQ(AnswerHistory::Answers()[1].WordId, mine);
        EXPECT_TRUE(TempDir::Exists(dir.PathOf("words.voc.renumbered." + Platform::DeviceId())));
        EXPECT_TRUE(user.Done());
        // The globals and the fixed day are given back, so that the next case or test does not
        // inherit them.
        ClearVocabulary();
        AnswerHistory::ClearAnswerHistory();
        Schedule::ForgetSchedule();
        VocSettings = {};
        Platform::SetTodayForTests(std::nullopt);
    }
}

TEST(SyncMerge, SchedulesTakeEachWordFromTheSideThatAnsweredItLast) {
    Schedule::TSchedule ours, theirs;
    // The second number is the day of the last answer. Word 1 comes from theirs, 102 against 100;
    // words 3 and 4 are each on one side only. Word 2 has the same day on both, and the entry with
    // 4.0 must win whichever side it is on, or the two devices would never agree.
    ours.Entries = {{1, 100, 2.0f, 5.0f, 11}, {2, 105, 3.0f, 5.0f, 12}, {4, 90, 1.0f, 6.0f, 14}};
    theirs.Entries = {{1, 102, 1.5f, 5.5f, 11}, {2, 105, 4.0f, 5.0f, 12}, {3, 101, 2.0f, 5.0f, 13}};
    // Only this side has a fitted model, so the merged schedule must carry it from either
    // position.
    theirs.Model.Fitted = true;
    theirs.Model.FittedOn = 900;
    theirs.Model.Parameters[0] = 0.3;
    const Schedule::TEntries expected = {theirs.Entries[0], theirs.Entries[1], theirs.Entries[2],
                                         ours.Entries[2]};
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "merged on the other device" : "merged here");
        const Schedule::TSchedule merged =
            swapped ? MergeSchedules(theirs, ours) : MergeSchedules(ours, theirs);
        EXPECT_EQ(merged.Entries, expected);
        EXPECT_EQ(merged.Model, theirs.Model) << "fitted on more answers";
    }
}

// A schedule's conflict copy made before a merge renumbered their word holds that word's state
// under the id our word keeps: it is not taken for our word, however recent.
TEST(SyncMerge, AScheduleCopyTakesNoEntryOfAnotherWordUnderTheSameId) {
    const std::int32_t day = Platform::DayNumber(2027, 1, 4);
    TempDir dir;
    Platform::SetTodayForTests(day);
    ClearVocabulary();
    Schedule::ForgetSchedule();
    VocSettings = {};
    VocSettings.SetVocFileName("words.voc");
    std::int32_t id = 0;
    AddWord("house", 'E', "", {}, id, {});
    const std::int32_t tree = AddWord("tree", 'E', "", {}, id, {});
    ASSERT_EQ(id, 2);
    // Our answer for tree is three days old, so by its day alone the entry in the copy would win.
    Schedule::RecordAnswer(tree, Memory::TGrade::Good, day - 3);
    // The entry is kept as it was before the merge, to be compared whole afterwards.
    const std::optional<Schedule::TEntry> ours = Schedule::HeldFor(2);
    ASSERT_TRUE(ours);

    Schedule::TSchedule theirs;
    // Both entries are newer than ours. The first has the check of house and fits our word 1; the
    // second was made for cat, while our word 2 is tree, and only the check tells them apart.
    theirs.Entries = {{1, day, 4.0f, 5.0f, Schedule::CheckOf("house")},
                      {2, day, 9.0f, 3.0f, Schedule::CheckOf("cat")}};
    const std::string copy = dir.PathOf("words.voc.sync-conflict-20270104-120000-ABCDEF7.schedule");
    TempDir::Write(copy, Schedule::Bytes(theirs));
    // Only the schedule copy is merged here, with no vocabulary beside it, so the ids must be
    // matched against the words now in the table.
    ASSERT_TRUE(SyncMerge::MergeScheduleCopy(copy));
    EXPECT_EQ(Schedule::HeldFor(2), ours) << "tree keeps its own state";
    EXPECT_EQ(Schedule::HeldFor(1), theirs.Entries[0]) << "house takes the newer one";
    ClearVocabulary();
    Schedule::ForgetSchedule();
    VocSettings = {};
    Platform::SetTodayForTests(std::nullopt);
}

}  // namespace
