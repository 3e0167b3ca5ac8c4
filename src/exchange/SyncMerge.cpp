#include "exchange/SyncMerge.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <unordered_map>
#include <unordered_set>

namespace SyncMerge {

using VocEngine::TEquls;
using VocEngine::TNotes;
using VocEngine::TVocabulary;
using VocEngine::TVocWord;

namespace {

// id -> index of its first word, as IndexOfId finds it.
using TIdMap = std::unordered_map<std::int32_t, std::int32_t>;

TIdMap IndexById(const TVocabulary& table) {
    TIdMap map;
    map.reserve(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        map.emplace(table[k].Id, static_cast<std::int32_t>(k));
    return map;
}

const TVocWord* Find(const TIdMap& map, const TVocabulary& table, std::int32_t id) {
    const auto at = map.find(id);
    return at == map.end() ? nullptr : &table[static_cast<std::size_t>(at->second)];
}

std::string TextKey(const TVocWord& word) {
    std::string key(1, static_cast<char>(word.Lang));
    key.append(word.Word.view());
    return key;
}

// One link with its note, its id already in the merged table's numbering.
struct TLink {
    std::int32_t Id = 0;
    std::string_view Note;
};
using TLinks = std::vector<TLink>;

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

bool SameLinks(const TLinks& a, const TLinks& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.Id == y.Id && x.Note == y.Note;
           });
}

template <typename T>
std::optional<T> Merge3(const T* base, const T& ours, const T& theirs) {
    if (ours == theirs) return ours;
    if (base && ours == *base) return theirs;
    if (base && theirs == *base) return ours;
    return std::nullopt;
}

std::string MergeNote(const std::string_view* base, std::string_view ours,
                      std::string_view theirs) {
    if (std::optional<std::string_view> merged = Merge3(base, ours, theirs))
        return std::string(*merged);
    if (ours.empty()) return std::string(theirs);
    if (theirs.empty()) return std::string(ours);
    return std::string(ours) + " | " + std::string(theirs);
}

std::uint8_t MergeScore(const std::uint8_t* base, std::uint8_t ours, std::uint8_t theirs) {
    if (ours == theirs) return ours;
    if (!base) return std::max(ours, theirs);
    const int oursChange = std::abs(int(ours) - int(*base));
    const int theirsChange = std::abs(int(theirs) - int(*base));
    if (oursChange != theirsChange) return oursChange > theirsChange ? ours : theirs;
    return std::max(ours, theirs);
}

void SetLinks(TVocWord& word, const std::vector<std::int32_t>& ids,
              const std::vector<std::string>& notes) {
    word.Equls.assign(ids.data(), ids.data() + ids.size());
    const bool anyNote =
        std::any_of(notes.begin(), notes.end(), [](const std::string& n) { return !n.empty(); });
    word.Notes = anyNote ? TNotes(notes) : TNotes();
}

// A link stays unless the side that does not hold it had it in the base, and so cut it.
void MergeLinks(const TLinks* base, const TLinks& ours, const TLinks& theirs, TVocWord& into) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> notes;
    ids.reserve(ours.size() + theirs.size());
    notes.reserve(ours.size() + theirs.size());
    std::unordered_set<std::int32_t> taken;
    const auto inBase = [&](std::int32_t id) { return base ? FindLink(*base, id) : nullptr; };
    for (const TLink& link : ours) {
        if (!taken.insert(link.Id).second) continue;
        const TLink* was = inBase(link.Id);
        const TLink* other = FindLink(theirs, link.Id);
        if (was && !other) continue;
        const std::string_view* wasNote = was ? &was->Note : nullptr;
        ids.push_back(link.Id);
        notes.push_back(other ? MergeNote(wasNote, link.Note, other->Note)
                              : std::string(link.Note));
    }
    for (const TLink& link : theirs) {
        if (taken.count(link.Id) || inBase(link.Id)) continue;
        taken.insert(link.Id);
        ids.push_back(link.Id);
        notes.emplace_back(link.Note);
    }
    SetLinks(into, ids, notes);
}

