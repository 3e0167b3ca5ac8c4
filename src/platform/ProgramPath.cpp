#include "platform/ProgramPath.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/SyncState.h"

namespace Platform {
namespace {
std::optional<std::string> pathOverride;
// Where the program counts itself to be once settled in the learner's folder.
std::optional<std::string> settledPath;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}
}  // namespace

std::string ProgramDir;

void SetProgramDir() {
    std::string path = ExecutablePath();
    while (!path.empty() && path.back() != '/' && path.back() != '\\') path.pop_back();
    ProgramDir = path;
}

std::string RunningExecutablePath() {
    return QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .toStdString();
}

std::string ExecutablePath() {
    if (pathOverride) return *pathOverride;
    if (settledPath) return *settledPath;
    return RunningExecutablePath();
}

void SetExecutablePathForTests(std::optional<std::string> path) { pathOverride = std::move(path); }

bool FolderIsWritable(const std::string& folder) {
    // access() asks the kernel, so a read-only mount and the folder's rights both count.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool RunsInstalled() { return !FolderIsWritable(FolderOf(RunningExecutablePath())); }

std::string LearnersHome() {
    // An empty TOLVANE_HOME is unset, not the working directory.
    if (const char* home = std::getenv("TOLVANE_HOME"); home && *home) return home;
    return QFile::encodeName(QDir::homePath()).toStdString() + "/Tolvane";
}

std::optional<std::string> SettleInLearnersHome() {
    if (!RunsInstalled()) return std::nullopt;
    const std::string home = LearnersHome();
    const QString name = QFile::decodeName(QByteArray::fromStdString(home));
    errno = 0;
    const bool made = !QFileInfo::exists(name);
    if (!QDir().mkpath(name)) {
        const int reason = errno;
        return reason && reason != EEXIST ? std::strerror(reason) : "Not a folder";
    }
    // A folder of ours may be kept in sync on other machines: what is this device's stays out.
    if (made) WriteSyncIgnore(home);
    if (chdir(home.c_str()) != 0) return std::strerror(errno);
    // The working directory's real name, so that the lock and the files name one folder.
    settledPath = QFile::encodeName(QDir::currentPath()).toStdString() + "/tolvane";
    return std::nullopt;
}

}  // namespace Platform
