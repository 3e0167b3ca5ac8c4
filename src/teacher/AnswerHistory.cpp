#include "teacher/AnswerHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include "engine/VocEngine.h"
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"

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

// ---- The history in use ----

struct THistory {
    std::string path;      // the file the answers belong to
    std::string key;       // its absolute name, which tells another vocabulary's history
    bool loaded = false;   // `answers` holds the file of `key`
    bool unsaved = false;  // answers that a failed save left in memory only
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

// The name shown for the history file in a box.
std::string Shown() { return VocEngine::VocSettings.VocFileName() + ".history"; }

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
    const auto key = [](const TAnswer& a) {
        return std::tuple(a.Day, a.WordId, a.Match, a.Exact, a.Mode, a.Grade);
    };
    std::map<std::tuple<std::int32_t, std::int32_t, std::uint8_t, bool, TMode, std::uint8_t>,
             std::size_t>
        present;
    for (const TAnswer& answer : theirs) ++present[key(answer)];
    // The file as it is now; what of ours it lacks is appended with the new answers.
    const std::size_t inFile = theirs.size();
    for (std::size_t i = 0; i < history.inFile; ++i) {
        std::size_t& left = present[key(history.answers[i])];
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

void Load(const std::string& path) {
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

// The history of the vocabulary voc.ini names now; the one followed until now keeps every
// answer it was given.
void Follow() {
    const std::string path = FileName();
    if (history.loaded && KeyOf(path) == history.key) return;
    if (history.loaded && history.unsaved) Save();
    Load(path);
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
    return FileNameOf(Platform::NativeName(VocEngine::VocSettings.VocFileName()));
}

const TAnswers& Answers() {
    Follow();
    return history.answers;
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
}

void StartNewHistory() {
    Follow();
    // Only a history that is there needs replacing; its old version goes to backups/. The new
    // one is written whole, not appended to the old.
    history.answers.clear();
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
}

}  // namespace AnswerHistory
