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
    bool headed = false;
    // A text editor may have put its byte-order mark in front.
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < bytes.size()) {
        const std::string_view line = SideFiles::NextLine(bytes, at);
        if (line.empty()) continue;
        if (!headed) {
            if (line != Section) return std::nullopt;
            headed = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (name == TargetName) {
            double target = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), target);
            if (error != std::errc() || end != value.data() + value.size() ||
                !std::isfinite(target))
                return std::nullopt;
            options.RetentionTarget =
                std::clamp(target, Memory::LowestTarget, Memory::HighestTarget);
            continue;
        }
        if (name.empty() || (value != "0" && value != "1")) return std::nullopt;
        for (const TNamed& named : Named)
            if (named.name == name) options.*named.flag = value == "1";
    }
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
    const auto written = std::to_chars(target, target + sizeof target, options.RetentionTarget);
    text += TargetName;
    text += '=';
    text.append(target, written.ptr);
    text += '\n';
    return text;
}

void LoadLearningOptions() {
    Options = {};
    if (!Platform::StampOf(FileName)) return;  // the learner never changed an option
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
    SideFiles::SetAside(FileName, FileName, "the learning options");
}

bool SaveLearningOptions() {
    std::string error;
    if (Platform::ReplaceFile(FileName, Bytes(Options), &error)) return true;
    SideFiles::TellNotSaved(FileName, error);
    return false;
}

}  // namespace LearningOptions
