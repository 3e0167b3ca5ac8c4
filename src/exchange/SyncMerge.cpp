/*
 * Merges what two devices changed apart: word tables, plain text, record lists, the language set
 * and the schedule. The vocabulary, text, record and language merges are three-way, comparing each
 * side with a base version, so that a change or removal on one side can be told from something the
 * other side lacks. MergeVocabularies works on tables handed to it, while MergeIntoTable runs it
 * on the program's live table and moves what hangs on word ids along with it. Words both sides
 * changed differently wait in PendingConflicts until ChooseVersion settles them.
 * MergeConflictCopies finds the copies sync tools leave beside a file and hands each to that
 * file's own merge.
 */
#include "exchange/SyncMerge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/Changes.h"
#include "engine/History.h"
#include "platform/Backups.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/LearnerFiles.h"
#include "platform/SyncState.h"
#include "platform/TextEncoding.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Schedule.h"

namespace SyncMerge {

using VocEngine::TEquls;
using VocEngine::TNotes;
using VocEngine::TVocabulary;
using VocEngine::TVocWord;

namespace {

// id -> index of its first word, as IndexOfId finds it.
using TIdMap = std::unordered_map<std::int32_t, std::int32_t>;

// emplace does not overwrite, so where several words carry one id the first stays in the map.
// AddedWords and the renumbering count on this to tell the first word from the later ones.
TIdMap IndexById(const TVocabulary& table) {
    TIdMap map;
    map.reserve(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        map.emplace(table[k].Id, static_cast<std::int32_t>(k));
    return map;
}

// The pointer leads into the table itself and holds as long as the table is neither changed nor
// destroyed. Null when no word has the id.
const TVocWord* Find(const TIdMap& map, const TVocabulary& table, std::int32_t id) {
    const auto at = map.find(id);
    return at == map.end() ? nullptr : &table[static_cast<std::size_t>(at->second)];
}

// The language takes exactly one byte in front of the text, so two words share a key just when
// both language and text are equal.
std::string TextKey(const TVocWord& word) {
    std::string key(1, static_cast<char>(word.Lang));
    key.append(word.Word.view());
    return key;
}

// One link with its note, its id already in the merged table's numbering.
struct TLink {
    // Note is a view, not a copy: the text it points into has to outlive the link.
    std::int32_t Id = 0;
    std::string_view Note;
};
using TLinks = std::vector<TLink>;

// Brings a word's links into the merged numbering. An id the map does not name stays as it is, and
// a null map leaves every id alone, which is what the base's links need: the renumbering maps hold
// only ids the base lacks.
TLinks LinksOf(const TVocWord& word, const TIdMap* renumber) {
    TLinks links;
    links.reserve(word.Equls.size());
    for (std::size_t k = 0; k < word.Equls.size(); ++k) {
        std::int32_t id = word.Equls[k];
        if (renumber)
            if (const auto at = renumber->find(id); at != renumber->end()) id = at->second;
        links.push_back({id, VocEngine::NoteOf(word, k)});
    }
    return links;
}

const TLink* FindLink(const TLinks& links, std::int32_t id) {
    for (const TLink& link : links)
        if (link.Id == id) return &link;
    return nullptr;
}

// Order counts: the same links in another order are not the same, so such a word counts as
// changed.
bool SameLinks(const TLinks& a, const TLinks& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.Id == y.Id && x.Note == y.Note;
           });
}

// A side that still equals the base gives way to the other: base 5, ours 5, theirs 7 gives 7.
// Without a base only equal values merge. An empty result means that both changed it differently
// and the caller has to decide.
template <typename T>
std::optional<T> Merge3(const T* base, const T& ours, const T& theirs) {
    if (ours == theirs) return ours;
    if (base && ours == *base) return theirs;
    if (base && theirs == *base) return ours;
    return std::nullopt;
}

// Both sides' notes where they differ: joined in an order of their own, so that both devices
// merging the same two versions write the same bytes.
std::string MergeNote(const std::string_view* base, std::string_view ours,
                      std::string_view theirs) {
    if (std::optional<std::string_view> merged = Merge3(base, ours, theirs))
        return std::string(*merged);
    // One empty note loses nothing, so the other is taken alone, without a separator.
    if (ours.empty()) return std::string(theirs);
    if (theirs.empty()) return std::string(ours);
    // Ordering the two first makes the result the same whichever side is called ours: "b" and "a"
    // give "a | b" on both devices.
    if (theirs < ours) std::swap(ours, theirs);
    return std::string(ours) + " | " + std::string(theirs);
}

// The score that moved further from the base wins: base 3, ours 5, theirs 2 gives 5, a change of 2
// against 1. With equal distance, as 5 and 1 from base 3, or without a base, the higher is kept.
std::uint8_t MergeScore(const std::uint8_t* base, std::uint8_t ours, std::uint8_t theirs) {
    if (ours == theirs) return ours;
    if (!base) return std::max(ours, theirs);
    const int oursChange = std::abs(int(ours) - int(*base));
    const int theirsChange = std::abs(int(theirs) - int(*base));
    if (oursChange != theirsChange) return oursChange > theirsChange ? ours : theirs;
    return std::max(ours, theirs);
}

// Writes ids and notes as parallel lists, note k belonging to link k. When every note is empty,
// Notes is left empty as a whole instead of holding a row of empty strings.
void SetLinks(TVocWord& word, const TLinks& links) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> notes;
    ids.reserve(links.size());
    notes.reserve(links.size());
    bool anyNote = false;
    for (const TLink& link : links) {
        ids.push_back(link.Id);
        notes.emplace_back(link.Note);
        anyNote = anyNote || !link.Note.empty();
    }
    word.Equls.assign(ids.data(), ids.data() + ids.size());
    word.Notes = anyNote ? TNotes(notes) : TNotes();
}

