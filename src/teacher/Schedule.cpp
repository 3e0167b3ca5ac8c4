#include "teacher/Schedule.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <new>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "teacher/LearningOptions.h"
#include "teacher/MemoryFit.h"
#include "teacher/SideFiles.h"

namespace Schedule {

namespace {

using VocEngine::Vocabulary;

constexpr std::string_view Magic = "TolvaneSchedule";
constexpr char Version = 2;
constexpr char LadderVersion = 1;
constexpr std::size_t MagicSize = 16;
constexpr std::size_t PieceSize = std::size_t{1} << 20;

TEntries entries;
TModel model;
// A fit under way, for the file it was started for.
bool fitting = false;
// Answers taken in since the last save of a big schedule, which waits for SaveInterval.
bool pending = false;
constexpr std::size_t SavedAtEachAnswer = 4096;
constexpr std::chrono::seconds SaveInterval{60};
std::chrono::steady_clock::time_point lastSave;
std::function<void()> fitTaken;
// The absolute name of the file `entries` came from (empty before the first Follow), and the
// version of it read or written last: a file put back from a backup is read again.
std::string followed;
std::optional<Platform::FileStamp> followedStamp;
// Its name as shown.
std::string followedShown;
// The other devices' answers taken in (AnswerHistory::OthersGeneration).
std::uint64_t caughtUp = 0;
// Entries that a failed save left in memory only; the next save writes them.
bool unsaved = false;

std::string Absolute(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

// Starts from the highest byte: 01 02 00 00 gives 0x0201, or 513. The cast to an unsigned byte
// keeps a char above 0x7F from being sign-extended over the higher bytes.
std::uint32_t GetLE(const char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(p[i]);
    return value;
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool ValidDay(std::int32_t day) {
    static const std::int32_t first = Platform::DayNumber(1, 1, 1);
    static const std::int32_t last = Platform::DayNumber(9999, 12, 31);
    return day >= first && day <= last;
}

void PutDouble(std::string& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    PutLE(out, static_cast<std::uint32_t>(bits), 4);
    PutLE(out, static_cast<std::uint32_t>(bits >> 32), 4);
}

double GetDouble(const char* p) {
    const std::uint64_t bits = GetLE(p, 4) | (std::uint64_t{GetLE(p + 4, 4)} << 32);
    return std::bit_cast<double>(bits);
}

void PutRecord(std::string& out, const TEntry& entry) {
    PutLE(out, static_cast<std::uint32_t>(entry.Id), 4);
    PutLE(out, static_cast<std::uint32_t>(entry.Last), 4);
    PutLE(out, std::bit_cast<std::uint32_t>(entry.Stability), 4);
    PutLE(out, std::bit_cast<std::uint32_t>(entry.Difficulty), 4);
    PutLE(out, entry.Check, 4);
}

std::string HeaderBytes(const TModel& m) {
    std::string out(Magic);
    out += Version;
    out += static_cast<char>(m.Fitted ? 1 : 0);
    PutLE(out, m.FittedOn, 4);
    for (const double w : m.Parameters) PutDouble(out, w);
    return out;
}

std::optional<TModel> ParseModel(std::string_view header) {
    TModel m;
    const char flag = header[MagicSize];
    if (flag != 0 && flag != 1) return std::nullopt;
    m.Fitted = flag == 1;
    m.FittedOn = GetLE(header.data() + MagicSize + 1, 4);
    for (int i = 0; i < Memory::ParameterCount; ++i)
        m.Parameters[i] = GetDouble(header.data() + MagicSize + 5 + 8 * i);
    if (!Memory::Usable(m.Parameters)) return std::nullopt;
    return m;
}

// A state the model could have reached: anything else is no schedule of ours.
bool ValidEntry(const TEntry& entry) {
    return ValidDay(entry.Last) && std::isfinite(entry.Stability) &&
           entry.Stability >= static_cast<float>(Memory::MinStability) &&
           entry.Stability <= static_cast<float>(Memory::MaxStability) &&
           std::isfinite(entry.Difficulty) &&
           entry.Difficulty >= static_cast<float>(Memory::MinDifficulty) &&
           entry.Difficulty <= static_cast<float>(Memory::MaxDifficulty);
}

// Records of one version, whole ones only, appended to `out` (ids ascending across calls).
bool ParseRecords(char version, std::string_view bytes, TEntries& out,
                  std::vector<std::uint8_t>* steps) {
    const std::size_t size = version == Version ? RecordSize : LadderRecordSize;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
        const char* p = bytes.data() + at;
        TEntry entry;
        entry.Id = static_cast<std::int32_t>(GetLE(p, 4));
        if (version == Version) {
            entry.Last = static_cast<std::int32_t>(GetLE(p + 4, 4));
            entry.Stability = std::bit_cast<float>(GetLE(p + 8, 4));
            entry.Difficulty = std::bit_cast<float>(GetLE(p + 12, 4));
            entry.Check = GetLE(p + 16, 4);
            if (!ValidEntry(entry)) return false;
        } else {
            const auto due = static_cast<std::int32_t>(GetLE(p + 4, 4));
            const auto step = static_cast<std::uint8_t>(p[8]);
            if (step > LastStep || !ValidDay(due)) return false;
            entry.Last = due;  // turned into the model's state once the whole file is read
            entry.Check = GetLE(p + 9, 4);
            steps->push_back(step);
        }
        if (!out.empty() && entry.Id <= out.back().Id) return false;
        out.push_back(entry);
    }
    return true;
}

// The states that the answers of `history` give the entries of `list` under `w`, replayed in
// order; an entry whose word has no answer there is left to `unanswered(entry, index)`.
template <class F>
void Replay(TEntries& list, const AnswerHistory::TAnswers& history, const Memory::TParameters& w,
            F unanswered) {
    std::unordered_map<std::int32_t, std::size_t> place;
    for (std::size_t i = 0; i < list.size(); ++i) place.emplace(list[i].Id, i);
    struct TReplay {
        Memory::TState state;
        std::int32_t last = 0;
        bool started = false;
    };
    std::vector<TReplay> replay(list.size());
    for (const AnswerHistory::TAnswer& answer : history) {
        const auto found = place.find(answer.WordId);
        if (found == place.end()) continue;
        TReplay& r = replay[found->second];
        const Memory::TGrade grade = Memory::GradeOf(answer.Exact, answer.Grade);
        // A clock set back counts as the same day.
        const std::int32_t day = r.started ? std::max(answer.Day, r.last) : answer.Day;
        r.state =
            r.started ? Memory::Next(w, r.state, day - r.last, grade) : Memory::Start(w, grade);
        r.last = day;
        r.started = true;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        TEntry& entry = list[i];
        if (!replay[i].started || !ValidDay(replay[i].last)) {
            unanswered(entry, i);
            continue;
        }
        entry.Last = replay[i].last;
        entry.Stability = static_cast<float>(replay[i].state.Stability);
        entry.Difficulty = static_cast<float>(replay[i].state.Difficulty);
    }
}

// Version 1's records (their due day in Last, their step in `steps`) to the model's state.
void FromLadderRecords(TEntries& list, const std::vector<std::uint8_t>& steps,
                       const AnswerHistory::TAnswers& history) {
    Replay(list, history, Memory::DefaultParameters, [&steps](TEntry& entry, std::size_t i) {
        entry = FromLadder(entry.Id, entry.Last, steps[i], entry.Check);
    });
}

// Gives the place where `id` is or would be inserted, which may be the end or another word's
// entry, so callers compare the Id before using it. Relies on the list being sorted.
TEntries::iterator Find(std::int32_t id) {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const TEntry& e, std::int32_t wanted) { return e.Id < wanted; });
}

// The file read in chunks, so that a large schedule is never held twice.
std::optional<TSchedule> ReadFile(const std::string& name, bool& ladder) {
    const std::optional<std::int64_t> size = Platform::RegularFileSize(name);
    if (!size || *size > SideFiles::LargestFile || *size < static_cast<std::int64_t>(MagicSize))
        return std::nullopt;
    TSchedule read;
    std::vector<std::uint8_t> steps;
    std::string head;
    std::string carry;
    char version = 0;
    std::size_t headerSize = MagicSize;
    bool good = true;
    const auto take = [&](std::string_view piece) {
        if (head.size() < headerSize) {
            std::size_t n = std::min(headerSize - head.size(), piece.size());
            head.append(piece.substr(0, n));
            piece.remove_prefix(n);
            if (head.size() == MagicSize) {
                version = head[Magic.size()];
                if (head.substr(0, Magic.size()) != Magic ||
                    (version != Version && version != LadderVersion))
                    return good = false;
                if (version == Version) headerSize = HeaderSize;
                const std::size_t records = static_cast<std::size_t>(*size) - headerSize;
                const std::size_t recordSize = version == Version ? RecordSize : LadderRecordSize;
                if (static_cast<std::size_t>(*size) < headerSize || records % recordSize != 0)
                    return good = false;
                read.Entries.reserve(records / recordSize);
                n = std::min(headerSize - head.size(), piece.size());
                head.append(piece.substr(0, n));
                piece.remove_prefix(n);
            }
            if (head.size() == HeaderSize && version == Version) {
                const std::optional<TModel> m = ParseModel(head);
                if (!m) return good = false;
                read.Model = *m;
            }
        }
        carry.append(piece);
        const std::size_t recordSize = version == Version ? RecordSize : LadderRecordSize;
        const std::size_t whole = carry.size() / recordSize * recordSize;
        if (whole > 0) {
            if (!ParseRecords(version, std::string_view(carry).substr(0, whole), read.Entries,
                              &steps))
                return good = false;
            carry.erase(0, whole);
        }
        return good;
    };
    if (!Platform::ReadFileInPieces(name, PieceSize, take) || !good || !carry.empty() ||
        head.size() != headerSize)
        return std::nullopt;
    ladder = version == LadderVersion;
    if (ladder) FromLadderRecords(read.Entries, steps, AnswerHistory::Answers());
    return read;
}

// Writes the entries as the file `name`, which a failure names as `shown`.
bool SaveAs(const std::string& name, const std::string& shown) {
    if (!Platform::SettleOwnFile(name, shown)) {
        unsaved = true;
        return false;
    }
    std::string error;
    const auto produce = [](const Platform::WritePieceFn& write) {
        std::string piece = HeaderBytes(model);
        for (const TEntry& entry : entries) {
            PutRecord(piece, entry);
            if (piece.size() >= PieceSize) {
                if (!write(piece)) return false;
                piece.clear();
            }
        }
        return piece.empty() || write(piece);
    };
    unsaved = !Platform::ReplaceFileWith(name, produce, &error);
    if (!unsaved) {
        followedStamp = Platform::StampOf(name);
        return true;
    }
    SideFiles::TellNotSaved(shown, error);
    return false;
}

bool Save() {
    pending = false;
    lastSave = std::chrono::steady_clock::now();
    return SaveAs(FileName(), ShownName());
}

// After an answer. A schedule is written whole: a small one at every answer, a big one once a
// minute at most, and what waits when the window closes or the program ends (SaveIfPending).
// What a crash keeps from a big file, the answer history restores at the next read (CatchUp).
void SaveSoon() {
    if (entries.size() < SavedAtEachAnswer ||
        std::chrono::steady_clock::now() - lastSave >= SaveInterval)
        Save();
    else
        pending = true;
}

// The answers of the history that a big file read has not taken in (a run that ended before
// its last save): those of a day after a word's last answer, and every answer of a word of the
// table the file has no state of, replayed in order.
void CatchUp(const AnswerHistory::TAnswers& history) {
    std::unordered_map<std::int32_t, std::int32_t> last;
    for (const TEntry& entry : entries) last.emplace(entry.Id, entry.Last);
    for (const AnswerHistory::TAnswer& answer : history) {
        const auto known = last.find(answer.WordId);
        if ((known != last.end() && answer.Day <= known->second) || !ValidDay(answer.Day)) continue;
        const std::int32_t index = VocEngine::IndexOfId(answer.WordId);
        if (index < 0) continue;
        const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        const auto found = Find(answer.WordId);
        const bool there = found != entries.end() && found->Id == answer.WordId;
        const bool held = there && found->Check == CheckOf(word.Word);
        const Memory::TGrade grade = Memory::GradeOf(answer.Exact, answer.Grade);
        const Memory::TState state =
            held ? Memory::Next(model.Parameters, {found->Stability, found->Difficulty},
                                answer.Day - found->Last, grade)
                 : Memory::Start(model.Parameters, grade);
        const TEntry entry{answer.WordId, answer.Day, static_cast<float>(state.Stability),
                           static_cast<float>(state.Difficulty), CheckOf(word.Word)};
        if (!ValidEntry(entry)) continue;
        if (there)
            *found = entry;
        else
            entries.insert(found, entry);
        last[answer.WordId] = answer.Day;
        pending = true;
    }
}

}  // namespace

