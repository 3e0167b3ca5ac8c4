/*
 * Names, lists, restores and thins out the versions kept in a "backups" folder. The file name is
 * the only record of which file a version belongs to and when it was replaced, so listing,
 * restoring and thinning all rest on ParseVersionName, and a name it refuses is left out of each.
 * RestoreBackup accepts only what VersionsOf lists and writes through the ordinary save.
 * VersionsNotKept just picks names; it removes nothing itself.
 */
#include "platform/Backups.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/LearnerFiles.h"
#include "platform/TextEncoding.h"

namespace Platform {
namespace {

constexpr char StampFormat[] = "yyyyMMdd-HHmmss";
// Eight digits, a dash and six digits. ParseVersionName cuts the name by this length and by the
// dash at index 8, so the format, the length and those offsets change together.
constexpr std::size_t StampLength = 15;

bool told = false;

QString NameOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string Native(const QString& name) { return QFile::encodeName(name).toStdString(); }

bool AllDigits(const std::string& text) {
    // Empty text is refused too, which turns away a version name that ends in a bare "-".
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The local calendar day of a time, as a count that goes up by one a day.
qint64 DayOf(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).date().toJulianDay();
}

// A "backups" folder that is a link, or no folder, holds no versions: it is never followed.
bool IsRealFolder(const std::string& folder) {
    struct stat st;
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The parsed name stays beside the public record because TBackup has no Number: two versions of
// the same second could not be put in order by KeptAt alone.
struct TVersion {
    TBackup Backup;
    TVersionName Name;
};

std::vector<TVersion> VersionsOf(const std::string& path) {
    std::vector<TVersion> versions;
    const std::string folder = BackupFolderOf(path);
    if (!IsRealFolder(folder)) return versions;
    // The name comes from the file a save really replaces, so a path that is a link finds the
    // versions kept under its target's name.
    const std::string of = Native(QFileInfo(NameOf(SavedFileOf(path))).fileName());
    // Hidden is needed for a file whose own name starts with a dot: its versions start with one as
    // well and would not be listed.
    const QStringList names = QDir(NameOf(folder)).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const std::string fileName = Native(name);
        const std::optional<TVersionName> version = ParseVersionName(fileName, of);
        if (!version) continue;
        const std::string backup = folder + "/" + fileName;
        struct stat st;
        // The listing also gives links that point to files; lstat looks at the entry itself, so
        // links are dropped here. An entry that vanished since the listing is skipped as well.
        if (::lstat(backup.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        versions.push_back({{backup, st.st_size, version->KeptAt, st.st_mtim.tv_sec}, *version});
    }
    // The operands are swapped to put the newest first, which callers of BackupsOf rely on.
    std::sort(versions.begin(), versions.end(),
              [](const TVersion& a, const TVersion& b) { return b.Name < a.Name; });
    return versions;
}

// Only the folder is resolved, not the last part of the path. The result is empty when the folder
// does not exist, and RestoreBackup tests for that.
std::string CanonicalFolderOf(const std::string& path) {
    return Native(QFileInfo(QFileInfo(NameOf(path)).absolutePath()).canonicalFilePath());
}

}  // namespace

std::string BackupFolderOf(const std::string& path) {
    return Native(QFileInfo(NameOf(SavedFileOf(path))).absolutePath() + QStringLiteral("/backups"));
}

std::vector<TBackup> BackupsOf(const std::string& path) {
    std::vector<TBackup> backups;
    for (TVersion& version : VersionsOf(path)) backups.push_back(std::move(version.Backup));
    return backups;
}

bool RestoreBackup(const std::string& path, const std::string& backup, std::string* error) {
    const auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(QFileInfo(NameOf(backup)).absoluteFilePath());
    const std::string folder = CanonicalFolderOf(backup);
    const std::string fileName = Native(QFileInfo(NameOf(backup)).fileName());
    std::optional<std::int64_t> size;
    if (!backup.empty() && !folder.empty()) {
        // Comparing the resolved folder and the file name lets a relative path, or one through a
        // linked folder, match its listed version. The size found here both marks the match and
        // sets how many bytes the copy must have.
        for (const TVersion& version : VersionsOf(path))
            if (CanonicalFolderOf(version.Backup.Path) == folder &&
                Native(QFileInfo(NameOf(version.Backup.Path)).fileName()) == fileName)
                size = version.Backup.Size;
    }
    if (!size)
        return refuse(
            "\"" + NameInMessage(shown) + "\" is not a kept version of \"" +
            NameInMessage(QDir::toNativeSeparators(QFileInfo(NameOf(path)).absoluteFilePath())) +
            "\".");
    // A version is put back only when it reads as the file it replaces: a foreign file named
    // as a version would otherwise become the learner's vocabulary or settings.
    if (const std::optional<LearnerFiles::TFile> own = LearnerFiles::OwnFileAt(path);
        own && own->Reads && !own->Reads(backup))
        return refuse("\"" + NameInMessage(shown) + "\" does not read as \"" + own->Label +
                      "\"; it is not put back.");
    // Read in chunks straight into the save: a large vocabulary is never held whole, and a
    // backup that changes while it is read (grows, or is cut) is not put back half.
    std::string readError;
    // Bytes read so far. For a listed size of 3,000,000 the pieces are 1,048,576, 1,048,576 and
    // 902,848, and the save succeeds only if they add up exactly.
    std::int64_t copied = 0;
    const bool saved = ReplaceFileWith(
        path,
        [&](const WritePieceFn& write) {
            bool written = true;
            const bool read = ReadFileInPieces(
                backup, std::size_t{1} << 20,
                [&](std::string_view piece) {
                    copied += static_cast<std::int64_t>(piece.size());
                    // The count is tested before the write, so a piece that goes past the listed
                    // size is not passed on, and the false result stops the copy.
                    written = copied <= *size && write(piece);
                    return written;
                },
                &readError);
            // The read ended without an error but at another length, as when the backup was cut
            // short meanwhile. Returning false makes the save fail instead of putting a partial
            // file in place.
            if (read && copied != *size) {
                readError = "\"" + NameInMessage(shown) + "\" changed while it was read.";
                errno = EIO;
                return false;
            }
            return read && written;
        },
        error, TOldVersion::MustKeepBackup);
    // When reading was the cause, its message replaces the save's more distant one.
    if (!saved && !readError.empty() && error) *error = readError;
    return saved;
}

// The time is written as local time. For "notebook.txt" a second version within one second becomes
// "notebook.txt.20010203-040506-2"; the first has no number.
std::string VersionName(const std::string& of, const TVersionName& version) {
    std::string name = of + "." +
                       QDateTime::fromSecsSinceEpoch(version.KeptAt)
                           .toString(QLatin1String(StampFormat))
                           .toStdString();
    if (version.Number > 1) name += "-" + std::to_string(version.Number);
    return name;
}

std::optional<TVersionName> ParseVersionName(const std::string& fileName, const std::string& of) {
    // The length test comes first, so the index and both substrings below stay in range. The dot
    // keeps files with a common beginning apart: a version of "notes2" is not one of "notes".
    if (of.empty() || fileName.size() < of.size() + 1 + StampLength ||
        fileName.compare(0, of.size(), of) != 0 || fileName[of.size()] != '.')
        return std::nullopt;
    const std::string stamp = fileName.substr(of.size() + 1, StampLength);
    const std::string rest = fileName.substr(of.size() + 1 + StampLength);
    if (!AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9)))
        return std::nullopt;
    TVersionName version;
    if (!rest.empty()) {
        // "-2" onwards, written as the save writes it: no leading zero, no "-1".
        const std::string number = rest.substr(1);
        // Nine digits at most keep std::stoi from overflowing: 999,999,999 fits in an int, while a
        // longer number might throw.
        if (rest[0] != '-' || !AllDigits(number) || number[0] == '0' || number.size() > 9)
            return std::nullopt;
        version.Number = std::stoi(number);
        if (version.Number < 2) return std::nullopt;
    }
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(stamp), QLatin1String(StampFormat));
    // A stamp that is no real time (month 13), or not the one this time is written as, is
    // someone else's file.
    if (!time.isValid() || time.toString(QLatin1String(StampFormat)).toLatin1() != stamp.c_str())
        return std::nullopt;
    // The name carries no time zone, so the same name read under another zone gives another
    // KeptAt.
    version.KeptAt = time.toSecsSinceEpoch();
    return version;
}