// A link stays unless a side that had it in the base cut it: the base's links in their order,
// then the new ones by id. Notes merged link by link.
void MergeLinks(const TLinks* base, const TLinks& ours, const TLinks& theirs, TVocWord& into) {
    // Links and notes grow in step, so that notes[k] belongs to links[k]. Example: base links 1
    // and 2, ours 2 and 5, theirs 1, 2 and 3 give 2, 3, 5: ours cut 1, and the two new ones follow
    // by id.
    std::vector<std::string> notes;  // the strings the links below point into
    notes.reserve(ours.size() + theirs.size());
    TLinks links;
    std::unordered_set<std::int32_t> taken;
    if (base)
        for (const TLink& was : *base) {
            const TLink* our = FindLink(ours, was.Id);
            const TLink* their = FindLink(theirs, was.Id);
            // A link either side lacks was cut there and goes, even if the other side changed its
            // note. The insert into taken also drops a second link to the same id.
            if (!our || !their || !taken.insert(was.Id).second) continue;
            notes.push_back(MergeNote(&was.Note, our->Note, their->Note));
            links.push_back({was.Id, {}});
        }
    // Links the base holds are skipped here even when they were cut above; otherwise the side that
    // still has one would bring it back as new.
    TLinks added;
    for (const TLinks* side : {&ours, &theirs})
        for (const TLink& link : *side)
            if (!(base && FindLink(*base, link.Id)) && taken.insert(link.Id).second)
                added.push_back(link);
    std::sort(added.begin(), added.end(),
              [](const TLink& a, const TLink& b) { return a.Id < b.Id; });
    for (const TLink& link : added) {
        const TLink* our = FindLink(ours, link.Id);
        const TLink* their = FindLink(theirs, link.Id);
        // A link both sides added has no base note, so two differing notes are joined. A link from
        // one side keeps its note as it stands.
        notes.push_back(our && their ? MergeNote(nullptr, our->Note, their->Note)
                                     : std::string(link.Note));
        links.push_back({link.Id, {}});
    }
    // The views are set once notes has stopped growing: a vector that reallocates moves its
    // strings, and views taken earlier could be left dangling.
    for (std::size_t k = 0; k < links.size(); ++k) links[k].Note = notes[k];
    SetLinks(into, links);
}

// Copies a word under its final id with links already in the merged numbering. The fields are set
// one by one because both the id and the links of the source may be out of date by now.
TVocWord WithLinks(const TVocWord& word, std::int32_t id, const TLinks& links) {
    TVocWord copy;
    copy.Word = word.Word;
    copy.Pron = word.Pron;
    copy.Id = id;
    copy.Score = word.Score;
    copy.Lang = word.Lang;
    SetLinks(copy, links);
    return copy;
}

// The links are passed in separately because they must already be renumbered to be compared with
// the base's. The id is not compared: the callers have matched the two words by it.
bool Unchanged(const TVocWord& word, const TLinks& links, const TVocWord& base,
               const TLinks& baseLinks) {
    return word.Word == base.Word && word.Pron == base.Pron && word.Lang == base.Lang &&
           word.Score == base.Score && SameLinks(links, baseLinks);
}

// One word of the merged table: where it comes from on each side, the id it takes.
struct TEntity {
    // Want is the lower of the ids the sides gave the word, Id the one it ends up with. The
    // pointers lead into the two input tables; one of them is null when a single side added the
    // word.
    std::int32_t Want = 0;
    std::int32_t Id = 0;
    std::string Key;
    const TVocWord* Ours = nullptr;
    const TVocWord* Theirs = nullptr;
};

// The words a side added (ids the base does not hold, and any word after the first under one
// id), by text and language.
using TAdded = std::map<std::string, std::vector<const TVocWord*>>;
// The map holds pointers into table, which must stay untouched while they are used. ids has to be
// the index of this same table, since at() throws for an id it does not hold.
TAdded AddedWords(const TVocabulary& table, const TIdMap& baseIds, const TIdMap& ids) {
    TAdded added;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const TVocWord& word = table[k];
        if (!baseIds.count(word.Id) || ids.at(word.Id) != static_cast<std::int32_t>(k))
            added[TextKey(word)].push_back(&word);
    }
    // Words with equal text are ordered by id so that the k-th of one side can be paired with the
    // k-th of the other. The stable sort leaves words under one id in table order.
    for (auto& [key, words] : added)
        std::stable_sort(words.begin(), words.end(),
                         [](const TVocWord* a, const TVocWord* b) { return a->Id < b->Id; });
    return added;
}

}  // namespace

