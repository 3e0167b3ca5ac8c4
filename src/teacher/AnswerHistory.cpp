#include "teacher/AnswerHistory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

#include "engine/VocEngine.h"
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/SyncState.h"

namespace AnswerHistory {
namespace {

constexpr std::string_view Magic = "TOLVANE-ANSWERS";
static_assert(Magic.size() + 1 + 4 == HeaderSize);
constexpr std::uint8_t ExactFlag = 1;
constexpr int ModeShift = 1;   // two bits
constexpr int GradeShift = 3;  // three bits
constexpr std::uint8_t UnusedBits = 0xC0;

// A quarter of a gibibyte holds some 27 million answers, centuries of daily learning: a bigger
// file is none of the learner's, and reading it would take the machine's memory.
constexpr std::int64_t LargestFile = std::int64_t{1} << 28;

// Written a mebibyte at a time, so that a long history is never built twice in memory.
constexpr std::size_t PieceRecords = (std::size_t{1} << 20) / RecordSize;

std::uint32_t ReadU32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::string Header(std::size_t count) {
    std::string header(Magic);
    header.push_back(static_cast<char>(Version));
    PutU32(header, static_cast<std::uint32_t>(count));
    return header;
}

void PutRecord(std::string& out, const TAnswer& answer) {
    PutU32(out, static_cast<std::uint32_t>(answer.Day));
    PutU32(out, static_cast<std::uint32_t>(answer.WordId));
    out.push_back(static_cast<char>(answer.Match));
    out.push_back(static_cast<char>((answer.Exact ? ExactFlag : 0) |
                                    static_cast<std::uint8_t>(answer.Mode) << ModeShift |
                                    answer.Grade << GradeShift));
}

bool ReadRecord(const unsigned char* p, TAnswer& answer) {
    static const std::int32_t LastDay = Platform::DayNumber(9999, 12, 31);
    answer.Day = static_cast<std::int32_t>(ReadU32(p));
    answer.WordId = static_cast<std::int32_t>(ReadU32(p + 4));
    answer.Match = p[8];
    const std::uint8_t flags = p[9];
    answer.Exact = (flags & ExactFlag) != 0;
    const int mode = (flags >> ModeShift) & 3;
    answer.Mode = static_cast<TMode>(mode);
    answer.Grade = static_cast<std::uint8_t>((flags >> GradeShift) & 7);
    // What no check records: a day before the calendar's first or after its last, a match over
    // 100, an unknown bit, mode or grade, an exact answer that did not match whole.
    return answer.Day >= 0 && answer.Day <= LastDay && answer.Match <= 100 &&
           (flags & UnusedBits) == 0 && mode <= static_cast<int>(TMode::Choice) &&
           answer.Grade <= LastGrade && (!answer.Exact || answer.Match == 100);
}

// Other devices' histories and renumberings together: a folder that holds more than this is
// none a sync tool made for one learner.
constexpr std::int64_t LargestOthers = LargestFile;
constexpr std::size_t MostOtherFiles = 256;
constexpr std::int64_t LargestRenumbered = std::int64_t{4} << 20;

// The single history's name in a renumbering; device ids never start so.
constexpr std::string_view SingleTag = "-";

bool IsDeviceId(std::string_view text) {
    return text.size() == 7 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
           });
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- The history in use ----

struct THistory {
    std::string vocabulary;  // the vocabulary's native name
    std::string tag;         // this device's id when the file is its own, else SingleTag
    std::string path;        // the file the answers belong to
    std::string key;         // its absolute name, which tells another vocabulary's history
    bool loaded = false;     // `answers` holds the file of `key`
    bool unsaved = false;    // answers that a failed save left in memory only
    TState state = TState::NoFile;
    TAnswers answers;
    // answers[0, inFile) are the file's as it was last read or written (`stamp`); the rest
    // are appended to it.
    std::size_t inFile = 0;
    std::optional<Platform::FileStamp> stamp;
    // The day the version of the file before that day's answers was kept in backups/.
    std::int32_t keptOn = -1;
    std::set<std::string> toldNotSaved;
} history;

std::string KeyOf(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// What the other devices' files add to the history in use.
struct TOther {
    std::string tag;
    std::string path;
    Platform::FileStamp stamp;
    TAnswers answers;
};
struct TRenumberedFile {
    std::string path;
    Platform::FileStamp stamp;
};
struct TOthers {
    std::string folder;  // where they were looked for last
    std::optional<Platform::FileStamp> folderStamp;
    std::vector<TOther> files;  // by tag
    std::vector<TRenumberedFile> renumberedFiles;
    TRenumbers renumbers;
    TRenumbers unsaved;  // this run's, which its renumbered file could not take
    std::uint64_t generation = 0;
    bool viewBuilt = false;
    TAnswers view;  // the union
} others;

void ForgetOthers() {
    if (!others.files.empty() || !others.renumbers.empty()) ++others.generation;
    others.folder.clear();
    others.folderStamp.reset();
    others.files.clear();
    others.renumberedFiles.clear();
    others.renumbers.clear();
    others.unsaved.clear();
    others.viewBuilt = false;
    TAnswers().swap(others.view);
}

// The name shown for the history file in a box.
std::string Shown() {
    const std::string shown = VocEngine::VocSettings.VocFileName() + ".history";
    return history.tag.empty() || history.tag == SingleTag ? shown : shown + "." + history.tag;
}

void TellNotSaved(std::string error) {
    // Once per run and file: a full disk would otherwise stop every answer with a box.
    if (!history.toldNotSaved.insert(history.key).second) return;
    if (error.empty()) error = "Cannot write file \"" + history.path + "\"";
    Platform::ShowMessage("The answer history could not be saved: " + error +
                          ". Tolvane keeps this run's answers and saves them with the next "
                          "one it can; this is said only once.");
}

void Written() {
    history.unsaved = false;
    history.state = TState::Read;
    history.inFile = history.answers.size();
    history.stamp = Platform::StampOf(history.path);
}

// The whole history through the save routine: for a new file, one that could not be read,
// or one that is no longer as it was last read or written.
bool SaveWhole() {
    std::string error;
    const TAnswers& answers = history.answers;
    const auto produce = [&answers](const Platform::WritePieceFn& write) {
        std::string piece = Header(answers.size());
        piece.reserve(HeaderSize + std::min(answers.size(), PieceRecords) * RecordSize);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            PutRecord(piece, answers[i]);
            if ((i + 1) % PieceRecords == 0) {
                if (!write(piece)) return false;
                piece.clear();
            }
        }
        return piece.empty() || write(piece);
    };
    bool saved = false;
    try {
        saved = Platform::ReplaceFileWith(history.path, produce, &error);
    } catch (const std::bad_alloc&) {
        error = Platform::OutOfMemoryMessage;
    }
    if (saved) {
        Written();
        // The save kept the version it replaced.
        history.keptOn = Platform::Today();
        return true;
    }
    history.unsaved = true;
    TellNotSaved(error);
    return false;
}

// Whether a version of the file was kept in backups/ today already (by an earlier run).
bool KeptToday(const std::string& path) {
    const std::vector<Platform::TBackup> versions = Platform::BackupsOf(path);
    if (versions.empty()) return false;
    const QDate kept = QDateTime::fromSecsSinceEpoch(versions.front().KeptAt).date();
    return Platform::DayNumber(kept.year(), kept.month(), kept.day()) == Platform::Today();
}

enum class TAppended { Done, NotAsKnown, Failed };

// Appends the answers the file lacks, then counts them in its header, each step synced: a crash
// between leaves answers the reader takes all the same. Only onto the file as it was last read
// or written; a failed write leaves it as it was.
TAppended Append() {
    if (history.inFile > history.answers.size()) return TAppended::NotAsKnown;
    const int fd = ::open(history.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return TAppended::NotAsKnown;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    const off_t known = static_cast<off_t>(HeaderSize + history.inFile * RecordSize);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != known)
        return TAppended::NotAsKnown;
    // Once a day, the version before that day's answers goes to backups/: a copy, since the
    // file is written in place.
    if (history.keptOn != Platform::Today()) {
        if (KeptToday(history.path) || Platform::KeepVersionNow(history.path))
            history.keptOn = Platform::Today();
    }
    std::string records;
    records.reserve((history.answers.size() - history.inFile) * RecordSize);
    for (std::size_t i = history.inFile; i < history.answers.size(); ++i)
        PutRecord(records, history.answers[i]);
    const auto writeAt = [fd](std::string_view bytes, off_t at) {
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
            at += n;
        }
        return ::fdatasync(fd) == 0;
    };
    if (!writeAt(records, known)) {
        const int e = errno ? errno : ENOSPC;
        if (::ftruncate(fd, known) == 0) ::fdatasync(fd);
        TellNotSaved("Cannot write file \"" + history.path + "\". " + std::strerror(e));
        return TAppended::Failed;
    }
    std::string count;
    PutU32(count, static_cast<std::uint32_t>(history.answers.size()));
    // The answers are in the file either way; an uncounted tail is read as theirs.
    writeAt(count, static_cast<off_t>(Magic.size() + 1));
    Written();
    return TAppended::Done;
}

