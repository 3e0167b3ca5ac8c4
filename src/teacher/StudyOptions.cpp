/*
 * Turns the Study window's choices into a small text file and back. One table of names, limits and
 * accessors drives both the reading and the writing, so a choice added there is handled by both.
 * Loading resets the global Options to the defaults and replaces them only with a file that parsed
 * whole. Saving writes that same global.
 */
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

// `last` is the largest number accepted, 0 the smallest. Parse checks both before calling `set`,
// so the casts to the enums see only numbers that name a value: for Mode, 0 to 2.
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

}  // namespace

std::optional<TOptions> Parse(std::string_view bytes) {
    TOptions options;
    const auto take = [&options](std::string_view name, std::string_view value) {
        int number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // from_chars stops at the first character that is no digit, so `end` must reach the end of
        // the value: "12x" is refused. Five characters are enough for the largest limit, 16384.
        if (name.empty() || value.empty() || value.size() > 5 || error != std::errc() ||
            end != value.data() + value.size() || number < 0)
            return false;
        for (const TNamed& named : Named) {
            if (named.name != name) continue;
            if (number > named.last) return false;
            named.set(options, number);
        }
        // A name not in the table also ends here, but its value had to be a number: "Other=7"
        // passes, "Other=x" was refused above.
        return true;
    };
    if (!SideFiles::ReadSettings(bytes, Section, take)) return std::nullopt;
    return options;
}

// Values are written unchecked, so they must be in range already: a Width of 16385 would make
// Parse refuse the whole file.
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
    if (std::optional<TOptions> read = SideFiles::ReadOrSetAside(FileName, LargestFile, Parse,
                                                                 "the choices of the Study window"))
        Options = *read;
}

bool SaveStudyOptions() {
    if (!Platform::SettleOwnFile(FileName, FileName)) return false;
    return SideFiles::SaveOrTell(FileName, Bytes(Options));
}

}  // namespace StudyOptions