std::int32_t IntervalOf(std::uint8_t step) {
    // Answered on its day each time, a word comes back 1, 3, 7, 15 and 30 days after its first
    // exact answer, then at twice the distance each time.
    static constexpr std::int32_t first[] = {1, 1, 2, 4, 8, 15, 30};
    if (step < std::size(first)) return first[step];
    // Step 7 gives 30 << 1 = 60 days and step 12 gives 30 << 6 = 1,920. The cap at LastStep also
    // keeps the shift within 32 bits.
    const int doublings = std::min<int>(step, LastStep) - 6;
    return 30 << doublings;
}

TEntry FromLadder(std::int32_t id, std::int32_t due, std::uint8_t step, std::uint32_t check) {
    const std::int32_t interval = IntervalOf(step);
    TEntry entry;
    entry.Id = id;
    entry.Check = check;
    // A due day near the calendar's start cannot have had its answer before it.
    static const std::int32_t first = Platform::DayNumber(1, 1, 1);
    entry.Last = std::max(due - interval, first);
    // At the default target the interval is the stability itself, and the word falls due on
    // the first day past it.
    entry.Stability = static_cast<float>(interval - 0.5);
    const Memory::TGrade grade = step == 0 ? Memory::TGrade::Again : Memory::TGrade::Good;
    entry.Difficulty =
        static_cast<float>(Memory::Start(Memory::DefaultParameters, grade).Difficulty);
    return entry;
}