// Symmetric: both devices merging the same two versions from the same base write the same
// table, so that they settle instead of sending each other new versions.
TVocMerge MergeVocabularies(const TVocabulary& base, const TVocabulary& ours,
                            const TVocabulary& theirs) {
    // Works in three steps: pair up the added words, give each its final id and note the
    // renumberings, then merge word by word. The ids must be settled first, because links are
    // compared and written in the new numbering.
    TVocMerge result;
    const TIdMap baseIds = IndexById(base);
    const TIdMap ourIds = IndexById(ours);
    const TIdMap theirIds = IndexById(theirs);
    // The highest id over all three tables, base included, so that a fresh id cannot fall on a
    // word that one side took away.
    std::int32_t highest = 0;
    for (const TVocabulary* table : {&base, &ours, &theirs})
        for (const TVocWord& word : *table) highest = std::max(highest, word.Id);

    // The words both added (the same text and language) are one; the others stand alone.
    std::vector<TEntity> added;
    {
        TAdded ourAdded = AddedWords(ours, baseIds, ourIds);
        TAdded theirAdded = AddedWords(theirs, baseIds, theirIds);
        for (const TAdded* side : {&ourAdded, &theirAdded})
            for (const auto& [key, words] : *side) {
                // Texts both sides added were already paired in the pass over ours; taking them
                // again here would put them into the table twice.
                if (side == &theirAdded && ourAdded.count(key)) continue;
                const std::vector<const TVocWord*> none;
                const auto other = side == &ourAdded ? theirAdded.find(key) : theirAdded.end();
                const std::vector<const TVocWord*>& theirWords =
                    side == &ourAdded ? (other == theirAdded.end() ? none : other->second) : words;
                const std::vector<const TVocWord*>& ourWords = side == &ourAdded ? words : none;
                // Lists of unequal length leave words without a partner: two equal words in ours
                // against one in theirs give one pair and one entity of ours alone.
                for (std::size_t k = 0; k < std::max(ourWords.size(), theirWords.size()); ++k) {
                    TEntity entity;
                    entity.Key = key;
                    entity.Ours = k < ourWords.size() ? ourWords[k] : nullptr;
                    entity.Theirs = k < theirWords.size() ? theirWords[k] : nullptr;
                    // INT32_MAX stands in for a missing side so that the other side's id wins. If
                    // ours added a word as 101 and theirs the same word as 103, Want is 101 and
                    // theirs is renumbered from 103.
                    entity.Want = std::min(entity.Ours ? entity.Ours->Id : INT32_MAX,
                                           entity.Theirs ? entity.Theirs->Id : INT32_MAX);
                    added.push_back(std::move(entity));
                }
            }
    }
    // Of the words that want one id, the first by text keeps it; the others are renumbered
    // after every id either side knows, in that order.
    std::sort(added.begin(), added.end(), [](const TEntity& a, const TEntity& b) {
        return a.Want != b.Want ? a.Want < b.Want : a.Key < b.Key;
    });
    TIdMap ourRenumber, theirRenumber;
    for (std::size_t k = 0; k < added.size(); ++k) {
        TEntity& entity = added[k];
        // The list is sorted by Want, so the neighbour before tells whether the id is already
        // claimed. Example: ours adds "Apfel" and theirs "Baum", both as 101 in one language, with
        // 101 the highest id. "Apfel" keeps 101, "Baum" becomes 102, and TheirsRenumbered gets the
        // pair 101, 102.
        const bool keeps =
            !baseIds.count(entity.Want) && (k == 0 || added[k - 1].Want != entity.Want);
        entity.Id = keeps ? entity.Want : ++highest;
        // Counts the words pushed off the id they wanted, on each side that holds them. A word
        // that takes over the lower id of its twin is listed as renumbered but not counted here.
        result.Renumbered += keeps ? 0 : (entity.Ours != nullptr) + (entity.Theirs != nullptr);
        // Links name the first word under an id.
        if (entity.Ours && entity.Ours->Id != entity.Id &&
            &ours[static_cast<std::size_t>(ourIds.at(entity.Ours->Id))] == entity.Ours)
            ourRenumber.emplace(entity.Ours->Id, entity.Id);
        if (entity.Theirs && entity.Theirs->Id != entity.Id &&
            &theirs[static_cast<std::size_t>(theirIds.at(entity.Theirs->Id))] == entity.Theirs)
            theirRenumber.emplace(entity.Theirs->Id, entity.Id);
    }
    // From here on the order by final id matters: it is the order in which the added words enter
    // the table, after those of the base.
    std::sort(added.begin(), added.end(),
              [](const TEntity& a, const TEntity& b) { return a.Id < b.Id; });
    result.OursRenumbered.assign(ourRenumber.begin(), ourRenumber.end());
    result.TheirsRenumbered.assign(theirRenumber.begin(), theirRenumber.end());
    // The maps are unordered, so the lists are sorted to give a fixed order. MergeIntoTable also
    // relies on it when it moves the schedule entries.
    std::sort(result.OursRenumbered.begin(), result.OursRenumbered.end());
    std::sort(result.TheirsRenumbered.begin(), result.TheirsRenumbered.end());

    result.Words.reserve(std::max(ours.size(), theirs.size()) + added.size());
    // Merges a word both sides hold; was is null when both added it. If one side left it as the
    // base had it, the other side's version is taken whole, and only a word changed on both sides
    // is merged field by field.
    const auto mergeWord = [&](const TVocWord* was, const TVocWord& our, const TVocWord& their,
                               std::int32_t id) {
        const TLinks ourLinks = LinksOf(our, &ourRenumber);
        const TLinks theirLinks = LinksOf(their, &theirRenumber);
        const TLinks wasLinks = was ? LinksOf(*was, nullptr) : TLinks();
        if (was && Unchanged(their, theirLinks, *was, wasLinks))
            return result.Words.push_back(WithLinks(our, id, ourLinks));
        if (was && Unchanged(our, ourLinks, *was, wasLinks))
            return result.Words.push_back(WithLinks(their, id, theirLinks));
        TVocWord merged;
        merged.Id = id;
        const std::string_view wasWord = was ? was->Word.view() : std::string_view();
        const std::string_view wasPron = was ? was->Pron.view() : std::string_view();
        // Text, pronunciation and language merge separately. If ours corrected the text and theirs
        // the pronunciation, both corrections are kept and no conflict arises.
        const auto word = Merge3(was ? &wasWord : nullptr, our.Word.view(), their.Word.view());
        const auto pron = Merge3(was ? &wasPron : nullptr, our.Pron.view(), their.Pron.view());
        const auto lang = Merge3(was ? &was->Lang : nullptr, our.Lang, their.Lang);
        // A field that merged goes into both versions, so mine and other differ just in what could
        // not be settled. The learner then chooses between versions that both contain the
        // undisputed changes.
        TWordVersion mine{std::string(word.value_or(our.Word.view())),
                          std::string(pron.value_or(our.Pron.view())), lang.value_or(our.Lang)};
        TWordVersion other{std::string(word.value_or(their.Word.view())),
                           std::string(pron.value_or(their.Pron.view())),
                           lang.value_or(their.Lang)};
        // Until the learner chooses, the table holds the version first in byte order.
        const TWordVersion& held = std::tie(mine.Word, mine.Pron, mine.Lang) <=
                                           std::tie(other.Word, other.Pron, other.Lang)
                                       ? mine
                                       : other;
        merged.Word = held.Word;
        merged.Pron = held.Pron;
        merged.Lang = held.Lang;
        // Score and links do not lead to a conflict: both have rules that settle every case.
        if (!(mine == other)) result.Conflicts.push_back({id, mine, other});
        merged.Score = MergeScore(was ? &was->Score : nullptr, our.Score, their.Score);
        MergeLinks(was ? &wasLinks : nullptr, ourLinks, theirLinks, merged);
        result.Words.push_back(std::move(merged));
    };
    // A word only one side holds: kept unless the other took it away unchanged.
    const auto oneSide = [&](const TVocWord* was, const TVocWord& word, const TIdMap& renumber,
                             std::int32_t id) {
        const TLinks links = LinksOf(word, &renumber);
        // A removal holds only against a word the other side left alone. If that side changed its
        // text, score or links, the changed word stays. A word without a base version is new and
        // is kept.
        if (was && Unchanged(word, links, *was, LinksOf(*was, nullptr))) return;
        result.Words.push_back(WithLinks(word, id, links));
    };

    for (const TVocWord& was : base) {
        // A later word under the same base id is skipped here; AddedWords has listed the sides'
        // own such words, which come in below under ids of their own.
        if (&base[static_cast<std::size_t>(baseIds.at(was.Id))] != &was) continue;
        const TVocWord* our = Find(ourIds, ours, was.Id);
        const TVocWord* their = Find(theirIds, theirs, was.Id);
        // If neither side holds the word any more, no branch applies and it is gone from the
        // merged table.
        if (our && their)
            mergeWord(&was, *our, *their, was.Id);
        else if (our)
            oneSide(&was, *our, ourRenumber, was.Id);
        else if (their)
            oneSide(&was, *their, theirRenumber, was.Id);
    }
    for (const TEntity& entity : added) {
        if (entity.Ours && entity.Theirs)
            mergeWord(nullptr, *entity.Ours, *entity.Theirs, entity.Id);
        else if (entity.Ours)
            oneSide(nullptr, *entity.Ours, ourRenumber, entity.Id);
        else
            oneSide(nullptr, *entity.Theirs, theirRenumber, entity.Id);
    }
    return result;
}

