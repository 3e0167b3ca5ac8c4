/*
 * Keeps the task table in memory as raw 56-byte records and moves it whole between memory and its
 * file. Fields are decoded from fixed offsets when asked for, so loading, merging and saving pass
 * the bytes through unchanged. Loading and merging replace the table and raise a count by which
 * the undo history notices that its positions are stale. Appending and deleting work in place and
 * leave saving to the caller.
 */
#include "tasks/TaskStore.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "exchange/SyncMerge.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/Records.h"
#include "platform/SyncState.h"

namespace Dovaziva {

TDovaziva Tasks;

namespace {

constexpr std::size_t kTextAt = 0;
// The length byte and 40 characters fill bytes 0 to 40; the double takes 44 to 51, right before
// the warning byte at 52.
constexpr std::size_t kDateAt = 44;

}  // namespace

// Reads 56 bytes without a check, so callers pass only the start of a whole record.
TTask::TTask(const std::uint8_t* raw) {
    for (std::size_t i = 0; i < Size; ++i) bytes_[i] = raw[i];
}

std::string TTask::TaskText() const { return Records::GetShortString(&bytes_[kTextAt], TextRoom); }

void TTask::SetTaskText(const std::string& text) {
    Records::SetShortString(&bytes_[kTextAt], TextRoom, text);
}

double TTask::TaskDate() const { return Records::GetDoubleLE(&bytes_[kDateAt]); }

void TTask::SetTaskDate(double dayNumber) { Records::SetDoubleLE(&bytes_[kDateAt], dayNumber); }

std::string TaskFileName() { return Platform::ProgramDir + "dovaziva.dat"; }

namespace {
std::uint64_t replacements = 0;
}  // namespace

std::uint64_t TableReplacements() { return replacements; }

void LoadTasks() {
    const std::string path = TaskFileName();
    std::string bytes;
    if (!Platform::ReadWholeFile(path, bytes)) {
        // A file that is there but cannot be read holds the learner's tasks: neither an
        // empty table nor an empty file may take its place.
        if (Platform::FileExists(path)) {
            Platform::ShowMessage(ReadFailedMessage);
            return;
        }
        Platform::ShowMessage(NotFoundMessage);
        SaveTasks();
        return;
    }
    // A cut last record would be lost by the next save: keep the file first.
    if (bytes.size() % TTask::Size != 0) Platform::MarkEndedIncomplete(path);
    Tasks = ParseTasks(bytes);
    // Raised only once the new table is in place; a failed read returns earlier and keeps the undo
    // history usable.
    ++replacements;
    Platform::KeepSyncBase(path);
}

namespace {
std::vector<std::string> RecordsOf(std::string_view bytes) {
    std::vector<std::string> records;
    // Stops before a cut last record: 130 bytes give records at 0 and 56, and the last 18 bytes
    // are dropped.
    for (std::size_t at = 0; at + TTask::Size <= bytes.size(); at += TTask::Size)
        records.emplace_back(bytes.substr(at, TTask::Size));
    return records;
}
}  // namespace

bool MergeTaskCopy(const std::string& copy) {
    // Far beyond any learner's tasks: a copy past it is not read into memory.
    constexpr std::int64_t LargestTaskFile = std::int64_t{TTask::Size} << 20;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(copy);
    std::string theirs, base;
    // The size is tested first, so an oversized copy is never read. Unlike LoadTasks, a copy
    // ending in a partial record is refused outright.
    if (!size || *size > LargestTaskFile || *size % TTask::Size != 0 ||
        !Platform::PlainFileOrNothing(copy) || !Platform::ReadWholeFile(copy, theirs))
        return false;
    Platform::ReadSyncBase(TaskFileName(), base);
    std::vector<std::string> ours;
    ours.reserve(Tasks.size());
    for (const TTask& task : Tasks)
        ours.emplace_back(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
    const std::vector<std::string> merged =
        SyncMerge::MergeRecords(RecordsOf(base), ours, RecordsOf(theirs));
    // With nothing changed, the file is not rewritten and the undo history stays valid.
    if (merged == ours) return true;
    // Built in full before the swap, so running out of memory here leaves Tasks as it was.
    TDovaziva tasks;
    tasks.reserve(merged.size());
    for (const std::string& record : merged)
        tasks.emplace_back(reinterpret_cast<const std::uint8_t*>(record.data()));
    Tasks.swap(tasks);
    ++replacements;
    SaveTasks();
    return true;
}

TDovaziva ParseTasks(std::string_view bytes) {
    const std::size_t count = bytes.size() / TTask::Size;
    TDovaziva tasks;
    tasks.reserve(count);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) tasks.emplace_back(raw + i * TTask::Size);
    return tasks;
}

std::optional<std::int64_t> CountTasksIn(const std::string& path) {
    std::int64_t bytes = 0;
    const bool read =
        Platform::ReadFileInPieces(path, std::size_t{1} << 20, [&bytes](std::string_view chunk) {
            bytes += static_cast<std::int64_t>(chunk.size());
            return true;
        });
    if (!read) return std::nullopt;
    return bytes / static_cast<std::int64_t>(TTask::Size);
}

void SaveTasks() {
    std::string bytes;
    bytes.reserve(Tasks.size() * TTask::Size);
    for (const TTask& task : Tasks)
        bytes.append(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
    if (!Platform::ReplaceFile(TaskFileName(), bytes)) Platform::ShowMessage(WriteFailedMessage);
}

void DeleteTask(int Index) {
    // The sign is tested before the cast, which would turn -1 into a huge position.
    if (Index < 0 || static_cast<std::size_t>(Index) >= Tasks.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    Tasks.erase(Tasks.begin() + Index);
}

// The reference holds only until Tasks next grows or is replaced, so fill the record at once.
TTask& AppendTask() { return Tasks.emplace_back(); }

std::vector<TTask> CheckDueTasks() {
    const double today = Platform::Today();
    std::vector<TTask> due;
    for (const TTask& task : Tasks) {
        const double daysAhead = task.TaskDate() - today;
        // Negated so that a NaN date, for which every comparison is false, is skipped too.
        if (!(daysAhead >= 0)) continue;  // passed, or no date at all
        // For a date 3 days ahead, a warning of 3 is due and one of 2 is not; a task dated today
        // is due even with 0.
        if (task.PreWarning() < daysAhead) continue;
        due.push_back(task);
    }
    return due;
}

}  // namespace Dovaziva