std::uint32_t CheckOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // Without the cast, bytes above 0x7F would hash differently where char is signed, and
        // stored checks would stop matching.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::optional<TSchedule> Parse(std::string_view bytes, const AnswerHistory::TAnswers& history) {
    if (bytes.size() < MagicSize || bytes.substr(0, Magic.size()) != Magic) return std::nullopt;
    const char version = bytes[Magic.size()];
    TSchedule parsed;
    std::vector<std::uint8_t> steps;
    if (version == Version) {
        if (bytes.size() < HeaderSize || (bytes.size() - HeaderSize) % RecordSize != 0)
            return std::nullopt;
        const std::optional<TModel> m = ParseModel(bytes.substr(0, HeaderSize));
        if (!m) return std::nullopt;
        parsed.Model = *m;
        parsed.Entries.reserve((bytes.size() - HeaderSize) / RecordSize);
        if (!ParseRecords(version, bytes.substr(HeaderSize), parsed.Entries, nullptr))
            return std::nullopt;
        return parsed;
    }
    if (version != LadderVersion || (bytes.size() - MagicSize) % LadderRecordSize != 0)
        return std::nullopt;
    if (!ParseRecords(version, bytes.substr(MagicSize), parsed.Entries, &steps))
        return std::nullopt;
    FromLadderRecords(parsed.Entries, steps, history);
    return parsed;
}

