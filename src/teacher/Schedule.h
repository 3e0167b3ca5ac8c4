#pragma once
// When each word is next due, by the memory model: each word answered at least once has a
// stability and a difficulty, moved by every checked answer, and the day of its last answer;
// it is due once its predicted recall has fallen below the learner's retention target. Kept,
// with the model's parameters, in the side file "<vocabulary file>.schedule" beside the
// vocabulary, which it follows to whatever file is in use. Every checked answer is recorded,
// so that a learner who turns "Due words first" on finds the words already spaced; the
// vocabulary file itself never changes for it.
//
// The file: the 16 bytes "TolvaneSchedule" and a version byte (2); the model: a byte (1 when
// the parameters were fitted to this learner's answers, 0 for the defaults), the scored answers
// the last fit saw (32-bit), the 21 parameters (64-bit IEEE floating point); then one 20-byte
// record per word ever answered, in the order of their ids: id (32-bit), the day of its last
// answer (32-bit, days since 30 December 1899, as Platform::Today counts), stability and
// difficulty (32-bit IEEE floating point), and the check of the word's text (32-bit, FNV-1a of
// its bytes), all little-endian. The check keeps a record away from another word that came to
// carry its id (a new vocabulary made under the same file name, a word whose text was changed).
//
// A file of version 1 (the fixed ladder of earlier versions: 13-byte records of id, due day,
// step and check) is read once and turned into the model's state: a word the answer history
// has answers for gets the state those answers give, replayed in order; any other word the
// state that brings it back on the day the ladder had set.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/VocEngine.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Memory.h"

namespace Schedule {

struct TEntry {
    std::int32_t Id = 0;
    std::int32_t Last = 0;  // the day of the last answer
    float Stability = 0;
    float Difficulty = 0;
    std::uint32_t Check = 0;
    bool operator==(const TEntry&) const = default;
};
// Sorted by Id, one entry per id.
using TEntries = std::vector<TEntry>;

struct TModel {
    bool Fitted = false;
    std::uint32_t FittedOn = 0;  // scored answers when a fit was last made (kept or not)
    Memory::TParameters Parameters = Memory::DefaultParameters;
    bool operator==(const TModel&) const = default;
};

struct TSchedule {
    TModel Model;
    TEntries Entries;
    bool operator==(const TSchedule&) const = default;
};

constexpr std::size_t HeaderSize = 16 + 1 + 4 + 8 * Memory::ParameterCount;
constexpr std::size_t RecordSize = 20;

// The ladder of version 1, for reading its files.
constexpr std::size_t LadderRecordSize = 13;
// The step whose interval (1,920 days, some five years) no exact answer lengthened further.
constexpr std::uint8_t LastStep = 12;
// The days after an exact answer at `step` (1 for the first exact answer in a row).
std::int32_t IntervalOf(std::uint8_t step);
// The entry a ladder record becomes when the history has no answer of its word: answered on
// the day the ladder's interval before `due`, with the stability that brings it back on `due`
// at the default target.
TEntry FromLadder(std::int32_t id, std::int32_t due, std::uint8_t step, std::uint32_t check);

std::uint32_t CheckOf(std::string_view text);

// The file's bytes to a schedule: nothing when the header or the length is wrong, a record's
// ids are not in ascending order, its day is outside years 1 to 9999, its stability or
// difficulty out of the model's range, or the parameters unusable. Bytes of version 1 become
// the model's state, with the answers of `history` replayed for the words it has.
std::optional<TSchedule> Parse(std::string_view bytes, const AnswerHistory::TAnswers& history = {});
std::string Bytes(const TSchedule& schedule);

// The file that goes with the vocabulary in use (a native name), and its name as shown.
std::string FileName();
std::string ShownName();

// Makes the schedule the one of the vocabulary in use, reading its file when that vocabulary
// changed since (another file chosen, or the file itself put back from a backup). A missing
// file is an empty schedule; an unusable one is kept aside, said once, and an empty schedule
// is used; one of version 1 is turned into the model's state and saved so at once. Running out
// of memory throws std::bad_alloc, the schedule as it was.
void Follow();

// The entry of a word, when it has one that belongs to it.
const TEntry* EntryOf(const VocEngine::TVocWord& word);
// The day a word with this entry is due at `target`, by the model in use.
std::int32_t DueDayOf(const TEntry& entry, double target);

// Today's plan over the table, at the learner's retention target: the visible words due
// today (indices, table order) and the words that rest until a later day (indices, ascending).
struct TPlan {
    std::vector<std::int32_t> Due;
    std::vector<std::int32_t> Resting;
};
TPlan PlanFor(std::int32_t today);
// The visible words due today.
std::size_t DueCount(std::int32_t today);
// The visible words due today, the one with the lowest predicted recall first (ties in table
// order): the order a study session takes them in.
std::vector<std::int32_t> DueInOrder(std::int32_t today);
// The visible words that fall due on each of the `days` days from today (the first counts
// the words due today, overdue ones included).
std::vector<std::int64_t> Forecast(std::int32_t today, int days);

// Records a graded answer to the word at `index` on `today` and saves the file; a save that
// fails is said once per run. The first answer to a word (or to a word whose text changed)
// starts its state; a later one moves it by the days since the last. When memory runs out it
// throws std::bad_alloc having changed nothing.
void RecordAnswer(std::int32_t index, Memory::TGrade grade, std::int32_t today);

// The model in use for the vocabulary in use.
const TModel& Model();
// Starts a fit of the model to the answer history on a worker thread when the history has
// enough scored answers and grew by a quarter since the last fit; the result is taken on the
// event loop, kept only when it predicted the held-out answers better than the defaults, and
// only for the vocabulary it was made for. Does nothing without an event loop.
void FitWhenDue();
// Whether a fit is running.
bool Fitting();
// Called on the event loop once a fit was taken in (the words due may have changed).
void OnFitTaken(std::function<void()> taken);

// The entry held for the id, whether or not it still belongs to the word that carries it, and
// putting it back as it was (nothing: no entry), saved as an answer is: how an answer is taken
// back.
std::optional<TEntry> HeldFor(std::int32_t id);
void PutBack(std::int32_t id, const std::optional<TEntry>& entry);

// A schedule of thousands of words is written whole once a minute at most, not at every answer;
// this saves what waits, as the vocabulary window's closing and the program's end do. False
// when the save failed (said once per run). A run that ended before it loses nothing: the next
// read takes the later answers of the history in.
bool SaveIfPending();

// Whether the entries in memory differ from the file, since their save failed.
bool HoldsUnsavedEntries();

// The entries in memory, for tests.
const TEntries& Entries();
// Puts `list` (sorted by id, one entry per id) in place as the schedule of the vocabulary in
// use, and saves it: for tools and tests. False when the save failed (said once per run).
bool ReplaceEntries(TEntries list, const TModel& model = {});
// Forgets the schedule in memory; the next Follow reads the file again.
void ForgetSchedule();

}  // namespace Schedule
