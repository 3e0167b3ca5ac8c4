#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/LearnerFiles.h"
#include "platform/TextEncoding.h"

namespace Platform {
namespace {

// Marks a temporary file of a save, so that one left by a killed save is known at the next start.
constexpr char SaveTag[] = ".tolvane-save-";

QString NameOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString Shown(const QString& name) {
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

void SetError(std::string* error, const char* what, const QString& name, int errorNumber) {
    if (error)
        *error = what + std::string(" file \"") + NameInMessage(Shown(name)) + "\". " +
                 CodePage::FromUnicode(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

// Absolute paths of the files that could not be used, to keep aside before they are replaced.
std::set<QString>& Unreadable() {
    static std::set<QString> paths;
    return paths;
}

// Those of them that were read whole but for an incomplete last record.
std::set<QString>& EndedIncomplete() {
    static std::set<QString> paths;
    return paths;
}

QString MarkKey(const std::string& path) { return QFileInfo(NameOf(path)).absoluteFilePath(); }

FileStamp StampOfStat(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// The version of each file that the program last read whole or wrote: another writer's
// version (a second copy, a sync tool) differs from it.
std::map<QString, FileStamp>& KnownVersions() {
    static std::map<QString, FileStamp> versions;
    return versions;
}

bool IsThere(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A file the learner has, which the program failed to read: worth keeping before it goes.
void MarkIfThere(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0))
        MarkUnreadable(path);
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Opens a regular file for reading. A pipe or a device is refused before anything waits on it
// or reads from it endlessly: opening does not block, and the type is checked on what was opened.
// Opens a regular file for reading, touching nothing else: -1 when it is no regular file
// (`notRegular`), or with the reason in `failure` when it cannot be opened. Shared by threads.
int OpenRegularQuietly(const std::string& path, bool& notRegular, int& failure) {
    notRegular = false;
    failure = 0;
    // A device is not even opened: opening some has effects of its own.
    struct stat before;
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        notRegular = true;
        return -1;
    }
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        failure = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        notRegular = true;
        return -1;
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd.release();
}

int OpenRegular(const std::string& path, std::string* error) {
    const QString name = NameOf(path);
    if (path.empty()) {
        SetError(error, "Cannot open", name, ENOENT);
        return -1;
    }
    bool notRegular = false;
    int failure = 0;
    const int fd = OpenRegularQuietly(path, notRegular, failure);
    if (fd >= 0) return fd;
    if (notRegular) {
        MarkIfThere(path);
        SetError(error, "Cannot open", name, EINVAL);
        if (error) *error += " (not a regular file)";
        return -1;
    }
    if (failure != ENOENT) MarkIfThere(path);
    SetError(error, "Cannot open", name, failure);
    return -1;
}

// Reads up to `size` bytes; fewer only at the end of the file. -1 on an error.
ssize_t ReadFull(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// How much a save writes before the disk is asked to start on it.
constexpr off_t WritebackStep = off_t{4} << 20;

bool WriteFull(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save replaces: a symbolic link is followed, so the link stays and its target gets
// the new contents, as with any editor's save.
QString SaveTarget(const QString& name) {
    QFileInfo info(name);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString RandomSuffix() {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix +=
            QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return suffix;
}

// The stem of a name, cut so that a name made from it fits the file system's 255 bytes.
QString ShortStem(QString name) {
    while (QFile::encodeName(name).size() > 200) name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    return name;
}

// The temporary name of a save for the file `name`, in the same folder.
QString TemporaryNameOf(const QString& name) {
    return QStringLiteral(".") + ShortStem(name) + QLatin1String(SaveTag) + RandomSuffix();
}

QString TemporaryName(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + TemporaryNameOf(info.fileName());
}

// An unnamed file is given its name through /proc; without it, a named one from the start.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// An unnamed file in the folder (`folderFd`, or `folder` by name), or -1 with errno; errno is
// EOPNOTSUPP when the file system or the system has none, and a named file must do.
int OpenUnnamed(int folderFd, const char* folder, mode_t mode) {
#ifdef O_TMPFILE
    if (!CanNameUnnamedFiles()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::openat(folderFd, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOENT)) errno = EOPNOTSUPP;
    return fd;
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// A temporary file beside the target: unnamed where the file system has them (nothing is left
// when the program dies), else under a name that marks it as a save's. -1 and errno on failure;
// `named` is set when the file already has its name.
int OpenTemporary(const QString& target, QByteArray& named) {
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = OpenUnnamed(AT_FDCWD, dir.constData(), 0666);
    if (fd >= 0 || errno != EOPNOTSUPP) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = QFile::encodeName(TemporaryName(target));
        const int fd = ::open(named.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the unnamed temporary file a name beside the target, so that it can be renamed over it.
bool NameTemporary(int fd, const QString& target, QByteArray& named) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = QFile::encodeName(TemporaryName(target));
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        if (errno == EEXIST) continue;
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, named.constData(), AT_EMPTY_PATH) == 0)
            return true;
        return false;
    }
    return false;
}

bool SyncDirectoryOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    Descriptor fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// ".<tag>-<date>-<time>", with "-2", "-3" ... after it when a file beside `path` has that name.
QString FreeSuffix(const QString& path, const char* tag) {
    const QString base = QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!IsThere(QFile::encodeName(path + suffix).toStdString())) return suffix;
    }
}

// Writes a copy of the regular file `from` into the folder `folderFd` as `name`, which must be
// free: a clone where the file system can share the blocks, else the bytes. The copy gets its
// name only once it is complete and synced, so a failed or killed copy is never found under
// it. False and errno on failure.
bool CopyInto(const QByteArray& from, int folderFd, const QByteArray& name) {
    Descriptor in(::open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st;
    if (in.get() < 0) return false;
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    QByteArray temporary;
    int fd = OpenUnnamed(folderFd, ".", st.st_mode & 0777);
    for (int attempt = 0; fd < 0 && errno == EOPNOTSUPP && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(TemporaryNameOf(QFile::decodeName(name)));
        fd = ::openat(folderFd, temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                      st.st_mode & 0777);
        if (fd < 0) {
            temporary.clear();
            if (errno == EEXIST) errno = EOPNOTSUPP;
        }
    }
    Descriptor out(fd);
    if (out.get() < 0) return false;
    bool done = ::ioctl(out.get(), FICLONE, in.get()) == 0;
    if (!done) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ReadFull(in.get(), chunk, sizeof chunk);
            if (n < 0 ||
                !WriteFull(out.get(), std::string_view(chunk, static_cast<std::size_t>(n))))
                break;
            if (n == 0) {
                done = true;
                break;
            }
        }
    }
    done = done && ::fsync(out.get()) == 0;
    if (done && temporary.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(out.get());
        done = ::linkat(AT_FDCWD, self.constData(), folderFd, name.constData(),
                        AT_SYMLINK_FOLLOW) == 0 ||
               (errno == ENOENT &&
                ::linkat(out.get(), "", folderFd, name.constData(), AT_EMPTY_PATH) == 0);
    } else if (done) {
        done = ::linkat(folderFd, temporary.constData(), folderFd, name.constData(), 0) == 0;
    }
    if (!temporary.isEmpty()) {
        const int e = errno;
        ::unlinkat(folderFd, temporary.constData(), 0);
        errno = e;
    }
    return done;
}

// Keeps what `path` names now (whatever it is) under `aside`, which must not be there yet.
bool KeepAs(const QString& path, const QString& aside) {
    const QByteArray from = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(aside).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(aside).fileName());
    Descriptor folderFd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) return false;
    if (::linkat(AT_FDCWD, from.constData(), folderFd.get(), name.constData(), 0) != 0 &&
        !CopyInto(from, folderFd.get(), name))
        return false;
    SyncDirectoryOf(aside);
    return true;
}

// Keeps what `path` names now under a stamped name beside it; the name, or nothing.
std::optional<QString> KeepAsideName(const QString& path, const char* tag) {
    const QString aside = path + FreeSuffix(path, tag);
    if (!KeepAs(path, aside)) return std::nullopt;
    return aside;
}

QString SystemMessage(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The names in a folder opened as `folderFd`.
std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    DIR* dir = ::fdopendir(::dup(folderFd));
    if (!dir) return names;
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Opens the backups folder beside `target`, making it (for the learner alone) when missing.
// -1, with the reason in `reason`, when it cannot be had; a "backups" that is a link is refused,
// so that no backup is written through it to wherever it leads.
int OpenBackupFolder(const QString& target, QString& reason) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    Descriptor parent(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0 || (::mkdirat(parent.get(), "backups", 0700) != 0 && errno != EEXIST)) {
        reason = SystemMessage(errno);
        return -1;
    }
    const int fd =
        ::openat(parent.get(), "backups", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        struct stat st;
        if (::fstatat(parent.get(), "backups", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            reason = QStringLiteral("\"backups\" is a link, which Tolvane does not follow");
        else
            reason = SystemMessage(e);
    }
    return fd;
}

// Whether the file and the one named in the folder hold the same bytes, for files of at most
// 64 KiB; a larger one is taken as different without reading it.
bool SameSmallFile(const QByteArray& path, int folderFd, const std::string& name) {
    constexpr std::size_t Largest = 65536;
    const auto read = [](int fd, std::string& bytes) {
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_size > static_cast<off_t>(Largest))
            return false;
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        const ssize_t n = ReadFull(fd, bytes.data(), bytes.size());
        if (n != st.st_size) return false;
        bytes.resize(static_cast<std::size_t>(n));
        return true;
    };
    Descriptor mine(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    Descriptor kept(::openat(folderFd, name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    std::string a, b;
    return read(mine.get(), a) && read(kept.get(), b) && a == b;
}

// Keeps the file `target` as it is now in the backups folder, under the next free version name
// of this second: as a second name of the same file where the file system allows (the save
// never writes into the old file, so that stays as it is), else as a clone or a copy. The name,
// or empty: with the reason, or with `alreadyKept` when the newest version holds these bytes.
QByteArray KeepBackup(int folderFd, const QString& target, QString& reason, bool& alreadyKept,
                      bool copy = false) {
    const QByteArray from = QFile::encodeName(target);
    const std::string of = QFile::encodeName(QFileInfo(target).fileName()).toStdString();
    TVersionName next{NowSeconds(), 1};
    std::optional<std::pair<TVersionName, std::string>> newest;
    for (const std::string& name : NamesIn(folderFd))
        if (const std::optional<TVersionName> version = ParseVersionName(name, of)) {
            if (version->KeptAt == next.KeptAt)
                next.Number = std::max(next.Number, version->Number + 1);
            if (!newest || std::pair(version->KeptAt, version->Number) >
                               std::pair(newest->first.KeptAt, newest->first.Number))
                newest = {*version, name};
        }
    // The names keep the order of the saves, which the retention goes by: after a clock that
    // was ahead (or versions from a machine whose clock was), a new version is named after the
    // newest there, never before it.
    if (newest && next < newest->first) next = {newest->first.KeptAt, newest->first.Number + 1};
    // A small file saved unchanged (the settings at every end) is not kept once more: its
    // versions would push the ones that differ out of the folder.
    alreadyKept = newest && SameSmallFile(from, folderFd, newest->second);
    if (alreadyKept) return {};
    for (int attempt = 0; attempt < 100; ++attempt, ++next.Number) {
        const QByteArray name = QByteArray::fromStdString(VersionName(of, next));
        if (!copy && ::linkat(AT_FDCWD, from.constData(), folderFd, name.constData(), 0) == 0)
            return name;
        if ((copy || errno != EEXIST) && CopyInto(from, folderFd, name)) return name;
        if (errno != EEXIST) break;
    }
    reason = SystemMessage(errno);
    return {};
}

// Removes the versions of `target` that are no longer kept; never `made`, the one just made.
// Removing a file of many megabytes takes the system a while (freeing its pages), which would
// hold up every big save once the backups folder is full. Such a file is renamed at once to the
// temporary name of a save, so that no listing of the backups sees it, and removed on a thread of
// its own; one a killed program leaves is removed at the next start as any leftover save is.
constexpr off_t RemovedAsideFrom = off_t{4} << 20;

class TRemovalsAside {
  public:
    ~TRemovalsAside() { Wait(); }
    // Removes the file `aside` of the folder, a version renamed to it just now.
    void Remove(int folderFd, QByteArray aside) {
        Wait();
        const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) {
            try {
                thread_ = std::thread([fd, aside] {
                    ::unlinkat(fd, aside.constData(), 0);
                    ::close(fd);
                });
                return;
            } catch (const std::system_error&) {
                ::close(fd);
            }
        }
        ::unlinkat(folderFd, aside.constData(), 0);  // no thread to be had: removed here
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

TRemovalsAside& RemovalsAside() {
    static TRemovalsAside removals;
    return removals;
}

void RemoveVersionsNotKept(int folderFd, const QString& target, const QByteArray& made) {
    const std::string of = QFile::encodeName(QFileInfo(target).fileName()).toStdString();
    for (const std::string& name : VersionsNotKept(NamesIn(folderFd), of, NowSeconds())) {
        struct stat st;
        if (name == made.toStdString() ||
            ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (st.st_size >= RemovedAsideFrom) {
            const QByteArray aside = QFile::encodeName(
                TemporaryNameOf(QFile::decodeName(QByteArray::fromStdString(name))));
            if (::renameat(folderFd, name.c_str(), folderFd, aside.constData()) == 0) {
                RemovalsAside().Remove(folderFd, aside);
                continue;
            }
        }
        ::unlinkat(folderFd, name.c_str(), 0);
    }
}

// The temporary files of killed saves in one folder.
void RemoveLeftoverSavesIn(const QDir& dir) {
    const QStringList names =
        dir.entryList({QStringLiteral(".*") + QLatin1String(SaveTag) + QStringLiteral("*")},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& leftover : names) {
        const QByteArray bytes = QFile::encodeName(dir.filePath(leftover));
        struct stat st;
        if (::lstat(bytes.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(bytes.constData());
    }
}

}  // namespace

std::string NativeName(const std::string& codePageName) {
    return QFile::encodeName(CodePage::ToUnicode(codePageName)).toStdString();
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
    std::string data;
    const bool read = ReadFileInPieces(
        path, 65536,
        [&data](std::string_view piece) {
            data.append(piece);
            return true;
        },
        error);
    if (!read) return false;
    bytes.swap(data);
    return true;
}

bool ReadFileInPieces(const std::string& path, std::size_t pieceSize, const TakePieceFn& take,
                      std::string* error) {
    Descriptor fd(OpenRegular(path, error));
    if (fd.get() < 0) return false;
    struct stat st;
    const std::int64_t size = ::fstat(fd.get(), &st) == 0 ? st.st_size : 0;
    // A small file gets a buffer of its size, not of a whole chunk.
    const std::size_t room =
        std::max<std::size_t>(1, size > 0 ? std::min(pieceSize, static_cast<std::size_t>(size) + 1)
                                          : std::min<std::size_t>(pieceSize, 65536));
    try {
        std::string piece(room, '\0');
        for (;;) {
            const ssize_t n = ReadFull(fd.get(), piece.data(), piece.size());
            if (n < 0) {
                const int e = errno;
                MarkIfThere(path);
                SetError(error, "Cannot read", NameOf(path), e);
                return false;
            }
            if (n == 0 || !take(std::string_view(piece.data(), static_cast<std::size_t>(n)))) {
                // Read: whether the contents are usable is the caller's to say.
                ForgetUnreadable(path);
                if (n == 0 && ::fstat(fd.get(), &st) == 0)
                    KnownVersions()[MarkKey(path)] = StampOfStat(st);
                return true;
            }
        }
    } catch (...) {
        MarkIfThere(path);  // not read whole (out of memory): kept before anything replaces it
        throw;
    }
}

bool ReadFileRangeInPieces(const std::string& path, std::uint64_t offset, std::uint64_t length,
                           std::size_t pieceSize, const TakePieceFn& take) {
    bool notRegular = false;
    int failure = 0;
    Descriptor fd(OpenRegularQuietly(path, notRegular, failure));
    if (fd.get() < 0) return false;
    std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, length)), '\0');
    while (length > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length));
        const ssize_t n = ::pread(fd.get(), piece.data(), wanted, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        const auto got = static_cast<std::size_t>(n);
        if (!take(std::string_view(piece.data(), got))) return true;
        offset += got;
        length -= got;
    }
    return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::int64_t largest) {
    const std::optional<std::int64_t> size = RegularFileSize(path);
    if (!size || *size > largest) return std::nullopt;
    // A file another program is still writing may have grown since: the bound holds for what
    // is read, not only for the size seen before.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(*size));
    bool over = false;
    const bool read = ReadFileInPieces(path, 64 * 1024, [&](std::string_view chunk) {
        if (static_cast<std::int64_t>(bytes.size() + chunk.size()) > largest) return !(over = true);
        bytes.append(chunk);
        return true;
    });
    if (!read || over) return std::nullopt;
    return bytes;
}

std::optional<std::int64_t> RegularFileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_size;
}

std::string SavedFileOf(const std::string& path) {
    return QFile::encodeName(SaveTarget(NameOf(path))).toStdString();
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error,
                 TOldVersion oldVersion) {
    return ReplaceFileWith(
        path, [bytes](const WritePieceFn& write) { return write(bytes); }, error, oldVersion);
}

// Each step is checked and any failure cancels the save: a file is never left cut or unsynced
// under the target's name.
bool ReplaceFileWith(const std::string& path,
                     const std::function<bool(const WritePieceFn&)>& produce, std::string* error,
                     TOldVersion oldVersion) {
    const QString name = NameOf(path);
    if (path.empty()) {
        SetError(error, "Cannot create", name, ENOENT);
        return false;
    }
    if (oldVersion == TOldVersion::ChosenFile)
        if (const std::optional<LearnerFiles::TFile> own = LearnerFiles::OwnFileAt(path)) {
            if (error) *error = LearnerFiles::RefusalText(*own, NameInMessage(Shown(name)));
            return false;
        }
    const QString target = SaveTarget(name);
    const QByteArray targetBytes = QFile::encodeName(target);
    struct stat old;
    const bool hadOld = ::stat(targetBytes.constData(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        SetError(error, "Cannot create", name, EINVAL);
        if (error) *error += " (not a regular file)";
        return false;
    }
    if (hadOld && ::access(targetBytes.constData(), W_OK) != 0) {
        SetError(error, "Cannot create", name, errno);
        return false;
    }
    // A learner's settings file that another writer changed since the program read or wrote it
    // is kept aside before this version replaces it; the learner is told where.
    bool keepOther = false;
    if (hadOld && oldVersion == TOldVersion::KeepBackup) {
        const auto known = KnownVersions().find(MarkKey(path));
        if (known != KnownVersions().end() && !(known->second == StampOfStat(old)))
            if (const std::optional<LearnerFiles::TFile> own = LearnerFiles::OwnFileAt(path))
                keepOther = own->Kind == LearnerFiles::TKind::Settings;
    }
    QByteArray named;
    // A temporary name is never left behind by a save that fails or throws.
    struct RemoveUnlessRenamed {
        QByteArray& name;
        ~RemoveUnlessRenamed() {
            if (!name.isEmpty()) ::unlink(name.constData());
        }
    } removeUnlessRenamed{named};
    Descriptor fd(OpenTemporary(target, named));
    const auto fail = [&](const char* what) {
        SetError(error, what, name, errno);
        return false;
    };
    if (fd.get() < 0) return fail("Cannot create");
    if (hadOld) {
        // The new version keeps the old one's mode and, where the process may, its group.
        ::fchmod(fd.get(), old.st_mode & 07777);
        if (::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid) == 0)
            ::fchmod(fd.get(), old.st_mode & 07777);
    }
    errno = 0;
    // The disk starts on what is written while the rest is still being produced, so the sync below
    // waits for the last chunks only: a big save produced slowly (a busy machine) then takes little
    // longer than its writing. Only a hint; the sync is what makes the file safe.
    off_t written = 0, started = 0;
    const WritePieceFn write = [&](std::string_view piece) {
        if (!WriteFull(fd.get(), piece)) return false;
        written += static_cast<off_t>(piece.size());
        if (written - started >= WritebackStep) {
            ::sync_file_range(fd.get(), started, written - started, SYNC_FILE_RANGE_WRITE);
            started = written;
        }
        return true;
    };
    if (!produce(write)) {
        if (errno == 0) errno = EIO;
        return fail("Cannot write");
    }
    if (::fdatasync(fd.get()) != 0) return fail("Cannot write");
    if (named.isEmpty() && !NameTemporary(fd.get(), target, named)) return fail("Cannot create");

    std::optional<QString> keptAs, otherKeptAs;
    const bool keepOld = hadOld && Unreadable().count(MarkKey(path)) > 0;
    const bool incomplete = keepOld && EndedIncomplete().count(MarkKey(path)) > 0;
    if (keepOld && !(keptAs = KeepAsideName(target, incomplete ? "incomplete" : "unreadable")))
        return fail("Cannot keep the old");
    if (keepOther && !keepOld && !(otherKeptAs = KeepAsideName(target, "changed")))
        return fail("Cannot keep the old");
    // The old version is kept only now that the new one is complete; a backup that cannot be
    // made is told after the save, which goes on without it.
    QString backupProblem;
    const bool mustKeep = oldVersion == TOldVersion::MustKeepBackup;
    Descriptor backups(hadOld && (oldVersion == TOldVersion::KeepBackup || mustKeep)
                           ? OpenBackupFolder(target, backupProblem)
                           : -1);
    // Not synced on its own: the directory sync after the rename commits it too where the file
    // system has one journal, and elsewhere a crash can at worst lose this newest backup.
    QByteArray backup;
    bool alreadyKept = false;
    if (backups.get() >= 0) backup = KeepBackup(backups.get(), target, backupProblem, alreadyKept);
    if (mustKeep && hadOld && backup.isEmpty() && !alreadyKept) {
        if (error)
            *error = "Cannot keep the present version of file \"" + NameInMessage(Shown(name)) +
                     "\" in the folder \"backups\". " + NameInMessage(backupProblem);
        return false;
    }
    if (::rename(named.constData(), targetBytes.constData()) != 0) {
        const int e = errno;
        // No save, so no version was replaced: the backup made for it goes.
        if (!backup.isEmpty()) ::unlinkat(backups.get(), backup.constData(), 0);
        errno = e;
        return fail("Cannot create");
    }
    named.clear();
    // The rename is done; a failed directory sync is not a failed save, since the new contents
    // are complete either way.
    SyncDirectoryOf(target);
    Unreadable().erase(MarkKey(path));
    EndedIncomplete().erase(MarkKey(path));
    if (struct stat now; ::stat(targetBytes.constData(), &now) == 0)
        KnownVersions()[MarkKey(path)] = StampOfStat(now);
    if (!backup.isEmpty()) RemoveVersionsNotKept(backups.get(), target, backup);
    if (keptAs) {
        // Named as the program names the file, unless a link led elsewhere.
        const QString aside = target == QFileInfo(name).absoluteFilePath()
                                  ? name + keptAs->mid(target.size())
                                  : *keptAs;
        try {
            if (incomplete)
                ShowMessage("The last record of \"" + NameInMessage(name) +
                            "\" was incomplete and was not read, so Tolvane kept the file as \"" +
                            NameInMessage(aside) + "\" before writing a new one.");
            else
                ShowMessage("\"" + NameInMessage(name) +
                            "\" could not be read, so Tolvane kept it as \"" +
                            NameInMessage(aside) + "\" before writing a new one.");
        } catch (const std::bad_alloc&) {
            // The file is saved and its old version kept: nothing to undo for a box not shown.
        }
    }
    if (otherKeptAs) {
        try {
            ShowMessage("\"" + NameInMessage(name) +
                        "\" was changed outside Tolvane since Tolvane read it, so Tolvane kept "
                        "that version as \"" +
                        NameInMessage(name + otherKeptAs->mid(target.size())) +
                        "\" before saving its own.");
        } catch (const std::bad_alloc&) {
            // Saved, and the other version kept: nothing to undo for a box not shown.
        }
    }
    if (!backupProblem.isEmpty())
        TellBackupNotKept(NameInMessage(name), NameInMessage(backupProblem));
    return true;
}

bool FileExists(const std::string& path) {
    return !path.empty() && QFileInfo(NameOf(path)).isFile();
}

bool PlainFileOrNothing(const std::string& path) {
    struct stat st;
    if (path.empty()) return false;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

void MarkUnreadable(const std::string& path) {
    if (path.empty()) return;
    Unreadable().insert(MarkKey(path));
    EndedIncomplete().erase(MarkKey(path));
}

void MarkEndedIncomplete(const std::string& path) {
    if (path.empty()) return;
    Unreadable().insert(MarkKey(path));
    EndedIncomplete().insert(MarkKey(path));
}

void ForgetUnreadable(const std::string& path) {
    Unreadable().erase(MarkKey(path));
    EndedIncomplete().erase(MarkKey(path));
}

std::string FreeAsideSuffix(const std::string& path, const char* tag) {
    return QFile::encodeName(FreeSuffix(SaveTarget(NameOf(path)), tag)).toStdString();
}

bool KeepAside(const std::string& path, const std::string& suffix) {
    const QString target = SaveTarget(NameOf(path));
    if (!KeepAs(target, target + NameOf(suffix))) return false;
    // The link changed the file's stamp, not its version.
    const auto known = KnownVersions().find(MarkKey(path));
    if (struct stat st; known != KnownVersions().end() && ::stat(path.c_str(), &st) == 0)
        known->second = StampOfStat(st);
    return true;
}

bool SettleOwnFile(const std::string& path, const std::string& shown) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    const QString name = NameOf(path);
    const QString aside = name + FreeSuffix(name, "link");
    if (::rename(path.c_str(), QFile::encodeName(aside).constData()) != 0) {
        ShowMessage("\"" + shown + "\" is a link, which Tolvane does not follow for its own " +
                    "files, and could not be moved aside. " +
                    CodePage::FromUnicode(SystemMessage(errno)));
        return false;
    }
    SyncDirectoryOf(name);
    ShowMessage("\"" + shown + "\" was a link, which Tolvane does not follow for its own files: " +
                "it is kept as \"" + NameInMessage(QFileInfo(aside).fileName()) +
                "\", and what it led to is left alone.");
    return true;
}

bool KeepVersionNow(const std::string& path) {
    const QString name = NameOf(path);
    const QString target = SaveTarget(name);
    QString problem;
    Descriptor backups(OpenBackupFolder(target, problem));
    bool alreadyKept = false;
    QByteArray made;
    // A copy: the file goes on being written in place, which a link would share.
    if (backups.get() >= 0) made = KeepBackup(backups.get(), target, problem, alreadyKept, true);
    if (!made.isEmpty()) RemoveVersionsNotKept(backups.get(), target, made);
    if (made.isEmpty() && !alreadyKept) {
        TellBackupNotKept(NameInMessage(name), NameInMessage(problem));
        return false;
    }
    return true;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

std::optional<FileStamp> LinkStampOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

void RemoveLeftoverSaves(const std::string& folder) {
    const QDir dir(NameOf(folder.empty() ? std::string(".") : folder));
    RemoveLeftoverSavesIn(dir);
    // Copies into the backups folder have temporary names too; a link there is not followed.
    const QByteArray backups = QFile::encodeName(dir.filePath(QStringLiteral("backups")));
    struct stat st;
    if (::lstat(backups.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        RemoveLeftoverSavesIn(QDir(dir.filePath(QStringLiteral("backups"))));
}

}  // namespace Platform
