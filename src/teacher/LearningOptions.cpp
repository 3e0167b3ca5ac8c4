/*
 * Keeps the learner's options in one global value and carries it to and from a small settings
 * file. Parse and Bytes are inverse: both walk the same table of flags, and the retention target
 * is handled on its own beside it. Loading replaces the global as a whole, and saving writes it as
 * it stands.
 */
#include "teacher/LearningOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "platform/Files.h"
#include "teacher/SideFiles.h"

namespace LearningOptions {

TOptions Options;

const char* const FileName = "learning.ini";

namespace {

constexpr std::string_view Section = "[Learning]";
constexpr std::string_view TargetName = "RetentionTarget";
// Far beyond what any version writes; a larger file is not read.
constexpr std::int64_t LargestFile = 64 * 1024;

struct TNamed {
    std::string_view name;
    bool TOptions::*flag;
};
// A flag listed here is both read and written; one left out would keep its default after every
// load.
constexpr TNamed Named[] = {
    {"DueWordsFirst", &TOptions::DueWordsFirst},
    {"ShowClosestAnswer", &TOptions::ShowClosestAnswer},
    {"IgnoreCase", &TOptions::IgnoreCase},
    {"IgnoreAccents", &TOptions::IgnoreAccents},
    {"SpeakAskedWord", &TOptions::SpeakAskedWord},
};

}  // namespace

std::optional<TOptions> Parse(std::string_view bytes) {
    TOptions options;
    // Returning false refuses the line.
    const auto take = [&options](std::string_view name, std::string_view value) {
        if (name == TargetName) {
            double target = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), target);
            // The number must use up the whole value, so "0.9x" is refused. The finite test is
            // needed because from_chars also accepts "inf" and "nan".
            if (error != std::errc() || end != value.data() + value.size() ||
                !std::isfinite(target))
                return false;
            options.RetentionTarget =
                std::clamp(target, Memory::LowestTarget, Memory::HighestTarget);
            return true;
        }
        if (name.empty() || (value != "0" && value != "1")) return false;
        for (const TNamed& named : Named)
            if (named.name == name) options.*named.flag = value == "1";
        return true;
    };
    if (!SideFiles::ReadSettings(bytes, Section, take)) return std::nullopt;
    return options;  // an empty file holds no choice: the defaults
}

std::string Bytes(const TOptions& options) {
    std::string text(Section);
    text += '\n';
    for (const TNamed& named : Named) {
        text += named.name;
        text += options.*named.flag ? "=1\n" : "=0\n";
    }
    // The shortest text that reads back as the same number, with a point whatever the
    // learner's locale.
    char target[32];
    // The shortest form of a double has at most 24 characters, so it fits. No terminator is
    // written, which is why the end pointer bounds the append below.
    const auto written = std::to_chars(target, target + sizeof target, options.RetentionTarget);
    text += TargetName;
    text += '=';
    text.append(target, written.ptr);
    text += '\n';
    return text;
}

void LoadLearningOptions() {
    // Resetting first means that both a missing file and an unusable one leave the defaults, not
    // the choices of an earlier load.
    Options = {};
    if (!Platform::StampOf(FileName)) return;  // the learner never changed an option
    if (std::optional<TOptions> read =
            SideFiles::ReadOrSetAside(FileName, LargestFile, Parse, "the learning options"))
        Options = *read;
}

bool SaveLearningOptions() { return SideFiles::SaveOrTell(FileName, Bytes(Options)); }

}  // namespace LearningOptions
