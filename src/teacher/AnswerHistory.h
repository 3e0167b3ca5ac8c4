#pragma once
// The answer history: one record per checked answer (the day, the word's id, whether the check
// counted it exact, its match in percent), kept in a side file beside the vocabulary,
// "<vocabulary file>.history". The vocabulary file stays as it is; a history that cannot be
// read never stops the vocabulary: it is kept aside at the next save and a new one starts.
//
// The file: a 16-byte header "TOLVANE-ANSWERS" and the format's version byte (1), the number
// of records as a 32-bit little-endian integer, then the records, 10 bytes each: the day
// (Platform::Today's day number) and the word id as 32-bit little-endian integers, the match
// (0 to 100), and the flags: bit 0 for exact, bits 1-2 the way the word was asked (0 typed, as
// every answer of the Teacher page and every record of older files; 1 a flashcard; 2 a multiple
// choice), bits 3-5 the learner's grade of the "Study" window (0 none, 1 Again to 4 Easy), bits
// 6-7 clear. Answers are appended to the file and then counted in its header: records past the
// count (and a part of one) are what a crash between the two left, and the whole ones are read.
// A file that counts more records than it holds, or whose records say what no check says, is no
// history.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AnswerHistory {

// How the word was asked.
enum class TMode : std::uint8_t { Typed = 0, Flashcard = 1, Choice = 2 };
// The learner's grade, Again (1) to Easy (4); answers of the Teacher page carry none.
constexpr std::uint8_t NoGrade = 0;
constexpr std::uint8_t LastGrade = 4;

struct TAnswer {
    std::int32_t Day = 0;
    std::int32_t WordId = 0;
    std::uint8_t Match = 0;  // percent; 100 for an exact answer
    bool Exact = false;
    TMode Mode = TMode::Typed;
    std::uint8_t Grade = NoGrade;
    bool operator==(const TAnswer&) const = default;
};
using TAnswers = std::vector<TAnswer>;

constexpr std::size_t HeaderSize = 20;
constexpr std::size_t RecordSize = 10;
constexpr std::uint8_t Version = 1;

// ---- The format, without a file (tests, fuzzing, benchmarks) ----

// Why bytes are no history.
enum class TProblem { None, Foreign, OtherVersion, CutShort, CountWrong, BadRecord };
// Builds the answers of a file's bytes into `answers` (replacing them); on a problem returns it
// and leaves `answers` as it was. Never trusts the count beyond the bytes that are there.
TProblem ParseHistory(std::string_view bytes, TAnswers& answers);
std::string HistoryBytes(const TAnswers& answers);

// ---- The history of the vocabulary in use ----

// The side file of a vocabulary file (native names); empty for an empty name.
std::string FileNameOf(const std::string& vocabularyFile);
// The history file this device writes for the vocabulary voc.ini names now: the single one, or
// in a folder a sync tool keeps this device's own (below).
std::string FileName();

// What became of the history file when it was read.
enum class TState { NoFile, Read, Unreadable };

// The answers of the vocabulary in use: read from its history file the first time they are
// asked for after the vocabulary changed (another file chosen, made or restored).
const TAnswers& Answers();
TState State();

// Adds today's record of a checked answer and appends it to the history file at once, so that
// a program that ends unexpectedly loses no answer. Answers another writer (a second copy, a
// sync tool) added to the file meanwhile are read first and kept; the version of the file
// before a day's answers is kept in backups/ once that day. A save that fails is told once per run
// and file; the answers stay, and the next save writes them all. Out of memory is told and changes
// nothing.
void RecordAnswer(std::int32_t wordId, bool exact, std::uint8_t match, TMode mode = TMode::Typed,
                  std::uint8_t grade = NoGrade);

// Takes the last record back when it is `answer` (an answer the learner took back at once), and
// saves the history, written whole; false when the last record is another one or none.
bool TakeBackLastAnswer(const TAnswer& answer);

// Saves the history as it stands through the one save routine; false when it could not (told
// as above).
bool SaveHistory();

// For benchmarks and the fault tests: the history of the vocabulary in use holds `answers`, as
// if read from its file, which is neither read nor written.
void ReplaceAnswers(TAnswers answers);

// A vocabulary made new under the name of one that had a history: that history belonged to the
// old words, so it is replaced by an empty one (the save keeps the old in backups/).
void StartNewHistory();

// Whether answers of the vocabulary in use are in memory only, since their save failed.
bool HoldsUnsavedAnswers();

// The history file was put back from a backup: the answers in memory give way to it, read
// again when they are next needed.
void ReadAgain();

// Program start and end, and tests: nothing read, nothing told.
void ClearAnswerHistory();

// ---- One learner, several devices ----
//
// In a folder a sync tool keeps on several machines (Platform::InSyncedFolder), or beside a
// vocabulary whose folder holds a device's own history already, each device appends to a
// history of its own, "<vocabulary file>.history.<device id>", so that no two devices ever
// write one file. Answers() is then the union of every history of the vocabulary: the single
// file (still read, no longer written), this device's answers and each other device's file as
// the sync tool brought it, merged by day (files in the order of their names where days are
// equal, so that every device counts them alike). Each file is one device's record of what it
// asked, so a record in two files is two answers; a link, a hard link of another history, a
// file beyond the size bound, or bytes that are no history are left out, never written.

// "<vocabulary file>.history.<device>".
std::string DeviceFileNameOf(const std::string& vocabularyFile, const std::string& device);
// "<vocabulary file>.renumbered.<device>": the renumberings that device's merges made.
std::string RenumberedFileNameOf(const std::string& vocabularyFile, const std::string& device);

// A merge gave some words new ids. Answers of the history of this device up to now that name
// an old id of `ours` (this device's words) are answers of the word that got the new id, as are
// those of every other history file that name an old id of `theirs` (the other side's words).
// Kept in this device's renumbered file, which the sync tool brings to the others: histories
// themselves are only ever appended to. False when it could not be saved (told).
using TRenumbering = std::vector<std::pair<std::int32_t, std::int32_t>>;  // old id, new id
bool NoteRenumbered(const TRenumbering& ours, const TRenumbering& theirs);

// Another version of `file`, the history this device writes, as a sync tool's conflict copy at
// `copy` keeps it: the answers it holds beyond the file's (a record in both is one answer, as in
// a file another writer changed) are added and saved. False, nothing changed, when `file` is not
// the history this device writes now or the copy is no history.
bool MergeHistoryCopy(const std::string& file, const std::string& copy);

// The history files of other devices (and the single one, when this device writes its own)
// whose answers are in Answers() now.
std::size_t OtherFiles();
// Changes each time answers of other devices come in or a renumbering is taken in.
std::uint64_t OthersGeneration();

// The union, without files: `files` are each history's answers by name (sorted by the name),
// `renumberings` the renumbered files' lines. For tests and benchmarks.
struct TRenumber {
    std::string File;  // the device id of a history, "-" for the single one
    std::int32_t From = 0, To = 0;
    std::uint32_t Before = 0;  // the answers of the file before this one are taken
};
using TRenumbers = std::vector<TRenumber>;
TAnswers Union(const std::vector<std::pair<std::string, const TAnswers*>>& files,
               const TRenumbers& renumbers);
// The lines of a renumbered file; lines that are no renumbering are left out.
TRenumbers ParseRenumbers(std::string_view bytes);
std::string RenumbersBytes(const TRenumbers& renumbers);

}  // namespace AnswerHistory