// ---- Text ----

namespace {

// Each line keeps its line feed, so putting the lines together gives the text back byte for byte:
// "a\nb" becomes "a\n" and "b". An empty text has no lines. The views point into the text passed
// in.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

// For each base line, the line of `other` it stays as (-1 where it went), from a longest common
// subsequence. Beyond the common head and tail the table grows with both lengths; past a few
// million cells the middle is taken as changed whole.
std::vector<std::ptrdiff_t> Matches(const std::vector<std::string_view>& base,
                                    const std::vector<std::string_view>& other) {
    // The line numbers left in match rise from front to back, which MergeText needs to walk all
    // three texts forward in step.
    std::vector<std::ptrdiff_t> match(base.size(), -1);
    std::size_t head = 0;
    while (head < base.size() && head < other.size() && base[head] == other[head]) {
        match[head] = static_cast<std::ptrdiff_t>(head);
        ++head;
    }
    std::size_t tail = 0;
    // The tail may not reach into the head. With base "a", "a" and other "a", the head has taken
    // the single line of other, and the tail stays empty instead of matching it twice.
    while (tail < base.size() - head && tail < other.size() - head &&
           base[base.size() - 1 - tail] == other[other.size() - 1 - tail]) {
        match[base.size() - 1 - tail] = static_cast<std::ptrdiff_t>(other.size() - 1 - tail);
        ++tail;
    }
    const std::size_t n = base.size() - head - tail;
    const std::size_t m = other.size() - head - tail;
    // At the limit the table holds about 16 million four-byte counts, some 64 MB. Beyond it the
    // middle lines stay at -1 and the merge treats them as one changed chunk.
    if (n == 0 || m == 0 || n * m > 16'000'000) return match;
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
        return lcs[i * (m + 1) + j];
    };
    // Cell i, j holds the length of the longest common run of lines from there to the end of the
    // middle. Filling it backwards lets the walk below go forwards, and the extra row and column
    // of zeros end the recursion.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = base[head + i] == other[head + j] ? at(i + 1, j + 1) + 1
                                                         : std::max(at(i + 1, j), at(i, j + 1));
    // Follows the table from the start: equal lines are matched, otherwise the walk steps to the
    // side that leaves the longer common rest. On a tie the base line is the one given up.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (base[head + i] == other[head + j]) {
            match[head + i] = static_cast<std::ptrdiff_t>(head + j);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

using TLines = std::vector<std::string_view>;

bool SameLines(const TLines& a, std::size_t aFrom, std::size_t aTo, const TLines& b,
               std::size_t bFrom, std::size_t bTo) {
    return aTo - aFrom == bTo - bFrom &&
           std::equal(a.begin() + aFrom, a.begin() + aTo, b.begin() + bFrom);
}

void Append(std::string& out, const TLines& lines, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) out.append(lines[k]);
}

// An empty text gets no line feed, so that a conflict at the very start does not begin with a
// blank line.
void EndLine(std::string& out) {
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
}

}  // namespace

