#include "teacher/StudyOptions.h"

#include <charconv>
#include <new>

#include "platform/Files.h"
#include "teacher/SideFiles.h"

namespace StudyOptions {

TOptions Options;

const char* const FileName = "study.ini";

namespace {

constexpr std::string_view Section = "[Study]";
constexpr std::int64_t LargestFile = 64 * 1024;
// Far beyond any screen, and small enough for any layout to take.
constexpr int LargestSide = 16384;

struct TNamed {
    std::string_view name;
    int last;
    int (*get)(const TOptions&);
    void (*set)(TOptions&, int);
};
const TNamed Named[] = {
    {"Mode", Study::ModeCount - 1, [](const TOptions& o) { return static_cast<int>(o.Mode); },
     [](TOptions& o, int v) { o.Mode = static_cast<Study::TMode>(v); }},
    {"Direction", Study::DirectionCount - 1,
     [](const TOptions& o) { return static_cast<int>(o.Direction); },
     [](TOptions& o, int v) { o.Direction = static_cast<Study::TDirection>(v); }},
    {"NewWordsPerDay", Study::MostNewPerDay, [](const TOptions& o) { return o.NewPerDay; },
     [](TOptions& o, int v) { o.NewPerDay = v; }},
    {"SpeakAnswers", 1, [](const TOptions& o) { return o.SpeakAnswers ? 1 : 0; },
     [](TOptions& o, int v) { o.SpeakAnswers = v == 1; }},
    {"Width", LargestSide, [](const TOptions& o) { return o.Width; },
     [](TOptions& o, int v) { o.Width = v; }},
    {"Height", LargestSide, [](const TOptions& o) { return o.Height; },
     [](TOptions& o, int v) { o.Height = v; }},
};

std::string_view NextLine(std::string_view bytes, std::size_t& at) {
    const std::size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<TOptions> Parse(std::string_view bytes) {
    TOptions options;
    bool headed = false;
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < bytes.size()) {
        const std::string_view line = NextLine(bytes, at);
        if (line.empty()) continue;
        if (!headed) {
            if (line != Section) return std::nullopt;
            headed = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        int number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || value.size() > 5 || error != std::errc() ||
            end != value.data() + value.size() || number < 0)
            return std::nullopt;
        for (const TNamed& named : Named) {
            if (named.name != name) continue;
            if (number > named.last) return std::nullopt;
            named.set(options, number);
        }
    }
    return options;
}

std::string Bytes(const TOptions& options) {
    std::string text(Section);
    text += '\n';
    for (const TNamed& named : Named) {
        text += named.name;
        text += '=';
        text += std::to_string(named.get(options));
        text += '\n';
    }
    return text;
}

void LoadStudyOptions() {
    Options = {};
    // The program's own file: a link in its place is moved aside, never followed.
    if (!Platform::SettleOwnFile(FileName, FileName) || !Platform::StampOf(FileName)) return;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(FileName);
    std::string bytes;
    std::optional<TOptions> read;
    try {
        if (size && *size <= LargestFile && Platform::ReadWholeFile(FileName, bytes))
            read = Parse(bytes);
    } catch (const std::bad_alloc&) {
        read.reset();
    }
    if (read) {
        Options = *read;
        return;
    }
    SideFiles::SetAside(FileName, FileName, "the choices of the Study window");
}

bool SaveStudyOptions() {
    if (!Platform::SettleOwnFile(FileName, FileName)) return false;
    std::string error;
    if (Platform::ReplaceFile(FileName, Bytes(Options), &error)) return true;
    SideFiles::TellNotSaved(FileName, error);
    return false;
}

}  // namespace StudyOptions
