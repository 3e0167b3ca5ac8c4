/*
 * Keeps this device's own state about synced files: a random device id and, for each file, a copy
 * of its last synced version with a small ".of" file that names that version. A path is resolved
 * and hashed to one base name, so keeping, reading and forgetting a base meet at the same place.
 * Each of these functions asks SyncStateFolder first, which makes the folders, and gives up when
 * the answer is empty. Apart from this state, the last functions look for the marks of a sync tool
 * and write its ignore list.
 */
#include "platform/SyncState.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdlib>

#include "platform/Files.h"

namespace Platform {
namespace {

QString NameOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// FNV-1a of the real path: one base per file, whatever name it was reached by.
std::string BaseNameOf(const std::string& path) {
    // Callers check SyncStateFolder first, since an empty answer would give a path under "/bases".
    // The 16 hex digits keep apart files of the same name in different folders.
    const std::string real = SavedFileOf(path);
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : real) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return SyncStateFolder() + "/bases/" + text + "-" +
           QFile::encodeName(QFileInfo(NameOf(real)).fileName()).toStdString();
}

bool MakeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    struct stat st;
    // lstat does not follow a link, so a link to a folder is refused like a plain file. A folder
    // that is already there is accepted with the mode it has.
    return errno == EEXIST && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string SyncStateFolder() {
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') {
        state = xdg;
    } else {
        state = QFile::encodeName(QDir::homePath()).toStdString() + "/.local/state";
    }
    if (!QDir().mkpath(NameOf(state))) return {};
    const std::string folder = state + "/tolvane";
    // A link here could lead the bases anywhere: only a real folder of our own is used.
    if (!MakeFolder(folder) || !MakeFolder(folder + "/bases")) return {};
    return folder;
}

std::string DeviceId() {
    static std::string id;
    if (!id.empty()) return id;
    const std::string folder = SyncStateFolder();
    if (folder.empty()) return {};
    const std::string file = folder + "/device-id";
    std::string bytes;
    // Seven valid characters at the start are enough, and the newline stored after them is cut
    // off. A shorter or damaged file leads to a new id.
    if (PlainFileOrNothing(file) && ReadWholeFile(file, bytes) && bytes.size() >= 7) {
        bytes.resize(7);
        bool fits = true;
        for (const char c : bytes)
            fits = fits && ((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'));
        if (fits) return id = bytes;
    }
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string made;
    for (int k = 0; k < 7; ++k)
        made += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
    // Stored before it is returned, as an id that was not kept would differ at the next start.
    // After a failure `id` is still empty, so the next call tries again.
    if (!ReplaceFile(file, made + "\n", nullptr, TOldVersion::NoBackup)) return {};
    return id = made;
}

bool KeepSyncBase(const std::string& path) {
    if (SyncStateFolder().empty()) return false;
    const std::string base = BaseNameOf(path);
    const std::string real = SavedFileOf(path);
    const std::optional<FileStamp> stamp = StampOf(real);
    if (!stamp) return false;
    // The version it was copied from, so that a start with nothing changed copies nothing.
    char of[160];
    std::snprintf(
        of, sizeof of, "%llu %llu %lld %lld %lld\n", static_cast<unsigned long long>(stamp->device),
        static_cast<unsigned long long>(stamp->inode), static_cast<long long>(stamp->size),
        static_cast<long long>(stamp->modifiedNs), static_cast<long long>(stamp->changedNs));
    std::string known;
    if (ReadWholeFile(base + ".of", known) && known == of && FileExists(base)) return true;
    // A copy, not a link: a link would change the file's stamp, by which the program knows
    // its versions. A clone where the file system has them, else the kernel copies.
    const std::string fresh = base + ".new";
    bool copied = false;
    {
        const int from = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (from >= 0 && to >= 0) {
            copied = ::ioctl(to, FICLONE, from) == 0;
            // One call may copy less than asked: of 5000 bytes perhaps 4096, then 904, which
            // brings `left` to 0. A result of 0 means the end of the file; an error leaves
            // `copied` false.
            for (off_t left = stamp->size; !copied;) {
                const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr,
                                                    static_cast<std::size_t>(left), 0);
                if (n < 0) break;
                left -= n;
                copied = n == 0 || left <= 0;
            }
        }
        if (from >= 0) ::close(from);
        if (to >= 0) ::close(to);
    }
    // Replaced while it was copied: what was copied is not that version.
    if (!copied || StampOf(real) != stamp || ::rename(fresh.c_str(), base.c_str()) != 0) {
        ::unlink(fresh.c_str());
        ::unlink((base + ".of").c_str());
        // An earlier base stays readable, but without its ".of" the next call copies again.
        return false;
    }
    // Written last: if the program stops before this, the old ".of" does not match the file's
    // stamp and the next call copies again.
    return ReplaceFile(base + ".of", of, nullptr, TOldVersion::NoBackup);
}

bool ReadSyncBase(const std::string& path, std::string& bytes) {
    if (SyncStateFolder().empty()) return false;
    const std::string base = BaseNameOf(path);
    return FileExists(base) && ReadWholeFile(base, bytes);
}

void ForgetSyncBase(const std::string& path) {
    if (SyncStateFolder().empty()) return;
    ::unlink(BaseNameOf(path).c_str());
    ::unlink((BaseNameOf(path) + ".of").c_str());
}

bool InSyncedFolder(const std::string& path) {
    // Climbs from the file's folder to the root: for /home/a/Sync/voc/x.voc it looks in voc, then
    // in Sync, and so on. The journals' names begin with a dot, hence QDir::Hidden.
    QDir folder = QFileInfo(NameOf(path)).absoluteDir();
    const QStringList journals = {QStringLiteral(".sync_*.db"), QStringLiteral("._sync_*.db")};
    for (;;) {
        if (folder.exists(QStringLiteral(".stfolder")) ||
            !folder.entryList(journals, QDir::Files | QDir::Hidden).isEmpty())
            return true;
        if (!folder.cdUp()) return false;
    }
}

const char* const SyncIgnoreText =
    "// Written by Tolvane: what belongs to this device alone stays out of the sync.\n"
    ".tolvane.lock\n"
    ".*.tolvane-save-*\n"
    "backups\n"
    "*.voc.order\n"
    "*.unreadable-*\n"
    "*.changed-*\n"
    "*.link-*\n";

bool WriteSyncIgnore(const std::string& folder) {
    return ReplaceFile(folder + "/.stignore", SyncIgnoreText, nullptr, TOldVersion::NoBackup);
}

}  // namespace Platform
