#include "teacher/Schedule.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "teacher/SideFiles.h"

namespace Schedule {

namespace {

using VocEngine::Vocabulary;

constexpr std::string_view Magic = "TolvaneSchedule";
constexpr char Version = 1;
constexpr std::size_t PieceSize = std::size_t{1} << 20;

TEntries entries;
// The absolute name of the file `entries` came from (empty before the first Follow), and the
// version of it read or written last: a file put back from a backup is read again.
std::string followed;
std::optional<Platform::FileStamp> followedStamp;
// Its name as shown.
std::string followedShown;
// Entries that a failed save left in memory only; the next save writes them.
bool unsaved = false;

std::string Absolute(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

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

TEntries::iterator Find(std::int32_t id) {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const TEntry& e, std::int32_t wanted) { return e.Id < wanted; });
}

// The file read in pieces, so that a large schedule is never held twice.
std::optional<TEntries> ReadFile(const std::string& name) {
    const std::optional<std::int64_t> size = Platform::RegularFileSize(name);
    if (!size || *size > SideFiles::LargestFile || *size < static_cast<std::int64_t>(HeaderSize) ||
        (*size - static_cast<std::int64_t>(HeaderSize)) % RecordSize != 0)
        return std::nullopt;
    std::string head;
    TEntries read;
    read.reserve(static_cast<std::size_t>(*size) / RecordSize);
    std::string carry;
    bool good = true;
    const auto take = [&](std::string_view piece) {
        if (head.size() < HeaderSize) {
            const std::size_t n = std::min(HeaderSize - head.size(), piece.size());
            head.append(piece.substr(0, n));
            piece.remove_prefix(n);
            if (head.size() == HeaderSize && !Parse(head)) good = false;
        }
        carry.append(piece);
        const std::size_t whole = carry.size() / RecordSize * RecordSize;
        if (whole > 0) {
            const std::optional<TEntries> some =
                Parse(std::string(Magic) + Version + carry.substr(0, whole));
            if (!some || (!read.empty() && !some->empty() && some->front().Id <= read.back().Id))
                good = false;
            else
                read.insert(read.end(), some->begin(), some->end());
            carry.erase(0, whole);
        }
        return good;
    };
    if (!Platform::ReadFileInPieces(name, PieceSize, take) || !good || !carry.empty() ||
        head.size() != HeaderSize)
        return std::nullopt;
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
        std::string piece(Magic);
        piece += Version;
        for (const TEntry& entry : entries) {
            PutLE(piece, static_cast<std::uint32_t>(entry.Id), 4);
            PutLE(piece, static_cast<std::uint32_t>(entry.Due), 4);
            PutLE(piece, entry.Step, 1);
            PutLE(piece, entry.Check, 4);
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

bool Save() { return SaveAs(FileName(), ShownName()); }

}  // namespace

std::int32_t IntervalOf(std::uint8_t step) {
    // Answered on its day each time, a word comes back 1, 3, 7, 15 and 30 days after its first
    // exact answer, then at twice the distance each time.
    static constexpr std::int32_t first[] = {1, 1, 2, 4, 8, 15, 30};
    if (step < std::size(first)) return first[step];
    const int doublings = std::min<int>(step, LastStep) - 6;
    return 30 << doublings;
}

std::uint32_t CheckOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::optional<TEntries> Parse(std::string_view bytes) {
    if (bytes.size() < HeaderSize || bytes.substr(0, Magic.size()) != Magic ||
        bytes[Magic.size()] != Version || (bytes.size() - HeaderSize) % RecordSize != 0)
        return std::nullopt;
    TEntries parsed;
    parsed.reserve((bytes.size() - HeaderSize) / RecordSize);
    for (std::size_t at = HeaderSize; at < bytes.size(); at += RecordSize) {
        const char* p = bytes.data() + at;
        TEntry entry;
        entry.Id = static_cast<std::int32_t>(GetLE(p, 4));
        entry.Due = static_cast<std::int32_t>(GetLE(p + 4, 4));
        entry.Step = static_cast<std::uint8_t>(p[8]);
        entry.Check = GetLE(p + 9, 4);
        if (entry.Step > LastStep || !ValidDay(entry.Due)) return std::nullopt;
        if (!parsed.empty() && entry.Id <= parsed.back().Id) return std::nullopt;
        parsed.push_back(entry);
    }
    return parsed;
}

std::string Bytes(const TEntries& list) {
    std::string out(Magic);
    out += Version;
    out.reserve(HeaderSize + list.size() * RecordSize);
    for (const TEntry& entry : list) {
        PutLE(out, static_cast<std::uint32_t>(entry.Id), 4);
        PutLE(out, static_cast<std::uint32_t>(entry.Due), 4);
        PutLE(out, entry.Step, 1);
        PutLE(out, entry.Check, 4);
    }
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
    if (absolute == followed && stamp == followedStamp) return;
    // Entries that a failed save left in memory go to their own file before another is read.
    if (unsaved && !followed.empty() && absolute != followed) SaveAs(followed, followedShown);
    TEntries fresh;
    bool usable = true;
    // Running out of memory here is no fault of the file: it abandons the learner's action.
    if (stamp) {
        std::optional<TEntries> read = ReadFile(name);
        usable = read.has_value();
        if (read) fresh.swap(*read);
    }
    entries.swap(fresh);
    unsaved = false;
    followed = absolute;
    followedShown = ShownName();
    followedStamp = stamp;
    if (usable) return;
    SideFiles::SetAside(name, ShownName(), "the schedule of the words");
    followedStamp = Platform::StampOf(name);  // keeping it aside linked it anew
}

const TEntry* EntryOf(const VocEngine::TVocWord& word) {
    const auto found = Find(word.Id);
    if (found == entries.end() || found->Id != word.Id || found->Check != CheckOf(word.Word))
        return nullptr;
    return &*found;
}

TPlan PlanFor(std::int32_t today) {
    TPlan plan;
    for (const TEntry& entry : entries) {
        const std::int32_t index = VocEngine::IndexOfId(entry.Id);
        if (index < 0) continue;
        const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        if (entry.Check != CheckOf(word.Word)) continue;
        if (entry.Due > today)
            plan.Resting.push_back(index);
        else if (word.Score != VocEngine::HiddenScore)
            plan.Due.push_back(index);
    }
    std::sort(plan.Due.begin(), plan.Due.end());
    std::sort(plan.Resting.begin(), plan.Resting.end());
    return plan;
}

std::size_t DueCount(std::int32_t today) { return PlanFor(today).Due.size(); }

void RecordAnswer(std::int32_t index, bool exact, std::int32_t today) {
    if (index < 0 || index >= VocEngine::WordCount) return;
    const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    Follow();
    TEntry entry;
    entry.Id = word.Id;
    entry.Check = CheckOf(word.Word);
    auto found = Find(word.Id);
    const bool held = found != entries.end() && found->Id == word.Id;
    const bool known = held && found->Check == entry.Check;
    if (exact && known && found->Due > today) return;  // asked early: its day stands
    if (exact) {
        entry.Step = known ? static_cast<std::uint8_t>(std::min<int>(found->Step + 1, LastStep))
                           : std::uint8_t{1};
        entry.Due = today + IntervalOf(entry.Step);
    } else {
        entry.Step = 0;
        entry.Due = today + 1;
    }
    if (!ValidDay(entry.Due)) return;
    // Put in place so that running out of memory, here or in the save, leaves the schedule
    // as it was.
    const std::optional<TEntry> previous = held ? std::optional<TEntry>(*found) : std::nullopt;
    if (held)
        *found = entry;
    else
        found = entries.insert(found, entry);
    if (followed.empty()) return;
    try {
        Save();
    } catch (const std::bad_alloc&) {
        if (previous)
            *found = *previous;
        else
            entries.erase(found);
        throw;
    }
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
    if (!followed.empty()) Save();
}

bool HoldsUnsavedEntries() {
    return unsaved && !followed.empty() && followed == Absolute(FileName());
}

const TEntries& Entries() { return entries; }

bool ReplaceEntries(TEntries list) {
    entries.swap(list);
    followed = Absolute(FileName());
    return Save();
}

void ForgetSchedule() {
    TEntries().swap(entries);
    followed.clear();
    followedStamp.reset();
    unsaved = false;
}

}  // namespace Schedule