// Walks the three texts in chunks, each ending at the next base line both sides kept. Example with
// lines: base A B C, ours A X C, theirs A B C D gives A X C D, since each changed chunk was
// touched by one side alone. In a conflict ours stands before theirs, so the result depends on
// which side is which.
TTextMerge MergeText(std::string_view baseText, std::string_view oursText,
                     std::string_view theirsText) {
    const TLines base = LinesOf(baseText), ours = LinesOf(oursText), theirs = LinesOf(theirsText);
    const std::vector<std::ptrdiff_t> toOurs = Matches(base, ours);
    const std::vector<std::ptrdiff_t> toTheirs = Matches(base, theirs);
    TTextMerge result;
    std::size_t i = 0, j = 0, k = 0;
    for (;;) {
        // The next base line both sides kept: the end of the chunk that starts here.
        std::size_t next = i;
        while (next < base.size() && (toOurs[next] < 0 || toTheirs[next] < 0)) ++next;
        // Once no common base line is left, the chunk runs to the end of both texts, so lines
        // added at the end are taken in too.
        const std::size_t oursEnd =
            next < base.size() ? static_cast<std::size_t>(toOurs[next]) : ours.size();
        const std::size_t theirsEnd =
            next < base.size() ? static_cast<std::size_t>(toTheirs[next]) : theirs.size();
        // Nothing lies between the last position and the kept line, so that line is copied once
        // and all three positions move past it. With the base used up as well, the merge is done.
        if (next == i && oursEnd == j && theirsEnd == k) {
            if (next == base.size()) break;
            result.Text.append(base[i]);
            ++i, ++j, ++k;
            continue;
        }
        // Ours left the chunk as it was, so theirs holds whatever change there is, including a
        // deletion, which appends nothing.
        if (SameLines(ours, j, oursEnd, base, i, next)) {
            Append(result.Text, theirs, k, theirsEnd);
        } else if (SameLines(theirs, k, theirsEnd, base, i, next) ||
                   SameLines(ours, j, oursEnd, theirs, k, theirsEnd)) {
            Append(result.Text, ours, j, oursEnd);
        } else {
            // Both changed the chunk differently: both versions stay, parted by the marker. A last
            // line of ours without a line feed gets one first, so that the marker stands on a line
            // of its own.
            Append(result.Text, ours, j, oursEnd);
            EndLine(result.Text);
            result.Text.append(TextConflictMarker);
            result.Text.push_back('\n');
            Append(result.Text, theirs, k, theirsEnd);
            ++result.Conflicts;
        }
        i = next, j = oursEnd, k = theirsEnd;
    }
    return result;
}

// ---- Records ----

std::vector<std::string> MergeRecords(const std::vector<std::string>& base,
                                      const std::vector<std::string>& ours,
                                      const std::vector<std::string>& theirs) {
    // Records are counted, not merely looked up, because the same record may occur several times.
    // The keys are views into the three input lists.
    std::map<std::string_view, int> inBase, inTheirs, inOurs;
    for (const std::string& r : base) ++inBase[r];
    for (const std::string& r : theirs) ++inTheirs[r];
    for (const std::string& r : ours) ++inOurs[r];
    // Of each record, theirs took away as many as the base holds beyond theirs.
    std::map<std::string_view, int> takenAway;
    for (const auto& [record, count] : inBase)
        if (const int left = count - inTheirs[record]; left > 0) takenAway[record] = left;
    std::vector<std::string> merged;
    merged.reserve(ours.size() + theirs.size());
    for (const std::string& record : ours) {
        // The earliest copies in ours are the ones dropped. Example: base holds a record twice,
        // theirs once and ours three times; one is taken away and two remain.
        if (int& away = takenAway[record]; away > 0) {
            --away;
            continue;
        }
        merged.push_back(record);
    }
    // Theirs' new ones: beyond the base, and beyond what ours holds of them already.
    std::map<std::string_view, int> added;
    // Taking the larger of base and ours keeps a record both sides added from coming in twice, and
    // one that ours removed from coming back. With base 1, ours 1 and theirs 3, two more are
    // added.
    for (const auto& [record, count] : inTheirs)
        if (const int more = count - std::max(inBase[record], inOurs[record]); more > 0)
            added[record] = more;
    for (const std::string& record : theirs)
        if (int& more = added[record]; more > 0) {
            --more;
            merged.push_back(record);
        }
    return merged;
}

// ---- Conflict copies ----

std::optional<std::string> OriginalOfConflictCopy(std::string_view fileName) {
    // Syncthing puts its mark before the last extension, Nextcloud its own likewise; a copy of
    // a copy carries two marks.
    static const std::regex marks(
        R"(\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]+|)"
        R"( \(conflicted copy (?:[^()/]* )?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\))");
    const std::string name(fileName);
    // Every mark in the name is removed, so a copy of a copy leads straight back to the first
    // name. The argument is a bare file name, not a path.
    std::string original = std::regex_replace(name, marks, "");
    // A name without a mark is no conflict copy. One that is empty or begins with a dot once the
    // marks are gone is refused as well.
    if (original == name || original.empty() || original.front() == '.') return std::nullopt;
    return original;
}

// ---- The program's own table and files ----

namespace {

// Full equality, id included. The notes are compared through NoteOf, link by link, and not as
// stored lists, because a word without notes may hold an empty list.
bool SameWord(const TVocWord& a, const TVocWord& b) {
    if (a.Id != b.Id || a.Word != b.Word || a.Pron != b.Pron || a.Lang != b.Lang ||
        a.Score != b.Score || !(a.Equls == b.Equls))
        return false;
    for (std::size_t k = 0; k < a.Equls.size(); ++k)
        if (VocEngine::NoteOf(a, k) != VocEngine::NoteOf(b, k)) return false;
    return true;
}

bool SameWords(const TVocabulary& a, const TVocabulary& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameWord);
}

// No learner's vocabulary is near this (the loader refuses the same): a copy beyond it is not
// read into memory.
constexpr std::int64_t LargestCopy = std::int64_t{1} << 30;

// Size and kind of file are checked before a byte is read. The encoding found is handed back,
// since the caller must compare it with that of its own table.
bool ReadTable(const std::string& path, TVocabulary& words, Platform::TextEncoding& encoding) {
    std::string bytes;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size || *size > LargestCopy || !Platform::PlainFileOrNothing(path) ||
        !Platform::ReadWholeFile(path, bytes))
        return false;
    return VocEngine::ParseVocabulary(bytes, words, &encoding);
}

// Without the version both started from: the words both sides hold alike.
TVocabulary CommonWords(const TVocabulary& ours, const TVocabulary& theirs) {
    // A word that differs in any way is left out and so counts as added by both sides. If both
    // hold word 7 with the same text but scores 3 and 5, the merge pairs them by text and keeps 5.
    const TIdMap theirIds = IndexById(theirs);
    TVocabulary common;
    for (const TVocWord& word : ours)
        if (const TVocWord* other = Find(theirIds, theirs, word.Id);
            other && SameWord(word, *other))
            common.push_back(word);
    return common;
}

// Looks at ids alone: a word whose text changed still counts as held. An empty table is held by
// any other.
bool HoldsEveryId(const TVocabulary& table, const TVocabulary& of) {
    const TIdMap ids = IndexById(table);
    return std::all_of(of.begin(), of.end(), [&](const TVocWord& w) { return ids.count(w.Id); });
}

