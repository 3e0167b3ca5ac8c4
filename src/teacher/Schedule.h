#pragma once
// When each word is next due: exact answers send a word further out (back 1, 3, 7, 15, 30 days
// after the first, then doubling), a wrong one brings it back to tomorrow. Kept in the side file
// "<vocabulary file>.schedule" beside the vocabulary, which it follows to whatever file is in
// use. Every checked answer is recorded, so that a learner who turns "Due words first" on finds
// the words already spaced; the vocabulary file itself never changes for it.
//
// The file: the 16 bytes "TolvaneSchedule" and a version byte (1), then one 13-byte record
// per word ever answered, in the order of their ids: id (32-bit), due day (32-bit, days since
// 30 December 1899, as Platform::Today counts), step (8-bit, the exact answers in a row), and
// the check of the word's text (32-bit, FNV-1a of its bytes), all little-endian. The check keeps
// a record away from another word that came to carry its id (a new vocabulary made under the
// same file name, a word whose text was changed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/VocEngine.h"

namespace Schedule {

struct TEntry {
    std::int32_t Id = 0;
    std::int32_t Due = 0;
    std::uint8_t Step = 0;
    std::uint32_t Check = 0;
    bool operator==(const TEntry&) const = default;
};
// Sorted by Id, one entry per id.
using TEntries = std::vector<TEntry>;

constexpr std::size_t HeaderSize = 16;
constexpr std::size_t RecordSize = 13;
// The step whose interval (1,920 days, some five years) no exact answer lengthens further.
constexpr std::uint8_t LastStep = 12;

// The days after an exact answer at `step` (1 for the first exact answer in a row).
std::int32_t IntervalOf(std::uint8_t step);
std::uint32_t CheckOf(std::string_view text);

// The file's bytes to entries: nothing when the header or the length is wrong, a record's ids
// are not in ascending order, its step is past LastStep or its day outside years 1 to 9999.
std::optional<TEntries> Parse(std::string_view bytes);
std::string Bytes(const TEntries& entries);

// The file that goes with the vocabulary in use (a native name), and its name as shown.
std::string FileName();
std::string ShownName();

// Makes the schedule the one of the vocabulary in use, reading its file when that vocabulary
// changed since (another file chosen, or the file itself put back from a backup). A missing
// file is an empty schedule; an unusable one is kept aside, said once, and an empty schedule
// is used. Running out of memory throws std::bad_alloc, the schedule as it was.
void Follow();

// The entry of a word, when it has one that belongs to it.
const TEntry* EntryOf(const VocEngine::TVocWord& word);

// Today's plan over the table: the visible words due today (indices, table order) and the
// words that rest until a later day (indices, ascending).
struct TPlan {
    std::vector<std::int32_t> Due;
    std::vector<std::int32_t> Resting;
};
TPlan PlanFor(std::int32_t today);
// The visible words due today.
std::size_t DueCount(std::int32_t today);

// Records an answer to the word at `index` on `today` and saves the file; a save that fails is
// said once per run. An exact answer to a word that was not due yet leaves its day as it is,
// so that asking it again early does not stretch its steps. When memory runs out it throws
// std::bad_alloc having changed nothing.
void RecordAnswer(std::int32_t index, bool exact, std::int32_t today);

// The entry held for the id, whether or not it still belongs to the word that carries it, and
// putting it back as it was (nothing: no entry) and saving: how an answer is taken back.
std::optional<TEntry> HeldFor(std::int32_t id);
void PutBack(std::int32_t id, const std::optional<TEntry>& entry);

// Whether the entries in memory differ from the file, since their save failed.
bool HoldsUnsavedEntries();

// The entries in memory, for tests.
const TEntries& Entries();
// Puts `list` (sorted by id, one entry per id) in place as the schedule of the vocabulary in
// use, and saves it: for tools and tests. False when the save failed (said once per run).
bool ReplaceEntries(TEntries list);
// Forgets the schedule in memory; the next Follow reads the file again.
void ForgetSchedule();

}  // namespace Schedule