// One answer as a record of a file: two equal records of two versions of one file are one.
using TRecordKey = std::tuple<std::int32_t, std::int32_t, std::uint8_t, bool, TMode, std::uint8_t>;
TRecordKey RecordKey(const TAnswer& a) {
    return std::tuple(a.Day, a.WordId, a.Match, a.Exact, a.Mode, a.Grade);
}

// Another writer changed the file since it was last read or written here (a second copy
// appended, a sync tool put another device's version in place): its answers come first, then
// every answer of this file that it lacks (as many times as it lacks it), then the new ones.
void TakeOtherWriters() {
    std::string bytes;
    TAnswers theirs;
    if (!Platform::ReadWholeFile(history.path, bytes) ||
        (!bytes.empty() && ParseHistory(bytes, theirs) != TProblem::None)) {
        // Kept aside by the whole save that follows.
        Platform::MarkUnreadable(history.path);
        history.state = TState::Unreadable;
        return;
    }
    std::map<TRecordKey, std::size_t> present;
    for (const TAnswer& answer : theirs) ++present[RecordKey(answer)];
    // The file as it is now; what of ours it lacks is appended with the new answers.
    const std::size_t inFile = theirs.size();
    for (std::size_t i = 0; i < history.inFile; ++i) {
        std::size_t& left = present[RecordKey(history.answers[i])];
        if (left > 0)
            --left;
        else
            theirs.push_back(history.answers[i]);
    }
    theirs.insert(theirs.end(),
                  history.answers.begin() + static_cast<std::ptrdiff_t>(history.inFile),
                  history.answers.end());
    history.answers.swap(theirs);
    history.inFile = inFile;
    others.viewBuilt = false;
    history.stamp = Platform::StampOf(history.path);
}