TVocWord WithLinks(const TVocWord& word, const TLinks& links) {
    TVocWord copy;
    copy.Word = word.Word;
    copy.Pron = word.Pron;
    copy.Id = word.Id;
    copy.Score = word.Score;
    copy.Lang = word.Lang;
    std::vector<std::int32_t> ids;
    std::vector<std::string> notes;
    for (const TLink& link : links) {
        ids.push_back(link.Id);
        notes.emplace_back(link.Note);
    }
    SetLinks(copy, ids, notes);
    return copy;
}

bool Unchanged(const TVocWord& word, const TLinks& links, const TVocWord& base,
               const TLinks& baseLinks) {
    return word.Word == base.Word && word.Pron == base.Pron && word.Lang == base.Lang &&
           word.Score == base.Score && SameLinks(links, baseLinks);
}

TWordVersion VersionOf(const TVocWord& word) {
    return {word.Word.str(), word.Pron.str(), word.Lang};
}

}  // namespace

TVocMerge MergeVocabularies(const TVocabulary& base, const TVocabulary& ours,
                            const TVocabulary& theirs) {
    TVocMerge result;
    const TIdMap baseIds = IndexById(base);
    const TIdMap ourIds = IndexById(ours);

    std::int32_t highest = 0;
    for (const TVocabulary* table : {&base, &ours, &theirs})
        for (const TVocWord& word : *table) highest = std::max(highest, word.Id);

    // Words ours added, by text, for theirs' added words to find.
    std::unordered_multimap<std::string, std::int32_t> oursAdded;
    for (const TVocWord& word : ours)
        if (!baseIds.count(word.Id)) oursAdded.emplace(TextKey(word), word.Id);

    // Theirs' words in the merged numbering: the id each takes, and whom of ours it meets.
    TIdMap renumber;  // theirs' id -> merged id, for their links
    std::vector<std::int32_t> mergedIdOf(theirs.size());
    TIdMap theirsAt;  // merged id -> index in theirs
    std::unordered_set<std::int32_t> given;
    for (std::size_t k = 0; k < theirs.size(); ++k) {
        const TVocWord& word = theirs[k];
        const bool first = !renumber.count(word.Id);
        std::int32_t id = word.Id;
        if (!first || !baseIds.count(word.Id)) {
            const auto [from, to] = oursAdded.equal_range(TextKey(word));
            auto match = std::find_if(from, to, [&](auto& e) { return !theirsAt.count(e.second); });
            if (match != to) {
                id = match->second;
            } else if (!first || ourIds.count(id) || given.count(id)) {
                id = ++highest;
                ++result.Renumbered;
            }
        }
        if (first) renumber.emplace(word.Id, id);
        mergedIdOf[k] = id;
        theirsAt.emplace(id, static_cast<std::int32_t>(k));
        given.insert(id);
    }

    result.Words.reserve(ours.size() + theirs.size());
    const auto baseLinksOf = [&](const TVocWord* word) {
        return word ? LinksOf(*word, nullptr) : TLinks();
    };

    for (const TVocWord& our : ours) {
        const TVocWord* was = Find(baseIds, base, our.Id);
        const auto at = theirsAt.find(our.Id);
        const TLinks ourLinks = LinksOf(our, nullptr);
        if (at == theirsAt.end()) {
            // Theirs took it away: it stays only if ours changed it since.
            if (was && Unchanged(our, ourLinks, *was, baseLinksOf(was))) continue;
            result.Words.push_back(our);
            continue;
        }
        const TVocWord& their = theirs[static_cast<std::size_t>(at->second)];
        const TLinks theirLinks = LinksOf(their, &renumber);
        const TLinks wasLinks = baseLinksOf(was);

        TVocWord merged;
        merged.Id = our.Id;
        const std::string_view wasWord = was ? was->Word.view() : std::string_view();
        const std::string_view wasPron = was ? was->Pron.view() : std::string_view();
        const auto word = Merge3(was ? &wasWord : nullptr, our.Word.view(), their.Word.view());
        const auto pron = Merge3(was ? &wasPron : nullptr, our.Pron.view(), their.Pron.view());
        const auto lang = Merge3(was ? &was->Lang : nullptr, our.Lang, their.Lang);
        merged.Word = word.value_or(our.Word.view());
        merged.Pron = pron.value_or(our.Pron.view());
        merged.Lang = lang.value_or(our.Lang);
        if (!word || !pron || !lang) {
            TWordConflict conflict{our.Id, VersionOf(merged), VersionOf(merged)};
            if (!word) conflict.Theirs.Word = their.Word.str();
            if (!pron) conflict.Theirs.Pron = their.Pron.str();
            if (!lang) conflict.Theirs.Lang = their.Lang;
            result.Conflicts.push_back(std::move(conflict));
        }
        merged.Score = MergeScore(was ? &was->Score : nullptr, our.Score, their.Score);
        MergeLinks(was ? &wasLinks : nullptr, ourLinks, theirLinks, merged);
        result.Words.push_back(std::move(merged));
    }

    // What only theirs holds: its own new words, and base words ours took away.
    for (std::size_t k = 0; k < theirs.size(); ++k) {
        const std::int32_t id = mergedIdOf[k];
        const TVocWord& their = theirs[k];
        if (ourIds.count(id) && static_cast<std::size_t>(theirsAt.at(id)) == k) continue;
        const TLinks theirLinks = LinksOf(their, &renumber);
        const TVocWord* was = id == their.Id ? Find(baseIds, base, id) : nullptr;
        if (was && Unchanged(their, theirLinks, *was, baseLinksOf(was))) continue;
        TVocWord word = WithLinks(their, theirLinks);
        word.Id = id;
        result.Words.push_back(std::move(word));
    }
    return result;
}