// Into the file's backups folder under its own name (numbered when that is taken), never
// through a link. False when it cannot be moved.
bool MoveIntoBackups(const std::string& file, const std::string& copy) {
    const std::string folder = Platform::BackupFolderOf(file);
    struct stat st;
    // A folder that already exists is accepted only if it is a real directory: lstat does not
    // follow a symbolic link, so a link in its place is refused.
    if (::mkdir(folder.c_str(), 0700) != 0 &&
        (errno != EEXIST || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return false;
    const std::string name =
        QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(copy))).fileName())
            .toStdString();
    // Taken names are passed over as name-2, name-3 and so on up to name-999. The hard link below
    // fails if its target exists, so no backup is overwritten even if the name was taken in
    // between. Since the old name goes only after the link stands, the contents keep at least one
    // name throughout.
    std::string target = folder + "/" + name;
    for (int k = 2; ::lstat(target.c_str(), &st) == 0 && k < 1000; ++k)
        target = folder + "/" + name + "-" + std::to_string(k);
    // renameat2's RENAME_NOREPLACE is not everywhere: a link, then the old name removed.
    if (::link(copy.c_str(), target.c_str()) != 0) return false;
    ::unlink(copy.c_str());
    return true;
}

}  // namespace

// One list for the whole program, handed out by reference, so callers can also take entries out of
// it. MergeIntoTable adds to it and empties it when another vocabulary is merged.
std::vector<TWordConflict>& PendingConflicts() {
    static std::vector<TWordConflict> pending;
    return pending;
}

namespace {
// The vocabulary the conflicts waiting are words of: their ids mean nothing in another.
std::string& PendingFile() {
    static std::string file;
    return file;
}
// Both sides are compared as saved file paths, because PendingFile was set from the same function.
bool PendingOfTable() {
    return PendingFile() ==
           Platform::SavedFileOf(Platform::NativeName(VocEngine::VocSettings.VocFileName()));
}
}  // namespace

// Merges the file other into the live table, which belongs to file. It returns false before
// anything is changed if other cannot be read or has another encoding. differs tells the caller
// whether the merged table is something other than what the file already holds.
bool MergeIntoTable(const std::string& file, const std::string& other, bool& differs) {
    using namespace VocEngine;
    TVocabulary theirs;
    Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
    if (!ReadTable(other, theirs, encoding) || encoding != Platform::VocabularyEncoding())
        return false;
    // Work on the table must be finished before it is copied. The copy takes the first WordCount
    // words and stays valid when Vocabulary is swapped below, so the old words can still be looked
    // up.
    WaitForTableWork();
    const TVocabulary ours(Vocabulary.begin(),
                           Vocabulary.begin() + static_cast<std::ptrdiff_t>(WordCount));
    TVocabulary base;
    std::string baseBytes;
    Platform::TextEncoding baseEncoding = encoding;
    // The program takes no word away: a side that lacks a word of the base did not start from
    // it (a conflict copy older than what this device took in since, or the other side of a
    // conflict the sync tool settled by replacing this device's version). Then only what both
    // hold alike counts as the base, so that nothing one side lacks is taken for taken away.
    if (!Platform::ReadSyncBase(file, baseBytes) ||
        !ParseVocabulary(baseBytes, base, &baseEncoding) || baseEncoding != encoding ||
        !HoldsEveryId(ours, base) || !HoldsEveryId(theirs, base))
        base = CommonWords(ours, theirs);
    TVocMerge merged = MergeVocabularies(base, ours, theirs);
    differs = !SameWords(merged.Words, theirs);
    // What was learnt of a renumbered word of this device moves to its new id, before an answer
    // could land on the word that keeps the old one.
    const TIdMap ourIds = IndexById(ours);
    // The pairs are sorted by old id, and that order matters. With 101 to 104 and 103 to 101, the
    // entry of 101 has to leave before that of 103 arrives. A word moving down goes to a lower id,
    // whose own move came earlier; the others go to fresh ids above all known ones.
    for (const auto& [from, to] : merged.OursRenumbered) {
        const TVocWord* word = Find(ourIds, ours, from);
        const std::optional<Schedule::TEntry> entry = Schedule::HeldFor(from);
        // An entry whose check does not fit the word's text belongs to another word and is not
        // moved.
        if (!word || !entry || entry->Check != Schedule::CheckOf(word->Word.view())) continue;
        Schedule::TEntry moved = *entry;
        moved.Id = to;
        Schedule::PutBack(from, std::nullopt);
        Schedule::PutBack(to, moved);
    }
    AnswerHistory::NoteRenumbered(merged.OursRenumbered, merged.TheirsRenumbered);
    // These calls frame the swap: BeforeWordsGo and ForgetHistory run while the old words are
    // still in place, TableReplaced once the new words and their count are set.
    BeforeWordsGo();
    ForgetHistory();
    Vocabulary.swap(merged.Words);
    WordCount = static_cast<std::int32_t>(Vocabulary.size());
    TableReplaced();
    // The next id does not go backwards: an id already passed over is not handed out again because
    // the merged table happens to end lower.
    NextId = std::max(NextId, NextFreeId());
    // Conflicts name words by id, so those of another file are dropped before new ones are added.
    // For the same file, earlier conflicts stay in the list.
    if (PendingFile() != Platform::SavedFileOf(file)) {
        PendingConflicts().clear();
        PendingFile() = Platform::SavedFileOf(file);
    }
    for (TWordConflict& conflict : merged.Conflicts)
        PendingConflicts().push_back(std::move(conflict));
    AnnounceTableChange();
    return true;
}

// Writes the chosen version into the table and saves it. Nothing happens if another vocabulary is
// open or the word is gone meanwhile. The entry in PendingConflicts is left as it is.
void ChooseVersion(const TWordConflict& conflict, bool theirs) {
    using namespace VocEngine;
    if (!PendingOfTable()) return;
    const std::int32_t index = IndexOfId(conflict.Id);
    if (index < 0) return;
    const TWordVersion& version = theirs ? conflict.Theirs : conflict.Ours;
    SetWordText(index, version.Word, version.Pron, version.Lang);
    SaveVocabulary();
}

