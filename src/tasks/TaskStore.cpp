#include "tasks/TaskStore.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "exchange/SyncMerge.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/Records.h"
#include "platform/SyncState.h"

namespace Dovaziva {

TDovaziva Tasks;
std::string ProgramDir;

namespace {

constexpr std::size_t kTextAt = 0;
constexpr std::size_t kDateAt = 44;

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The first of d, m and y in the pattern decides; a pattern with none is month first.
DateOrder OrderOf(const std::string& pattern) {
    for (char c : pattern) {
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'd':
                return DateOrder::DayMonthYear;
            case 'm':
                return DateOrder::MonthDayYear;
            case 'y':
                return DateOrder::YearMonthDay;
            default:
                break;
        }
    }
    return DateOrder::MonthDayYear;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int CurrentYear() {
    int year, month, day;
    Platform::DecodeDayNumber(Platform::Today(), year, month, day);
    return year;
}

// Reads a typed date: numbers and separators, each of them after any spaces.
class DateScanner {
  public:
    explicit DateScanner(const std::string& text) : text_(text) {}

    // Digits are taken only while the value is below 1000, so a fifth digit is left over.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && value < 1000 &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }

    bool Char(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // The locale's own separator, or "/" or "." (those the dialog's "format: dd/(.)mm" names).
    bool Separator(char own) {
        return Char(own) || (own != '/' && Char('/')) || (own != '.' && Char('.'));
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }

  private:
    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

std::string Padded(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

}  // namespace

TTask::TTask(const std::uint8_t* raw) {
    for (std::size_t i = 0; i < Size; ++i) bytes_[i] = raw[i];
}

std::string TTask::TaskText() const { return Records::GetShortString(&bytes_[kTextAt], TextRoom); }

void TTask::SetTaskText(const std::string& text) {
    Records::SetShortString(&bytes_[kTextAt], TextRoom, text);
}

double TTask::TaskDate() const { return Records::GetDoubleLE(&bytes_[kDateAt]); }

void TTask::SetTaskDate(double dayNumber) { Records::SetDoubleLE(&bytes_[kDateAt], dayNumber); }

void SetProgramDir() {
    std::string path = Platform::ExecutablePath();
    while (!path.empty() && path.back() != '/' && path.back() != '\\') path.pop_back();
    ProgramDir = path;
}

std::string TaskFileName() { return ProgramDir + "dovaziva.dat"; }

namespace {
std::uint64_t replacements = 0;
}  // namespace

std::uint64_t TableReplacements() { return replacements; }

void LoadTasks() {
    const std::string path = TaskFileName();
    std::string bytes;
    if (!Platform::ReadWholeFile(path, bytes)) {
        // A file that is there but cannot be read holds the learner's tasks: neither an
        // empty table nor an empty file may take its place.
        if (Platform::FileExists(path)) {
            Platform::ShowMessage(ReadFailedMessage);
            return;
        }
        Platform::ShowMessage(NotFoundMessage);
        SaveTasks();
        return;
    }
    // A cut last record would be lost by the next save: keep the file first.
    if (bytes.size() % TTask::Size != 0) Platform::MarkEndedIncomplete(path);
    Tasks = ParseTasks(bytes);
    ++replacements;
    Platform::KeepSyncBase(path);
}

namespace {
std::vector<std::string> RecordsOf(std::string_view bytes) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + TTask::Size <= bytes.size(); at += TTask::Size)
        records.emplace_back(bytes.substr(at, TTask::Size));
    return records;
}
}  // namespace

bool MergeTaskCopy(const std::string& copy) {
    // Far beyond any learner's tasks: a copy past it is not read into memory.
    constexpr std::int64_t LargestTaskFile = std::int64_t{TTask::Size} << 20;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(copy);
    std::string theirs, base;
    if (!size || *size > LargestTaskFile || *size % TTask::Size != 0 ||
        !Platform::PlainFileOrNothing(copy) || !Platform::ReadWholeFile(copy, theirs))
        return false;
    Platform::ReadSyncBase(TaskFileName(), base);
    std::vector<std::string> ours;
    ours.reserve(Tasks.size());
    for (const TTask& task : Tasks)
        ours.emplace_back(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
    const std::vector<std::string> merged =
        SyncMerge::MergeRecords(RecordsOf(base), ours, RecordsOf(theirs));
    if (merged == ours) return true;
    TDovaziva tasks;
    tasks.reserve(merged.size());
    for (const std::string& record : merged)
        tasks.emplace_back(reinterpret_cast<const std::uint8_t*>(record.data()));
    Tasks.swap(tasks);
    ++replacements;
    SaveTasks();
    return true;
}

TDovaziva ParseTasks(std::string_view bytes) {
    const std::size_t count = bytes.size() / TTask::Size;
    TDovaziva tasks;
    tasks.reserve(count);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) tasks.emplace_back(raw + i * TTask::Size);
    return tasks;
}

std::optional<std::int64_t> CountTasksIn(const std::string& path) {
    std::int64_t bytes = 0;
    const bool read =
        Platform::ReadFileInPieces(path, std::size_t{1} << 20, [&bytes](std::string_view chunk) {
            bytes += static_cast<std::int64_t>(chunk.size());
            return true;
        });
    if (!read) return std::nullopt;
    return bytes / static_cast<std::int64_t>(TTask::Size);
}

void SaveTasks() {
    std::string bytes;
    bytes.reserve(Tasks.size() * TTask::Size);
    for (const TTask& task : Tasks)
        bytes.append(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
    if (!Platform::ReplaceFile(TaskFileName(), bytes)) Platform::ShowMessage(WriteFailedMessage);
}

void DeleteTask(int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= Tasks.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    Tasks.erase(Tasks.begin() + Index);
}

TTask& AppendTask() { return Tasks.emplace_back(); }

std::string FormatTaskDate(double dayNumber) {
    static const double kFirst = Platform::DayNumber(1, 1, 1);
    static const double kLast = Platform::DayNumber(9999, 12, 31);
    const double whole = std::floor(dayNumber);
    if (!(whole >= kFirst && whole <= kLast)) return {};
    int year, month, day;
    Platform::DecodeDayNumber(static_cast<int>(whole), year, month, day);

    const Platform::DateConvention convention = Platform::ShortDateConvention();
    const std::string& pattern = convention.pattern;
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        std::size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == letter)
            ++run;
        const int width = run >= 2 ? 2 : 1;
        switch (letter) {
            case 'd':
                text += Padded(day, width);
                break;
            case 'm':
                text += Padded(month, width);
                break;
            case 'y':
                text += run <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
                break;
            default:
                if (std::isalpha(static_cast<unsigned char>(letter)))
                    text.append(pattern, i, run);
                else
                    text.append(run, convention.separator);
                break;
        }
        i += run;
    }
    return text;
}

std::optional<int> ParseTaskDate(const std::string& text) {
    const Platform::DateConvention convention = Platform::ShortDateConvention();
    const char separator = convention.separator;
    const DateOrder order = OrderOf(convention.pattern);

    DateScanner scan(text);
    int n1, n2, n3, l1, l2, l3;
    if (!(scan.Number(n1, l1) && scan.Separator(separator) && scan.Number(n2, l2)))
        return std::nullopt;

    int year, month, day;
    if (scan.Separator(separator)) {
        if (!scan.Number(n3, l3)) return std::nullopt;
        int yearDigits;
        switch (order) {
            case DateOrder::DayMonthYear:
                day = n1;
                month = n2;
                year = n3;
                yearDigits = l3;
                break;
            case DateOrder::MonthDayYear:
                month = n1;
                day = n2;
                year = n3;
                yearDigits = l3;
                break;
            case DateOrder::YearMonthDay:
            default:
                year = n1;
                month = n2;
                day = n3;
                yearDigits = l1;
                break;
        }
        if (yearDigits <= 2) year += CurrentYear() / 100 * 100;
        scan.Separator(separator);
    } else {
        year = CurrentYear();
        if (order == DateOrder::DayMonthYear) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    if (!scan.AtEnd()) return std::nullopt;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return std::nullopt;
    return Platform::DayNumber(year, month, day);
}

std::string DateFormsMessage(const std::string& typed) {
    const Platform::DateConvention convention = Platform::ShortDateConvention();
    std::string separators(1, convention.separator);
    for (const char c : {'.', '/'})
        if (separators.find(c) == std::string::npos) separators += c;
    const DateOrder order = OrderOf(convention.pattern);
    const auto form = [order](char sep, bool withYear) {
        const std::string s(1, sep);
        switch (order) {
            case DateOrder::DayMonthYear:
                return "dd" + s + "mm" + (withYear ? s + "yyyy" : "");
            case DateOrder::MonthDayYear:
                return "mm" + s + "dd" + (withYear ? s + "yyyy" : "");
            case DateOrder::YearMonthDay:
            default:
                return (withYear ? "yyyy" + s : "") + "mm" + s + "dd";
        }
    };
    std::string forms;
    for (std::size_t i = 0; i < separators.size(); ++i)
        forms += (i == 0                       ? ""
                  : i + 1 == separators.size() ? " or "
                                               : ", ") +
                 form(separators[i], false);
    const int christmas = Platform::DayNumber(CurrentYear(), 12, 24);
    return "\"" + typed + "\" is not a date. Type the day and the month as " + forms +
           ", with the year after them if you like (" + form(convention.separator, true) +
           "), for example " + FormatTaskDate(christmas) + ".";
}

std::vector<TTask> CheckDueTasks() {
    const double today = Platform::Today();
    std::vector<TTask> due;
    for (const TTask& task : Tasks) {
        const double daysAhead = task.TaskDate() - today;
        if (!(daysAhead >= 0)) continue;  // passed, or no date at all
        if (task.PreWarning() < daysAhead) continue;
        due.push_back(task);
    }
    return due;
}

}  // namespace Dovaziva