bool Save() {
    if (history.path.empty()) return true;
    if (!Platform::SettleOwnFile(history.path, Shown())) {
        history.unsaved = true;
        return false;
    }
    try {
        if (history.state == TState::Read && history.stamp &&
            Platform::StampOf(history.path) != history.stamp)
            TakeOtherWriters();
    } catch (const std::bad_alloc&) {
        history.unsaved = true;
        Platform::ShowOutOfMemory();
        return false;
    }
    if (history.state == TState::Read && history.stamp) {
        switch (Append()) {
            case TAppended::Done:
                return true;
            case TAppended::Failed:
                history.unsaved = true;
                return false;
            case TAppended::NotAsKnown:
                break;
        }
    }
    return SaveWhole();
}

void Load(const std::string& path, const std::string& vocabulary, const std::string& tag) {
    ForgetOthers();
    history.vocabulary = vocabulary;
    history.tag = tag;
    history.path = path;
    history.key = KeyOf(path);
    history.loaded = true;
    history.unsaved = false;
    history.answers.clear();
    history.answers.shrink_to_fit();
    history.state = TState::NoFile;
    history.inFile = 0;
    history.stamp.reset();
    history.keptOn = -1;
    if (path.empty()) return;
    if (!Platform::SettleOwnFile(path, Shown())) {
        history.state = TState::Unreadable;
        return;
    }
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size && !Platform::StampOf(path)) return;  // no file yet: a new history
    if (size && *size > LargestFile) {
        Platform::MarkUnreadable(path);
        history.state = TState::Unreadable;
        return;
    }
    try {
        std::string bytes;
        // A file that cannot be read is marked by the read itself.
        if (!Platform::ReadWholeFile(path, bytes)) {
            history.state = TState::Unreadable;
            return;
        }
        // An empty file holds no answer to lose (a save never leaves one).
        if (bytes.empty()) return;
        TAnswers answers;
        if (ParseHistory(bytes, answers) != TProblem::None) {
            Platform::MarkUnreadable(path);
            history.state = TState::Unreadable;
            return;
        }
        history.answers.swap(answers);
        history.state = TState::Read;
        history.inFile = history.answers.size();
        history.stamp = Platform::StampOf(path);
    } catch (const std::bad_alloc&) {
        // Not the file's fault, but it must not be replaced by the little that was read.
        Platform::MarkUnreadable(path);
        history.state = TState::Unreadable;
        Platform::ShowOutOfMemory();
    }
}