std::string Bytes(const TSchedule& schedule) {
    std::string out = HeaderBytes(schedule.Model);
    out.reserve(HeaderSize + schedule.Entries.size() * RecordSize);
    for (const TEntry& entry : schedule.Entries) PutRecord(out, entry);
    return out;
}

std::string FileName() {
    return Platform::NativeName(VocEngine::VocSettings.VocFileName()) + ".schedule";
}

std::string ShownName() { return VocEngine::VocSettings.VocFileName() + ".schedule"; }

void Follow() {
    // No vocabulary file named (a table made by a test or a tool): no schedule kept.
    const bool named = !VocEngine::VocSettings.VocFileName().empty();
    const std::string name = FileName();
    if (named) Platform::SettleOwnFile(name, ShownName());
    const std::string absolute = named ? Absolute(name) : std::string();
    const std::optional<Platform::FileStamp> stamp =
        named ? Platform::StampOf(name) : std::optional<Platform::FileStamp>();
    if (absolute == followed && stamp == followedStamp) {
        // Answers another device gave meanwhile move their words on, as this device's would.
        if (named && AnswerHistory::OthersGeneration() != caughtUp) {
            caughtUp = AnswerHistory::OthersGeneration();
            CatchUp(AnswerHistory::Answers());
        }
        return;
    }
    // Entries that a failed or a later save left in memory go to their own file before another
    // is read.
    if ((unsaved || pending) && !followed.empty() && absolute != followed) {
        pending = false;
        SaveAs(followed, followedShown);
    }
    TSchedule fresh;
    bool usable = true;
    bool ladder = false;
    // Running out of memory here is no fault of the file: it abandons the learner's action.
    if (stamp) {
        std::optional<TSchedule> read = ReadFile(name, ladder);
        usable = read.has_value();
        if (read) fresh = std::move(*read);
    }
    entries.swap(fresh.Entries);
    model = fresh.Model;
    unsaved = false;
    followed = absolute;
    followedShown = ShownName();
    followedStamp = stamp;
    pending = false;
    // A file read anew takes its first answer at once.
    lastSave = {};
    if (usable) {
        caughtUp = named ? AnswerHistory::OthersGeneration() : 0;
        if (!ladder && (entries.size() >= SavedAtEachAnswer || AnswerHistory::OtherFiles() > 0))
            CatchUp(AnswerHistory::Answers());
        // The ladder's file is read once: from now on it holds the model's state.
        if (ladder) Save();
        return;
    }
    SideFiles::SetAside(name, ShownName(), "the schedule of the words");
    followedStamp = Platform::StampOf(name);  // keeping it aside linked it anew
}