// Takes in the vocabulary file after it changed on disk. True means that it was merged; a failed
// merge leaves the table alone and does not mark the file's version as taken.
bool TakeChangedVocabulary() {
    using namespace VocEngine;
    const std::string name = Platform::NativeName(VocSettings.VocFileName());
    if (name.empty() || !ChangedOnDisk()) return false;
    bool differs = false;
    if (!MergeIntoTable(name, Platform::SavedFileOf(name), differs)) return false;
    TookFileVersion(name);
    // When the merge gives just what the file holds, it is not written again. Otherwise each
    // device would answer the other's file with a new version of equal content.
    if (differs) SaveVocabulary();
    return true;
}

// Returns how many copies were both merged and moved away. If the merge works but the move fails,
// the copy is not counted and stays in place, where a later call finds it again.
int MergeConflictCopies() {
    int merged = 0;
    for (const LearnerFiles::TFile& file : LearnerFiles::Files()) {
        if (!file.MergeIn || file.Path.empty() || file.Path[0] == '*') continue;
        // The search runs where the file is really saved, and compares with the name it has there,
        // which may differ from the path listed for it.
        const QFileInfo real(
            QFile::decodeName(QByteArray::fromStdString(Platform::SavedFileOf(file.Path))));
        const std::string own = QFile::encodeName(real.fileName()).toStdString();
        const QDir folder = real.absoluteDir();
        // The listing is complete before the loop starts, so moving copies out of the folder does
        // not disturb it. Symbolic links are left out.
        for (const QString& entry :
             folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            const std::string name = QFile::encodeName(entry).toStdString();
            if (OriginalOfConflictCopy(name) != own) continue;
            const std::string copy = QFile::encodeName(folder.filePath(entry)).toStdString();
            if (file.MergeIn(copy) && MoveIntoBackups(file.Path, copy)) ++merged;
        }
    }
    return merged;
}

namespace {

using TLanguage = std::pair<std::uint8_t, std::string>;
const TLanguage FreeSlot{0, {}};

// Slots count from 1. One with an id but no name, or a name but no id, counts as free, so the
// merge sees a slot as either whole or empty.
TLanguage LanguageAt(const VocEngine::TLangSet& set, int slot) {
    const std::string name = set.Name(slot);
    return set.Id(slot) == 0 || name.empty() ? FreeSlot : TLanguage{set.Id(slot), name};
}

const char* const LangSetFile = "langset.cfg";

}  // namespace

std::optional<VocEngine::TLangSet> MergeLanguageSets(const VocEngine::TLangSet& base,
                                                     const VocEngine::TLangSet& ours,
                                                     const VocEngine::TLangSet& theirs) {
    using VocEngine::TLangSet;
    // Merges slot by slot first, then removes doubles and finds room for what lost its slot. Index
    // slot - 1 in merged is that slot; displaced holds languages still without one.
    std::vector<TLanguage> merged(TLangSet::Slots), displaced;
    std::map<TLanguage, int> inOurs, inTheirs;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const TLanguage was = LanguageAt(base, slot), our = LanguageAt(ours, slot),
                        their = LanguageAt(theirs, slot);
        ++inOurs[our];
        ++inTheirs[their];
        TLanguage& into = merged[static_cast<std::size_t>(slot - 1)];
        // The branches go from certain to disputed: a slot theirs left alone takes ours, one ours
        // left alone takes theirs. If one side cleared the slot and the other put something new
        // there, the new language stays.
        if (our == their || their == was) {
            into = our;
        } else if (our == was || our == FreeSlot) {
            into = their;
        } else if (their == FreeSlot) {
            into = our;
        } else {
            // Both put a language of their own here: the same choice on either device.
            into = std::min(our, their);
            // Example: both fill a free slot, ours with a language of id 7 and theirs with one of
            // id 9. The smaller pair, 7, gets the slot on either device, and 9 is placed in a free
            // slot below.
            displaced.push_back(std::max(our, their));
        }
    }
    // A language both added, each in a slot of its own, is one language.
    std::map<TLanguage, int> left;
    // left is how often each language may appear: the larger of its two counts. A language added
    // in slot 3 by ours and slot 4 by theirs may appear once, so slot 3 keeps it and slot 4
    // becomes free again.
    for (const auto& [language, count] : inOurs) left[language] = count;
    for (const auto& [language, count] : inTheirs) left[language] = std::max(left[language], count);
    for (TLanguage& language : merged)
        if (language != FreeSlot && left[language]-- <= 0) language = FreeSlot;
    // Placed after the doubles are cleared, so the slots that frees can be used. A displaced
    // language that already stands elsewhere has no count left and is skipped.
    for (const TLanguage& language : displaced) {
        if (left[language]-- <= 0) continue;
        const auto free = std::find(merged.begin(), merged.end(), FreeSlot);
        // No slot is free for a language one side holds, so the merge gives up as a whole instead
        // of dropping it.
        if (free == merged.end()) return std::nullopt;
        *free = language;
    }
    // Starting from ours keeps whatever else its bytes hold; only slots whose language changed are
    // written.
    TLangSet result = ours;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const TLanguage& language = merged[static_cast<std::size_t>(slot - 1)];
        if (language == LanguageAt(ours, slot)) continue;
        result.SetId(slot, language.first);
        result.SetName(slot, language.second);
    }
    return result;
}