// The file this device writes for a vocabulary, and its tag: decided once per vocabulary and
// run, so that a run never splits its answers between two files.
struct TOwnFile {
    std::string vocabulary, path, tag;
} ownFile;

const TOwnFile& OwnFileOf(const std::string& vocabulary) {
    if (ownFile.vocabulary == vocabulary && !vocabulary.empty()) return ownFile;
    ownFile = {vocabulary, FileNameOf(vocabulary), std::string(SingleTag)};
    if (vocabulary.empty()) return ownFile;
    const std::string device = Platform::DeviceId();
    if (device.empty()) return ownFile;
    const std::string own = DeviceFileNameOf(vocabulary, device);
    bool perDevice = Platform::LinkStampOf(own) || Platform::InSyncedFolder(vocabulary);
    // Another device writes its own already: the folder is kept in sync.
    if (!perDevice)
        if (DIR* dir = ::opendir(FolderOf(vocabulary).c_str())) {
            const std::string prefix = BaseOf(FileNameOf(vocabulary)) + ".";
            while (const dirent* entry = ::readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name.size() == prefix.size() + 7 && name.substr(0, prefix.size()) == prefix &&
                    IsDeviceId(name.substr(prefix.size()))) {
                    perDevice = true;
                    break;
                }
            }
            ::closedir(dir);
        }
    if (perDevice) {
        ownFile.path = own;
        ownFile.tag = device;
    }
    return ownFile;
}