// The pointer leads into the list itself and is good only until the list next changes.
const TEntry* EntryOf(const VocEngine::TVocWord& word) {
    const auto found = Find(word.Id);
    if (found == entries.end() || found->Id != word.Id || found->Check != CheckOf(word.Word))
        return nullptr;
    return &*found;
}

std::int32_t DueDayOf(const TEntry& entry, double target) {
    return Memory::DueDay(model.Parameters, entry.Stability, entry.Last, target);
}

namespace {

double Target() {
    return std::clamp(LearningOptions::Options.RetentionTarget, Memory::LowestTarget,
                      Memory::HighestTarget);
}

// Calls `each(index, entry, dueDay)` for every entry that belongs to a word of the table.
template <class F>
void ForEachWord(F each) {
    const double target = Target();
    for (const TEntry& entry : entries) {
        const std::int32_t index = VocEngine::IndexOfId(entry.Id);
        if (index < 0) continue;
        const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        if (entry.Check != CheckOf(word.Word)) continue;
        each(index, word, entry, DueDayOf(entry, target));
    }
}

}  // namespace

TPlan PlanFor(std::int32_t today) {
    TPlan plan;
    ForEachWord(
        [&](std::int32_t index, const VocEngine::TVocWord& word, const TEntry&, std::int32_t due) {
            if (due > today)
                plan.Resting.push_back(index);
            else if (word.Score != VocEngine::HiddenScore)
                plan.Due.push_back(index);
        });
    std::sort(plan.Due.begin(), plan.Due.end());
    std::sort(plan.Resting.begin(), plan.Resting.end());
    return plan;
}

std::size_t DueCount(std::int32_t today) {
    std::size_t due = 0;
    ForEachWord(
        [&](std::int32_t, const VocEngine::TVocWord& word, const TEntry&, std::int32_t day) {
            due += day <= today && word.Score != VocEngine::HiddenScore;
        });
    return due;
}

std::vector<std::int32_t> DueInOrder(std::int32_t today) {
    std::vector<std::pair<double, std::int32_t>> due;
    ForEachWord([&](std::int32_t index, const VocEngine::TVocWord& word, const TEntry& entry,
                    std::int32_t day) {
        if (day <= today && word.Score != VocEngine::HiddenScore)
            due.emplace_back(Memory::Recall(model.Parameters, today - entry.Last, entry.Stability),
                             index);
    });
    std::sort(due.begin(), due.end());
    std::vector<std::int32_t> order;
    order.reserve(due.size());
    for (const auto& [recall, index] : due) order.push_back(index);
    return order;
}

std::vector<std::int64_t> Forecast(std::int32_t today, int days) {
    std::vector<std::int64_t> counts(static_cast<std::size_t>(std::max(days, 0)), 0);
    ForEachWord(
        [&](std::int32_t, const VocEngine::TVocWord& word, const TEntry&, std::int32_t day) {
            if (word.Score == VocEngine::HiddenScore) return;
            const std::int64_t offset = std::max<std::int64_t>(0, std::int64_t{day} - today);
            if (offset < days) ++counts[static_cast<std::size_t>(offset)];
        });
    return counts;
}