// True means the copy is dealt with, also when it brought nothing new. On false the language set
// in memory is as it was before.
bool MergeLangSetCopy(const std::string& copy) {
    using VocEngine::TLangSet;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(copy);
    std::string bytes;
    TLangSet theirs;
    if (!size || *size < static_cast<std::int64_t>(TLangSet::Size) || *size > 65536 ||
        !Platform::PlainFileOrNothing(copy) || !Platform::ReadWholeFile(copy, bytes) ||
        !theirs.Assign(bytes) || !theirs.HasMagic() || theirs.SlotOfUncarriedId() != 0)
        return false;
    const TLangSet& ours = VocEngine::LangSet;
    TLangSet base;
    std::string baseBytes;
    if (!Platform::ReadSyncBase(LangSetFile, baseBytes) || !base.Assign(baseBytes) ||
        !base.HasMagic()) {
        // Without the version both started from: the slots both hold alike.
        base = TLangSet();
        // Slots that differ stay free in this base, so both sides count as having filled them and
        // neither side's language is taken for an old one.
        for (int slot = 1; slot <= TLangSet::Slots; ++slot)
            if (LanguageAt(ours, slot) == LanguageAt(theirs, slot)) {
                base.SetId(slot, ours.Id(slot));
                base.SetName(slot, ours.Name(slot));
            }
    }
    const std::optional<TLangSet> merged = MergeLanguageSets(base, ours, theirs);
    if (!merged) {
        // The set lasts as long as the program runs, so a copy that does not fit is reported once
        // per run, however often the merge is tried again.
        static std::set<std::string> told;
        if (told.insert(Platform::SavedFileOf(copy)).second)
            Platform::ShowMessage(
                "The language set of another device, \"" +
                QFile::encodeName(
                    QFileInfo(QFile::decodeName(QByteArray::fromStdString(copy))).fileName())
                    .toStdString() +
                "\", holds languages that do not fit beside these in 20 slots. Tolvane leaves "
                "it where it is: delete the languages you no longer need, and it is merged as "
                "soon as they fit.");
        return false;
    }
    if (merged->Bytes != ours.Bytes) {
        // If saving fails, the old set is put back, so that memory and file do not drift apart.
        const TLangSet before = ours;
        VocEngine::LangSet = *merged;
        if (!VocEngine::SaveLangSet()) {
            VocEngine::LangSet = before;
            return false;
        }
    }
    // The set both sides now share becomes the base, from which the next merge tells new changes.
    Platform::KeepSyncBase(LangSetFile);
    return true;
}

// Needs no base: of two versions the greater by its key wins, so the order of the arguments does
// not matter. Ids 1 and 3 in ours and 2 and 3 in theirs give 1, 2, 3, with 3 taken from the side
// with the greater key.
Schedule::TSchedule MergeSchedules(const Schedule::TSchedule& ours,
                                   const Schedule::TSchedule& theirs) {
    const auto modelKey = [](const Schedule::TModel& m) {
        return std::tie(m.FittedOn, m.Fitted, m.Parameters);
    };
    // Last is compared first, so the entry with the later answer wins. The remaining fields decide
    // between equal times, so that both devices choose alike.
    const auto entryKey = [](const Schedule::TEntry& e) {
        return std::tie(e.Last, e.Stability, e.Difficulty, e.Check);
    };
    Schedule::TSchedule merged;
    merged.Model = modelKey(ours.Model) >= modelKey(theirs.Model) ? ours.Model : theirs.Model;
    merged.Entries.reserve(std::max(ours.Entries.size(), theirs.Entries.size()));
    // Both sorted by id, one entry per id.
    auto our = ours.Entries.begin(), their = theirs.Entries.begin();
    while (our != ours.Entries.end() || their != theirs.Entries.end()) {
        // Takes the lower id of the two fronts, or whatever is left once one list has ended. This
        // keeps the result sorted as well.
        if (their == theirs.Entries.end() || (our != ours.Entries.end() && our->Id < their->Id)) {
            merged.Entries.push_back(*our++);
        } else if (our == ours.Entries.end() || their->Id < our->Id) {
            merged.Entries.push_back(*their++);
        } else {
            merged.Entries.push_back(entryKey(*our) >= entryKey(*their) ? *our : *their);
            ++our, ++their;
        }
    }
    return merged;
}

// Merges another device's schedule file into the one held here. The entries are checked against
// the live vocabulary, so those of words this device has not yet taken in are left out; the
// vocabulary has to be merged first for them to count.
bool MergeScheduleCopy(const std::string& copy) {
    if (!Platform::PlainFileOrNothing(copy)) return false;
    const std::optional<std::string> bytes = Platform::ReadSmallFile(copy, LargestCopy);
    if (!bytes) return false;
    const std::optional<Schedule::TSchedule> theirs =
        Schedule::Parse(*bytes, AnswerHistory::Answers());
    if (!theirs) return false;
    Schedule::Follow();
    // An entry of theirs counts only for the word that has its id here: a merge may have given
    // their word a new id, and our word with the old one must not take its state.
    Schedule::TSchedule fitting{theirs->Model, {}};
    // Leaving entries out keeps the rest in order, which MergeSchedules needs.
    for (const Schedule::TEntry& entry : theirs->Entries) {
        const std::int32_t index = VocEngine::IndexOfId(entry.Id);
        if (index >= 0 &&
            Schedule::CheckOf(VocEngine::Vocabulary[static_cast<std::size_t>(index)].Word) ==
                entry.Check)
            fitting.Entries.push_back(entry);
    }
    const Schedule::TSchedule ours{Schedule::Model(), Schedule::Entries()};
    Schedule::TSchedule merged = MergeSchedules(ours, fitting);
    // Nothing new came in, so the schedule is not replaced, but the copy still counts as merged.
    if (merged == ours) return true;
    return Schedule::ReplaceEntries(std::move(merged.Entries), merged.Model);
}

void StartSyncMerges() {
    // The language set as this device last saw it, before this run changes it.
    Platform::KeepSyncBase(LangSetFile);
    // Called for a vocabulary file changed by someone else. It merges and marks the file's version
    // as taken but does not save, unlike TakeChangedVocabulary, so differs goes unused here.
    VocEngine::SetChangedFileMerge([](const std::string& name) {
        bool differs = false;
        if (!MergeIntoTable(name, Platform::SavedFileOf(name), differs)) return false;
        VocEngine::TookFileVersion(name);
        return true;
    });
}

}  // namespace SyncMerge