// Looks at the other devices' files again when the folder or one of them changed: a sync tool
// puts each version in place by renaming it, which changes the folder.
void RefreshOthers() {
    if (history.path.empty()) return ForgetOthers();
    const std::string folder = FolderOf(history.vocabulary);
    const std::optional<Platform::FileStamp> folderStamp = Platform::StampOf(folder);
    // A folder changed in the last moments may change again within the same tick of the file
    // system's clock, its stamp unchanged: it is looked at whole until it has rested.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (folder == others.folder && folderStamp && folderStamp == others.folderStamp &&
        folderStamp->modifiedNs < now - 2'000'000'000) {
        bool same = true;
        for (const TOther& other : others.files)
            same = same && Platform::LinkStampOf(other.path) == other.stamp;
        for (const TRenumberedFile& file : others.renumberedFiles)
            same = same && Platform::LinkStampOf(file.path) == file.stamp;
        if (same) return;
    }
    const std::string historyBase = BaseOf(FileNameOf(history.vocabulary));
    const std::string renumberedBase = BaseOf(RenumberedFileNameOf(history.vocabulary, ""));
    const std::string ownBase = BaseOf(history.path);
    std::vector<std::pair<std::string, std::string>> histories, renumbered;  // tag, path
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == ownBase) continue;
            const std::string path = folder + "/" + name;
            if (name == historyBase) {
                histories.emplace_back(SingleTag, path);
            } else if (name.size() == historyBase.size() + 8 && name.starts_with(historyBase) &&
                       name[historyBase.size()] == '.' &&
                       IsDeviceId(std::string_view(name).substr(historyBase.size() + 1))) {
                histories.emplace_back(name.substr(historyBase.size() + 1), path);
            } else if (name.size() == renumberedBase.size() + 7 &&
                       name.starts_with(renumberedBase) &&
                       IsDeviceId(std::string_view(name).substr(renumberedBase.size()))) {
                renumbered.emplace_back(name.substr(renumberedBase.size()), path);
            }
        }
        ::closedir(dir);
    }
    std::sort(histories.begin(), histories.end());
    std::sort(renumbered.begin(), renumbered.end());

    std::vector<TOther> files;
    std::vector<TRenumberedFile> renumberedFiles;
    TRenumbers renumbers;
    const std::optional<Platform::FileStamp> own = Platform::LinkStampOf(history.path);
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    if (own) seen.emplace(own->device, own->inode);
    std::int64_t budget = LargestOthers;
    try {
        for (auto& [tag, path] : histories) {
            // Only plain files: a link could lead to any file, this device's history included,
            // and one file under two names is one device's answers.
            const std::optional<Platform::FileStamp> stamp = Platform::LinkStampOf(path);
            struct stat st;
            if (!stamp || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                stamp->size > budget || files.size() >= MostOtherFiles ||
                !seen.emplace(stamp->device, stamp->inode).second)
                continue;
            TOther other{tag, path, *stamp, {}};
            const auto known =
                std::find_if(others.files.begin(), others.files.end(),
                             [&](const TOther& o) { return o.path == path && o.stamp == *stamp; });
            if (known != others.files.end()) {
                other.answers.swap(known->answers);
            } else {
                const std::optional<std::string> bytes = Platform::ReadSmallFile(path, budget);
                // Not this device's to set aside: another device's file is only ever read.
                if (!bytes || Platform::LinkStampOf(path) != stamp ||
                    ParseHistory(*bytes, other.answers) != TProblem::None)
                    continue;
            }
            budget -= stamp->size;
            files.push_back(std::move(other));
        }
        for (auto& [tag, path] : renumbered) {
            const std::optional<Platform::FileStamp> stamp = Platform::LinkStampOf(path);
            struct stat st;
            if (!stamp || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const std::optional<std::string> bytes =
                Platform::ReadSmallFile(path, LargestRenumbered);
            if (!bytes) continue;
            const TRenumbers lines = ParseRenumbers(*bytes);
            renumbers.insert(renumbers.end(), lines.begin(), lines.end());
            renumberedFiles.push_back({path, *stamp});
        }
        renumbers.insert(renumbers.end(), others.unsaved.begin(), others.unsaved.end());
    } catch (const std::bad_alloc&) {
        // What does not fit is left out; this device's own answers are all there.
        Platform::ShowOutOfMemory();
    }
    const auto sameFiles = [&] {
        if (files.size() != others.files.size()) return false;
        for (std::size_t k = 0; k < files.size(); ++k)
            if (files[k].path != others.files[k].path || !(files[k].stamp == others.files[k].stamp))
                return false;
        return true;
    };
    const bool changed =
        !sameFiles() || renumberedFiles.size() != others.renumberedFiles.size() ||
        !std::equal(renumberedFiles.begin(), renumberedFiles.end(), others.renumberedFiles.begin(),
                    [](const TRenumberedFile& a, const TRenumberedFile& b) {
                        return a.path == b.path && a.stamp == b.stamp;
                    });
    others.folder = folder;
    others.folderStamp = folderStamp;
    others.files.swap(files);
    others.renumberedFiles.swap(renumberedFiles);
    others.renumbers.swap(renumbers);
    if (changed) {
        ++others.generation;
        others.viewBuilt = false;
    }
}

const TAnswers& View() {
    if (others.files.empty() && others.renumbers.empty()) return history.answers;
    if (!others.viewBuilt) {
        std::vector<std::pair<std::string, const TAnswers*>> files;
        files.reserve(others.files.size() + 1);
        for (const TOther& other : others.files) files.emplace_back(other.tag, &other.answers);
        files.emplace_back(history.tag, &history.answers);
        std::sort(files.begin(), files.end());
        TAnswers().swap(others.view);
        others.view = Union(files, others.renumbers);
        others.viewBuilt = true;
    }
    return others.view;
}

