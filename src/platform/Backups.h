#pragma once
// The versions a save replaced. Before the save routine (Files.h) puts a new version of a file
// in place, the old one is kept in the folder "backups" beside it, as
// "backups/<name>.<yyyyMMdd-HHmmss>" (then "-2", "-3" ... within one second), the time being
// that of the save that replaced it, in local time; a version is never named before one that
// is there already, so that the names keep the order of the saves when the clock went back. Kept
// per file: the newest 20 versions and, for each of the last 30 days, the newest version of that
// day; older ones are removed after each save. A backup costs nothing where the file system can
// link or clone the old file, a copy elsewhere; one that cannot be made does not stop the save, and
// the learner is told once per run. A "backups" that is a symbolic link is never followed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The folder that holds the versions of `path` (native name, as all names here): "backups"
// beside the file a save of `path` replaces, links followed.
std::string BackupFolderOf(const std::string& path);

struct TBackup {
    std::string Path;            // the backup's own native name
    std::int64_t Size = 0;       // bytes
    std::int64_t KeptAt = 0;     // when the save replaced it: seconds since 1970, from its name
    std::int64_t WrittenAt = 0;  // when that version was written: its modification, seconds
};

// The kept versions of `path`, newest first. Empty when there are none.
std::vector<TBackup> BackupsOf(const std::string& path);

// Puts the backup's bytes back as `path` through the save routine, so that the version it
// replaces is kept as a backup first. False, with the system's message in `error`, when the
// backup is not one of `path`'s versions or cannot be read, or the save fails; then `path` is
// as it was.
bool RestoreBackup(const std::string& path, const std::string& backup, std::string* error);

// ---- The save routine's side, and its tests ----

// How many versions are kept whatever their age, and for how many days one a day is kept.
constexpr int KeptVersions = 20;
constexpr int KeptDays = 30;

// A version's name: "<of>.<yyyyMMdd-HHmmss>", then "-<number>" from 2 on.
struct TVersionName {
    std::int64_t KeptAt = 0;
    int Number = 1;
    bool operator<(const TVersionName& other) const {
        return KeptAt != other.KeptAt ? KeptAt < other.KeptAt : Number < other.Number;
    }
};
std::string VersionName(const std::string& of, const TVersionName& version);
// Nothing unless `fileName` is exactly a version's name of `of`.
std::optional<TVersionName> ParseVersionName(const std::string& fileName, const std::string& of);

// Of the file names in one backups folder, the versions of `of` that are no longer kept at
// `now`: all but the newest KeptVersions and the newest of each of the last KeptDays days.
std::vector<std::string> VersionsNotKept(const std::vector<std::string>& fileNames,
                                         const std::string& of, std::int64_t now);

// Tells the learner, once per run, that a backup of `name` could not be kept and why.
void TellBackupNotKept(const std::string& name, const std::string& reason);
void ForgetBackupNoticeForTests();

}  // namespace Platform
