/*
 * Tells whether a path about to be written is one of the program's own files, and words the
 * refusal. Registered listers fill a fresh list for each query; OwnFileAt holds the target against
 * the running executable, then against each listed file with its backups folder and kept-aside
 * copies, and last against name patterns. RefusalText turns the entry found into a message. The
 * lister registry is shared by the whole process and has no lock, so changes and queries must not
 * overlap.
 */
#include "platform/LearnerFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "platform/Backups.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/TextEncoding.h"

namespace LearnerFiles {
namespace {

std::vector<TLister>& Listers() {
    // Built on first use, so a Register call made during static initialization finds it ready.
    static std::vector<TLister> listers;
    return listers;
}

QString NameOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The real path a save of `path` writes: links followed, the folder's real path; for a file not
// there yet too.
QString RealPathOf(const std::string& path) {
    const QFileInfo saved(NameOf(Platform::SavedFileOf(path)));
    // canonicalFilePath is empty for a missing path, so only the folder is resolved and the file
    // name is put back. With "a" linked to "/data/b", a new "a/x" gives "/data/b/x".
    const QString folder = QFileInfo(saved.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? saved.absolutePath() : folder) + QLatin1Char('/') + saved.fileName();
}

QString RealFolderOf(const std::string& path) {
    const QString folder = QFileInfo(NameOf(path)).canonicalFilePath();
    return folder.isEmpty() ? QFileInfo(NameOf(path)).absoluteFilePath() : folder;
}

struct TIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};
std::optional<TIdentity> IdentityOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return TIdentity{st.st_dev, st.st_ino};
}
bool Same(const std::optional<TIdentity>& a, const std::optional<TIdentity>& b) {
    // Two missing files are not the same file, though two empty optionals would compare equal.
    return a && b && a->device == b->device && a->inode == b->inode;
}

bool IsPattern(const TFile& file) { return !file.Path.empty() && file.Path[0] == '*'; }

bool EndsLike(const QString& name, const QString& suffix) {
    if (name.size() < suffix.size()) return false;
    // The suffix is held against the end of the name, ignoring case, and "?" fits any character:
    // for "Notes.BAK" and ".b?k", from is 9 - 4 = 5, and ".BAK" matches.
    const qsizetype from = name.size() - suffix.size();
    for (qsizetype k = 0; k < suffix.size(); ++k)
        if (suffix[k] != QLatin1Char('?') &&
            name[from + k].toCaseFolded() != suffix[k].toCaseFolded())
            return false;
    return true;
}

// What a name alone says the file is, wherever it lies.
std::optional<TFile> ByName(const QString& name, const std::vector<TFile>& files) {
    // Path and Label stay empty here; OwnFileAt fills them in.
    if (name.contains(QLatin1String(".tolvane-save-")) || name == QLatin1String(".tolvane.lock"))
        return TFile{TKind::Temporary, {}, {}, {}};
    for (const TFile& file : files)
        if (IsPattern(file) && EndsLike(name, NameOf(file.Path.substr(1)))) return file;
    return std::nullopt;
}

}  // namespace

// Order of registration matters: OwnFileAt returns the first entry that fits.
void Register(TLister list) { Listers().push_back(std::move(list)); }

void ClearRegistry() { Listers().clear(); }

std::vector<TFile> Files() {
    std::vector<TFile> files;
    for (const TLister& list : Listers()) list(files);
    return files;
}

std::optional<TFile> OwnFileAt(const std::string& target) {
    if (target.empty()) return std::nullopt;
    const QString real = RealPathOf(target);
    const QFileInfo realInfo(real);
    const std::optional<TIdentity> identity = IdentityOf(QFile::encodeName(real).toStdString());
    const std::string shown = Platform::NameInMessage(realInfo.fileName());

    const std::string program = Platform::RunningExecutablePath();
    if (Same(identity, IdentityOf(program)))
        return TFile{TKind::Program, program, "the program", {}};

    const std::vector<TFile> files = Files();
    for (const TFile& file : files) {
        if (file.Path.empty() || IsPattern(file)) continue;
        // Identity also catches hard links; the path comparison catches a listed file that does
        // not exist yet and so has no identity.
        if (Same(identity, IdentityOf(file.Path)) || RealPathOf(file.Path) == real) return file;
        const QString fileReal = RealPathOf(file.Path);
        const QFileInfo fileInfo(fileReal);
        if (realInfo.absolutePath() == RealFolderOf(Platform::BackupFolderOf(file.Path)))
            return TFile{TKind::Backup, QFile::encodeName(real).toStdString(), shown, {}};
        // "<name>.unreadable-<date>", "<name>.changed-<date>", "<name>.link-<date>".
        if (realInfo.absolutePath() == fileInfo.absolutePath())
            for (const char* tag : {".unreadable-", ".changed-", ".link-"})
                if (realInfo.fileName().startsWith(fileInfo.fileName() + QLatin1String(tag)))
                    return TFile{
                        TKind::KeptAside, QFile::encodeName(real).toStdString(), shown, {}};
    }
    // Comes last, so that a listed file keeps its own kind. A pattern's entry holds the pattern as
    // its path, hence the target's path and name replace it.
    if (std::optional<TFile> file = ByName(realInfo.fileName(), files)) {
        file->Path = QFile::encodeName(real).toStdString();
        file->Label = shown;
        return file;
    }
    return std::nullopt;
}

std::string RefusalText(const TFile& file, const std::string& shownTarget) {
    std::string what;
    // Without a default, compilers can warn when a new kind has no wording.
    switch (file.Kind) {
        case TKind::Vocabulary:
            what = "the vocabulary \"" + file.Label + "\"";
            break;
        case TKind::Settings:
            what = "Tolvane's file \"" + file.Label + "\"";
            break;
        case TKind::SideFile:
            what = "Tolvane's side file \"" + file.Label + "\"";
            break;
        case TKind::Backup:
            what = "a kept version in the folder \"backups\"";
            break;
        case TKind::KeptAside:
            what = "a copy Tolvane kept aside";
            break;
        case TKind::Temporary:
            what = "a file Tolvane uses while it runs";
            break;
        case TKind::Program:
            what = "the program itself";
            break;
    }
    return "\"" + shownTarget + "\" is " + what + "; Tolvane does not write over it.";
}

}  // namespace LearnerFiles