// The history of the vocabulary voc.ini names now; the one followed until now keeps every
// answer it was given.
void Follow() {
    const std::string vocabulary = Platform::NativeName(VocEngine::VocSettings.VocFileName());
    const TOwnFile& own = OwnFileOf(vocabulary);
    if (history.loaded && KeyOf(own.path) == history.key) return;
    if (history.loaded && history.unsaved) Save();
    const TOwnFile chosen = own;
    Load(chosen.path, chosen.vocabulary, chosen.tag);
}

}  // namespace

TProblem ParseHistory(std::string_view bytes, TAnswers& answers) {
    if (bytes.size() < HeaderSize) {
        const std::size_t shown = std::min(bytes.size(), Magic.size());
        return bytes.substr(0, shown) == Magic.substr(0, shown) ? TProblem::CutShort
                                                                : TProblem::Foreign;
    }
    if (bytes.substr(0, Magic.size()) != Magic) return TProblem::Foreign;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (data[Magic.size()] != Version) return TProblem::OtherVersion;
    const std::size_t body = bytes.size() - HeaderSize;
    const std::size_t records = body / RecordSize;
    // Records past the count, and a part of one, are an append that a crash cut off before
    // it counted them: the whole ones are answers given.
    if (ReadU32(data + Magic.size() + 1) > records)
        return body % RecordSize != 0 ? TProblem::CutShort : TProblem::CountWrong;
    TAnswers read;
    read.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        TAnswer answer;
        if (!ReadRecord(data + HeaderSize + i * RecordSize, answer)) return TProblem::BadRecord;
        read.push_back(answer);
    }
    answers.swap(read);
    return TProblem::None;
}

std::string HistoryBytes(const TAnswers& answers) {
    std::string bytes = Header(answers.size());
    bytes.reserve(HeaderSize + answers.size() * RecordSize);
    for (const TAnswer& answer : answers) PutRecord(bytes, answer);
    return bytes;
}

std::string FileNameOf(const std::string& vocabularyFile) {
    return vocabularyFile.empty() ? std::string() : vocabularyFile + ".history";
}

std::string FileName() {
    return OwnFileOf(Platform::NativeName(VocEngine::VocSettings.VocFileName())).path;
}

std::string DeviceFileNameOf(const std::string& vocabularyFile, const std::string& device) {
    return vocabularyFile.empty() ? std::string() : vocabularyFile + ".history." + device;
}

std::string RenumberedFileNameOf(const std::string& vocabularyFile, const std::string& device) {
    return vocabularyFile.empty() ? std::string() : vocabularyFile + ".renumbered." + device;
}

const TAnswers& Answers() {
    Follow();
    try {
        RefreshOthers();
        return View();
    } catch (const std::bad_alloc&) {
        others.viewBuilt = false;
        TAnswers().swap(others.view);
        Platform::ShowOutOfMemory();
        return history.answers;
    }
}

TState State() {
    Follow();
    return history.state;
}

void RecordAnswer(std::int32_t wordId, bool exact, std::uint8_t match, TMode mode,
                  std::uint8_t grade) {
    try {
        Follow();
        if (history.path.empty()) return;
        history.answers.push_back(
            {Platform::Today(), wordId, exact ? std::uint8_t{100} : match, exact, mode, grade});
        // Today's answer comes after every other day's in the union too.
        if (others.viewBuilt) others.view.push_back(history.answers.back());
    } catch (const std::bad_alloc&) {
        Platform::ShowOutOfMemory();
        return;
    }
    Save();
}

bool TakeBackLastAnswer(const TAnswer& answer) {
    Follow();
    // Another writer's answers come in first: the last record must be known to be this one.
    if (history.state == TState::Read && history.stamp &&
        Platform::StampOf(history.path) != history.stamp)
        Save();
    if (history.answers.empty() || !(history.answers.back() == answer)) return false;
    history.answers.pop_back();
    others.viewBuilt = false;
    // A record in the file already is taken out by writing the file whole.
    history.inFile = std::min(history.inFile, history.answers.size());
    Save();
    return true;
}

bool SaveHistory() {
    Follow();
    return Save();
}