// ---- Text ----

namespace {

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
    std::vector<std::ptrdiff_t> match(base.size(), -1);
    std::size_t head = 0;
    while (head < base.size() && head < other.size() && base[head] == other[head]) {
        match[head] = static_cast<std::ptrdiff_t>(head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < base.size() - head && tail < other.size() - head &&
           base[base.size() - 1 - tail] == other[other.size() - 1 - tail]) {
        match[base.size() - 1 - tail] = static_cast<std::ptrdiff_t>(other.size() - 1 - tail);
        ++tail;
    }
    const std::size_t n = base.size() - head - tail;
    const std::size_t m = other.size() - head - tail;
    if (n == 0 || m == 0 || n * m > 16'000'000) return match;
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
        return lcs[i * (m + 1) + j];
    };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = base[head + i] == other[head + j] ? at(i + 1, j + 1) + 1
                                                         : std::max(at(i + 1, j), at(i, j + 1));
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

void EndLine(std::string& out) {
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
}

}  // namespace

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
        const std::size_t oursEnd =
            next < base.size() ? static_cast<std::size_t>(toOurs[next]) : ours.size();
        const std::size_t theirsEnd =
            next < base.size() ? static_cast<std::size_t>(toTheirs[next]) : theirs.size();
        if (next == i && oursEnd == j && theirsEnd == k) {
            if (next == base.size()) break;
            result.Text.append(base[i]);
            ++i, ++j, ++k;
            continue;
        }
        if (SameLines(ours, j, oursEnd, base, i, next)) {
            Append(result.Text, theirs, k, theirsEnd);
        } else if (SameLines(theirs, k, theirsEnd, base, i, next) ||
                   SameLines(ours, j, oursEnd, theirs, k, theirsEnd)) {
            Append(result.Text, ours, j, oursEnd);
        } else {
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

// ---- Conflict copies ----

std::optional<std::string> OriginalOfConflictCopy(std::string_view fileName) {
    // Syncthing puts its mark before the last extension, Nextcloud its own likewise; a copy of
    // a copy carries two marks.
    static const std::regex marks(
        R"(\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]+|)"
        R"( \(conflicted copy (?:[^()/]* )?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\))");
    const std::string name(fileName);
    std::string original = std::regex_replace(name, marks, "");
    if (original == name || original.empty() || original.front() == '.') return std::nullopt;
    return original;
}

}  // namespace SyncMerge