void RecordAnswer(std::int32_t index, Memory::TGrade grade, std::int32_t today) {
    if (index < 0 || index >= VocEngine::WordCount || !ValidDay(today)) return;
    const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    Follow();
    TEntry entry;
    entry.Id = word.Id;
    entry.Check = CheckOf(word.Word);
    auto found = Find(word.Id);
    const bool held = found != entries.end() && found->Id == word.Id;
    const bool known = held && found->Check == entry.Check;
    Memory::TState state;
    if (known) {
        // A clock set back counts as the same day, never as time running backwards.
        const std::int32_t elapsed = std::max(0, today - found->Last);
        state =
            Memory::Next(model.Parameters, {found->Stability, found->Difficulty}, elapsed, grade);
        entry.Last = std::max(today, found->Last);
    } else {
        state = Memory::Start(model.Parameters, grade);
        entry.Last = today;
    }
    entry.Stability = static_cast<float>(state.Stability);
    entry.Difficulty = static_cast<float>(state.Difficulty);
    if (!ValidEntry(entry)) return;
    // Put in place so that running out of memory, here or in the save, leaves the schedule
    // as it was.
    const std::optional<TEntry> previous = held ? std::optional<TEntry>(*found) : std::nullopt;
    if (held)
        *found = entry;
    else
        found = entries.insert(found, entry);
    if (followed.empty()) return;
    try {
        SaveSoon();
    } catch (const std::bad_alloc&) {
        if (previous)
            *found = *previous;
        else
            entries.erase(found);
        throw;
    }
}

const TModel& Model() { return model; }

bool Fitting() { return fitting; }

void OnFitTaken(std::function<void()> taken) { fitTaken = std::move(taken); }

void FitWhenDue() {
    QCoreApplication* app = QCoreApplication::instance();
    if (fitting || followed.empty() || !app) return;
    const AnswerHistory::TAnswers& answers = AnswerHistory::Answers();
    // Counted cheaply first: most answers add nothing to fit yet.
    if (answers.size() < MemoryFit::LeastReviews ||
        static_cast<double>(answers.size()) < model.FittedOn * MemoryFit::RefitGrowth)
        return;
    MemoryFit::TCards cards = MemoryFit::CardsOf(answers);
    const std::size_t scored = MemoryFit::ScoredReviews(cards);
    if (scored < MemoryFit::LeastReviews ||
        (model.FittedOn > 0 &&
         static_cast<double>(scored) < model.FittedOn * MemoryFit::RefitGrowth))
        return;
    fitting = true;
    const std::string forFile = followed;
    QPointer<QCoreApplication> guard(app);
    QThreadPool::globalInstance()->start([cards = std::move(cards), forFile, guard] {
        const MemoryFit::TFit fit = MemoryFit::Fit(cards);
        if (!guard) return;
        QMetaObject::invokeMethod(
            guard.data(),
            [fit, forFile] {
                fitting = false;
                // Another vocabulary meanwhile: the fit belongs to none in use.
                if (forFile != followed) return;
                model.FittedOn = static_cast<std::uint32_t>(fit.Scored);
                if (fit.Better) {
                    model.Parameters = Memory::Clipped(fit.Parameters);
                    model.Fitted = true;
                    // Each word's state as the new parameters read its answers; a word the
                    // history has none of keeps its own.
                    Replay(entries, AnswerHistory::Answers(), model.Parameters,
                           [](TEntry&, std::size_t) {});
                }
                Save();
                if (fit.Better && fitTaken) fitTaken();
            },
            Qt::QueuedConnection);
    });
}

std::optional<TEntry> HeldFor(std::int32_t id) {
    Follow();
    const auto found = Find(id);
    if (found == entries.end() || found->Id != id) return std::nullopt;
    return *found;
}

void PutBack(std::int32_t id, const std::optional<TEntry>& entry) {
    Follow();
    auto found = Find(id);
    const bool held = found != entries.end() && found->Id == id;
    if (entry && held)
        *found = *entry;
    else if (entry)
        entries.insert(found, *entry);
    else if (held)
        entries.erase(found);
    else
        return;
    if (!followed.empty()) SaveSoon();
}

bool SaveIfPending() {
    if (!pending || followed.empty()) return true;
    // The file the entries belong to, whatever voc.ini names now.
    pending = false;
    lastSave = std::chrono::steady_clock::now();
    return SaveAs(followed, followedShown);
}

bool HoldsUnsavedEntries() {
    // Unsaved entries of a vocabulary no longer in use do not count.
    return unsaved && !followed.empty() && followed == Absolute(FileName());
}

const TEntries& Entries() { return entries; }

bool ReplaceEntries(TEntries list, const TModel& replacement) {
    entries.swap(list);
    model = replacement;
    followed = Absolute(FileName());
    return Save();
}

void ForgetSchedule() {
    TEntries().swap(entries);
    model = {};
    followed.clear();
    followedStamp.reset();
    unsaved = false;
    pending = false;
    lastSave = {};
}

}  // namespace Schedule