std::vector<std::string> VersionsNotKept(const std::vector<std::string>& fileNames,
                                         const std::string& of, std::int64_t now) {
    std::vector<std::pair<TVersionName, std::string>> versions;
    for (const std::string& name : fileNames)
        if (const std::optional<TVersionName> version = ParseVersionName(name, of))
            versions.emplace_back(*version, name);
    // Newest first is essential: the loop below takes the first version it meets of a day as that
    // day's newest, and the first KeptVersions as the newest ones.
    std::sort(versions.begin(), versions.end(),
              [](const auto& a, const auto& b) { return b.first < a.first; });
    const qint64 today = DayOf(now);
    std::set<qint64> daysKept;
    std::vector<std::string> notKept;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const qint64 day = DayOf(versions[i].first.KeptAt);
        // Worked out for the first 20 as well, so that their days are already taken. With 25
        // versions from today, indexes 0 to 19 stay and 20 to 24 are returned, since index 0 holds
        // the day. If today is day 1000, days 971 to 1000 count; a later day, as after the clock
        // went back, gets no place of its own.
        const bool newestOfRecentDay =
            day <= today && day > today - KeptDays && daysKept.insert(day).second;
        if (i >= static_cast<std::size_t>(KeptVersions) && !newestOfRecentDay)
            notKept.push_back(versions[i].second);
    }
    return notKept;
}

void TellBackupNotKept(const std::string& name, const std::string& reason) {
    if (told) return;
    // Set before the box is shown, so a further failure while it is open, or after it could not be
    // shown, does not bring up another.
    told = true;
    try {
        ShowMessage("Tolvane could not keep a backup of \"" + name + "\" (" + reason +
                    "); the file itself is saved.");
    } catch (const std::bad_alloc&) {
        // The file is saved: a box that cannot be shown changes nothing on disk.
    }
}

void ForgetBackupNoticeForTests() { told = false; }

}  // namespace Platform