void ReplaceAnswers(TAnswers answers) {
    history.path = FileName();
    history.key = KeyOf(history.path);
    history.loaded = true;
    history.unsaved = false;
    history.state = TState::Read;
    history.answers.swap(answers);
    history.inFile = 0;
    history.stamp.reset();
    others.viewBuilt = false;
}

void StartNewHistory() {
    Follow();
    // Only a history that is there needs replacing; its old version goes to backups/. The new
    // one is written whole, not appended to the old.
    history.answers.clear();
    others.viewBuilt = false;
    history.inFile = 0;
    history.stamp.reset();
    if (history.state != TState::NoFile) Save();
}

bool HoldsUnsavedAnswers() {
    return history.loaded && history.unsaved && history.key == KeyOf(FileName());
}

void ReadAgain() {
    history.loaded = false;
    history.unsaved = false;
    ForgetOthers();
}

void ClearAnswerHistory() {
    history.path.clear();
    history.key.clear();
    history.loaded = false;
    history.unsaved = false;
    history.state = TState::NoFile;
    history.answers.clear();
    history.answers.shrink_to_fit();
    history.inFile = 0;
    history.stamp.reset();
    history.keptOn = -1;
    history.toldNotSaved.clear();
    history.vocabulary.clear();
    history.tag.clear();
    ForgetOthers();
    ownFile = {};
}

bool NoteRenumbered(const TRenumbering& ours, const TRenumbering& theirs) {
    if (ours.empty() && theirs.empty()) return true;
    Follow();
    if (history.path.empty()) return true;
    const std::string device = Platform::DeviceId();
    const std::string file = RenumberedFileNameOf(history.vocabulary, device);
    try {
        RefreshOthers();
        TRenumbers lines;
        for (const auto& [from, to] : ours)
            lines.push_back(
                {history.tag, from, to, static_cast<std::uint32_t>(history.answers.size())});
        for (const TOther& other : others.files)
            for (const auto& [from, to] : theirs)
                lines.push_back(
                    {other.tag, from, to, static_cast<std::uint32_t>(other.answers.size())});
        if (lines.empty()) return true;
        // Taken at once, whether or not the file can be saved: this run counts right.
        others.renumbers.insert(others.renumbers.end(), lines.begin(), lines.end());
        others.viewBuilt = false;
        ++others.generation;
        lines.insert(lines.begin(), others.unsaved.begin(), others.unsaved.end());
        others.unsaved = lines;
        const auto tell = [](const std::string& why) {
            Platform::ShowMessage("The new numbers of merged words could not be kept: " + why +
                                  ". Their answers count for them in this run only.");
            return false;
        };
        if (device.empty()) return tell("this device has no id of its own");
        // A link here is moved aside first: the file is read and written only as itself.
        const bool settled = Platform::SettleOwnFile(file, BaseOf(file));
        TRenumbers kept;
        const std::optional<std::string> bytes = Platform::ReadSmallFile(file, LargestRenumbered);
        if (bytes) kept = ParseRenumbers(*bytes);
        kept.insert(kept.end(), lines.begin(), lines.end());
        const std::string keptBytes = RenumbersBytes(kept);
        // Past the bound every reader would leave the whole file out, the numbers kept before too.
        if (static_cast<std::int64_t>(keptBytes.size()) > LargestRenumbered)
            return tell("\"" + file + "\" would grow past 4 MiB");
        std::string error;
        // One that is there but cannot be read is not replaced by the new lines alone.
        if (!settled || (!bytes && Platform::LinkStampOf(file)) ||
            !Platform::ReplaceFile(file, keptBytes, &error))
            return tell(error.empty() ? "Cannot write file \"" + file + "\"" : error);
        others.unsaved.clear();
        return true;
    } catch (const std::bad_alloc&) {
        Platform::ShowOutOfMemory();
        return false;
    }
}

