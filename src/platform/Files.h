#pragma once
// The program's only way to read and write files. Paths are native file names: the file
// system's own bytes (QFile::encodeName), never code-page text; a name the program keeps in a
// code-page record is turned into one with NativeName. Relative paths are relative to the
// working directory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The native file name of a name stored as code-page text (voc.ini's vocabulary file name).
std::string NativeName(const std::string& codePageName);

// Reads the whole file into bytes. False when it cannot be opened or read, or is not a regular
// file; then `error` (when given) holds the system's message naming the file, and `bytes` is
// unchanged.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Reads the file from its start in chunks of at most `pieceSize` bytes and hands each to
// `take`, in order, so that a big file need not be held whole; `take` returns false to stop
// reading there (the read still counts as done). False, with `error` as above, when the file
// cannot be opened or read, or is not a regular file.
using TakePieceFn = std::function<bool(std::string_view piece)>;
bool ReadFileInPieces(const std::string& path, std::size_t pieceSize, const TakePieceFn& take,
                      std::string* error = nullptr);

// Reads `length` bytes of the regular file from `offset` on, in chunks of at most `pieceSize`,
// for one of several threads that read one file at once: it shares nothing and reports
// nothing. False when the file cannot be opened or read, is no regular file, or ends first.
bool ReadFileRangeInPieces(const std::string& path, std::uint64_t offset, std::uint64_t length,
                           std::size_t pieceSize, const TakePieceFn& take);

// The whole regular file when it holds at most `largest` bytes; nothing when it is missing,
// larger, no regular file, or cannot be read (marked as ReadWholeFile marks it).
std::optional<std::string> ReadSmallFile(const std::string& path, std::int64_t largest);

// The size of a regular file; nothing for a missing file or anything else (a device, a pipe).
std::optional<std::int64_t> RegularFileSize(const std::string& path);

// The file a save of `path` replaces, as an absolute native name: symbolic links are followed.
std::string SavedFileOf(const std::string& path);

// What a save does with the version it replaces. Every learner's file keeps it in the backups
// folder (Backups.h); a restore must keep it, and fails when it cannot, since the version it
// puts back was asked for in its place. A file the program keeps for itself only needs none.
// A file the learner names for the program to write (an export, a copy of the notes) gets no
// backup either, and is never one of Tolvane's own files (LearnerFiles.h): that save is refused.
enum class TOldVersion { KeepBackup, MustKeepBackup, NoBackup, ChosenFile };

// Replaces the whole file atomically: the bytes go to a temporary file beside the target,
// are synced, the old version is kept as a backup, and the temporary file is renamed over the
// target, which keeps its mode and, where the process may, its group. False on any failure,
// and then the previous file is untouched and no temporary file or new backup is left. A backup
// that cannot be kept does not stop the save (the learner is told once per run). `error` as
// above.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                 TOldVersion old = TOldVersion::KeepBackup);

// The same, with the bytes handed over chunk by chunk as they are produced, so that a large file
// need not be built whole in memory first: `produce` calls `write` with each chunk in order,
// and a false from either (a failed write, or a producer that gives up) cancels the save.
using WritePieceFn = std::function<bool(std::string_view piece)>;
bool ReplaceFileWith(const std::string& path,
                     const std::function<bool(const WritePieceFn& write)>& produce,
                     std::string* error = nullptr, TOldVersion old = TOldVersion::KeepBackup);

bool FileExists(const std::string& path);
// Nothing at the path, or a regular file that is no symbolic link: a file the program keeps for
// itself only (a shortcut such as the kept order) is never read or written through anything else.
bool PlainFileOrNothing(const std::string& path);

// A learner's file that is there but could not be used (unreadable, foreign, cut short) is
// never replaced: the next save of the path first keeps the old file aside, under
// "<path>.unreadable-<date>-<time>", and tells the learner where. The read functions above
// mark what they cannot read themselves and take the mark off what they read; a caller marks
// what it read but cannot use.
void MarkUnreadable(const std::string& path);
// The same for a file read whole but for an incomplete last record: it is kept aside as
// "<path>.incomplete-<date>-<time>", and the learner is told that its last record was.
void MarkEndedIncomplete(const std::string& path);
void ForgetUnreadable(const std::string& path);

// ".<tag>-<date>-<time>" (then "-2", "-3" ... when taken): the suffix that gives the file a
// name no file beside it has yet.
std::string FreeAsideSuffix(const std::string& path, const char* tag);
// Keeps the file as it is now under its name with the suffix (a hard link where the file
// system allows, a copy otherwise); false when it cannot.
bool KeepAside(const std::string& path, const std::string& suffix);

// A file the program keeps for itself only (a vocabulary's history and schedule) is never read,
// written or kept aside through a symbolic link, which could lead to a vocabulary or a
// device: a link found at `path` is renamed aside as "<path>.link-<date>-<time>", its target
// left alone, and the learner told once. Then nothing or a file of the program's own is there.
// False when a link is there and could not be moved.
bool SettleOwnFile(const std::string& path, const std::string& shown);

// Keeps the file as it is now in the backups folder, as a save keeps the version it replaces,
// for a file that is written in place (appended to) rather than replaced: as a copy, never a
// link. False, told once per run as for a save, when it cannot be kept.
bool KeepVersionNow(const std::string& path);

// What identifies a version of a file on disk: a save by anyone changes it.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::string& path);
// The stamp of what is at the path itself: a symbolic link is not followed.
std::optional<FileStamp> LinkStampOf(const std::string& path);

// Removes the temporary files that saves killed half-way left in the folder and in its
// backups folder. Only safe while no other copy of the program saves there (the program holds
// the folder's lock).
void RemoveLeftoverSaves(const std::string& folder);

}  // namespace Platform
