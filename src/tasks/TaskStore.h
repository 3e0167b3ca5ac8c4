#pragma once
// The task table, its file "dovaziva.dat" and the dates of tasks. No window here: the task
// list window and its dialogs change the table, the due check reads it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dovaziva {

// One task: 56 bytes, the same in memory and in the file. A text is a length byte and 40
// bytes of capacity; the date a little-endian double at 44; the days of warning a byte at 52.
// Bytes no field covers keep what they held, so a record is written back byte for byte.
class TTask {
  public:
    static constexpr std::size_t Size = 56;
    static constexpr std::size_t TextRoom = 40;

    TTask() { bytes_.fill(0); }
    explicit TTask(const std::uint8_t* raw);

    std::string TaskText() const;
    void SetTaskText(const std::string& text);  // cut to 40 characters
    double TaskDate() const;
    void SetTaskDate(double dayNumber);
    std::uint8_t PreWarning() const { return bytes_[52]; }
    void SetPreWarning(std::uint8_t days) { bytes_[52] = days; }

    const std::array<std::uint8_t, Size>& Bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, Size> bytes_;
};

// All tasks in the order they were added; position i is item i of the task list.
using TDovaziva = std::vector<TTask>;
extern TDovaziva Tasks;

std::string TaskFileName();

inline const char* const NotFoundMessage =
    "File of \"Dovaziva\" not found!, I make new...\"dovaziva.dat\"";
inline const char* const WriteFailedMessage = "Can't write on hdd! \"dovaziva.dat\"";
inline const char* const ReadFailedMessage =
    "Can't read \"dovaziva.dat\"! Its tasks are not loaded; the file stays as it is "
    "until the task list is changed.";

// Fills Tasks from the task file. A missing file is reported and created empty; a file that
// is there but cannot be read is reported and left alone, and Tasks is not touched.
void LoadTasks();
// The tasks of a task file's contents: one per whole record, the bytes after the last ignored.
TDovaziva ParseTasks(std::string_view bytes);
// The whole records a task file holds, read a chunk at a time (a cut last one is no task);
// nothing when it cannot be read.
std::optional<std::int64_t> CountTasksIn(const std::string& path);
// Writes the whole of Tasks to the task file; a failure is reported, Tasks is kept.
void SaveTasks();
// Merges another device's task file (a sync tool's conflict copy at `copy`) into Tasks, record
// by record against the version this device last read, and saves when that changed anything.
// False when the copy cannot be read as a task file.
bool MergeTaskCopy(const std::string& copy);
// How many times the table was replaced whole (the file loaded, a copy merged in): the undo
// history (TaskHistory.h) forgets what it holds of a table that is gone.
std::uint64_t TableReplacements();
// Removes the task at a valid position, keeping the order of the others. Does not save.
void DeleteTask(int Index);
// Grows Tasks by one all-zero record at its end and returns it.
TTask& AppendTask();

// The tasks due today: dated from today on, with today inside their days of warning, in
// table order.
std::vector<TTask> CheckDueTasks();

}  // namespace Dovaziva