bool MergeHistoryCopy(const std::string& file, const std::string& copy) {
    Follow();
    if (history.path.empty() || history.state == TState::Unreadable ||
        Platform::SavedFileOf(file) != Platform::SavedFileOf(history.path) ||
        !Platform::PlainFileOrNothing(copy))
        return false;
    try {
        const std::optional<std::string> bytes = Platform::ReadSmallFile(copy, LargestFile);
        TAnswers theirs;
        if (!bytes || (!bytes->empty() && ParseHistory(*bytes, theirs) != TProblem::None))
            return false;
        std::map<TRecordKey, std::size_t> present;
        for (const TAnswer& answer : history.answers) ++present[RecordKey(answer)];
        TAnswers missing;
        for (const TAnswer& answer : theirs) {
            std::size_t& left = present[RecordKey(answer)];
            if (left > 0)
                --left;
            else
                missing.push_back(answer);
        }
        if (missing.empty()) return true;
        history.answers.insert(history.answers.end(), missing.begin(), missing.end());
        others.viewBuilt = false;
    } catch (const std::bad_alloc&) {
        Platform::ShowOutOfMemory();
        return false;
    }
    return Save();
}

namespace {
// Asked by the schedule, which follows the vocabulary by itself: a history not read yet is not
// read for it (its answers may have been put in place by ReplaceAnswers).
bool Following() {
    return history.loaded &&
           history.key ==
               KeyOf(OwnFileOf(Platform::NativeName(VocEngine::VocSettings.VocFileName())).path);
}
}  // namespace

std::size_t OtherFiles() {
    if (Following()) RefreshOthers();
    return others.files.size();
}

std::uint64_t OthersGeneration() {
    if (Following()) RefreshOthers();
    return others.generation;
}

TAnswers Union(const std::vector<std::pair<std::string, const TAnswers*>>& files,
               const TRenumbers& renumbers) {
    std::size_t total = 0;
    for (const auto& file : files) total += file.second->size();
    TAnswers out;
    out.reserve(total);
    std::vector<std::size_t> at(files.size(), 0);
    // Each file's lines by the id they take an answer from, in the order they were made.
    std::vector<std::unordered_map<std::int32_t, std::vector<std::size_t>>> lines(files.size());
    for (std::size_t l = 0; l < renumbers.size(); ++l)
        for (std::size_t k = 0; k < files.size(); ++k)
            if (files[k].first == renumbers[l].File) lines[k][renumbers[l].From].push_back(l);
    for (;;) {
        // The earliest day next; on equal days the file first by name.
        std::size_t best = files.size();
        for (std::size_t k = 0; k < files.size(); ++k)
            if (at[k] < files[k].second->size() &&
                (best == files.size() ||
                 (*files[k].second)[at[k]].Day < (*files[best].second)[at[best]].Day))
                best = k;
        if (best == files.size()) break;
        TAnswer answer = (*files[best].second)[at[best]];
        // A later line may take the new id on again.
        for (std::size_t next = 0;;) {
            const auto found = lines[best].find(answer.WordId);
            if (found == lines[best].end()) break;
            const auto line = std::find_if(
                found->second.begin(), found->second.end(),
                [&](std::size_t l) { return l >= next && at[best] < renumbers[l].Before; });
            if (line == found->second.end()) break;
            answer.WordId = renumbers[*line].To;
            next = *line + 1;
        }
        out.push_back(answer);
        ++at[best];
    }
    return out;
}

TRenumbers ParseRenumbers(std::string_view bytes) {
    TRenumbers lines;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        TRenumber renumber;
        renumber.File = std::string(line.substr(0, space));
        if (renumber.File != SingleTag && !IsDeviceId(renumber.File)) continue;
        line.remove_prefix(space + 1);
        const char* p = line.data();
        const char* last = line.data() + line.size();
        bool good = true;
        for (auto* field : {&renumber.From, &renumber.To}) {
            const auto [next, error] = std::from_chars(p, last, *field);
            good = good && error == std::errc() && *field >= 0 && next < last && *next == ' ';
            p = good ? next + 1 : last;
        }
        if (!good) continue;
        const auto [next, error] = std::from_chars(p, last, renumber.Before);
        if (error != std::errc() || next != last) continue;
        lines.push_back(std::move(renumber));
    }
    return lines;
}

std::string RenumbersBytes(const TRenumbers& renumbers) {
    std::string bytes;
    for (const TRenumber& line : renumbers)
        bytes += line.File + " " + std::to_string(line.From) + " " + std::to_string(line.To) + " " +
                 std::to_string(line.Before) + "\n";
    return bytes;
}

}  // namespace AnswerHistory
