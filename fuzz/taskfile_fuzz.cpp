// dovaziva.dat read from hostile bytes: one task per whole 56-byte record, kept byte for byte
// and written back so; any text length and any double, NaN and infinities included, is shown
// and checked for due without harm.
#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "platform/Dates.h"
#include "platform/ProgramPath.h"
#include "tasks/TaskStore.h"

namespace {

using Dovaziva::TTask;

int FixTodayAndConvention() {
    Platform::SetTodayForTests(Platform::DayNumber(2026, 12, 15));
    Platform::SetDateConventionForTests(Platform::DateConvention{"dd.mm.yyyy", '.'});
    return 0;
}

void CheckTask(const TTask& task, const std::uint8_t* raw) {
    FUZZ_REQUIRE(std::memcmp(task.Bytes().data(), raw, TTask::Size) == 0);
    const std::string text = task.TaskText();
    FUZZ_REQUIRE(text.size() == std::min<std::size_t>(raw[0], TTask::TextRoom));
    FUZZ_REQUIRE(text == std::string(reinterpret_cast<const char*>(raw + 1), text.size()));
    // A date the program can show reads back as the same day.
    const double date = task.TaskDate();
    const std::string shown = Platform::FormatTaskDate(date);
    if (!shown.empty()) {
        const std::optional<int> back = Platform::ParseTaskDate(shown);
        FUZZ_REQUIRE(back && *back == std::floor(date));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int init = FixTodayAndConvention();
    (void)init;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t count = size / TTask::Size;

    Dovaziva::Tasks = Dovaziva::ParseTasks(input);
    FUZZ_REQUIRE(Dovaziva::Tasks.size() == count);
    for (std::size_t i = 0; i < count; ++i) CheckTask(Dovaziva::Tasks[i], data + i * TTask::Size);
    const double today = Platform::Today();
    for (const TTask& due : Dovaziva::CheckDueTasks()) {
        const double ahead = due.TaskDate() - today;
        FUZZ_REQUIRE(ahead >= 0 && ahead <= due.PreWarning());
    }

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    Platform::ProgramDir = Fuzz::ScratchFolder();
    Fuzz::PutFile("dovaziva.dat", data, size);
    Dovaziva::Tasks.clear();
    Dovaziva::LoadTasks();
    FUZZ_REQUIRE(boxes.empty());
    FUZZ_REQUIRE(Dovaziva::Tasks.size() == count);
    FUZZ_REQUIRE(Fuzz::FileBytes("dovaziva.dat") == input);
    Dovaziva::SaveTasks();
    FUZZ_REQUIRE(Fuzz::FileBytes("dovaziva.dat") == input.substr(0, count * TTask::Size));
    // A cut last record is not dropped unseen: the file is kept aside first.
    if (size % TTask::Size == 0) {
        FUZZ_REQUIRE(boxes.empty());
    } else {
        const std::string path = Dovaziva::TaskFileName();
        FUZZ_REQUIRE(boxes.size() == 1 && Fuzz::SaysKeptIncomplete(boxes[0], path));
        FUZZ_REQUIRE(Fuzz::TakeKeptAside("dovaziva.dat", "incomplete") == input);
    }
    return 0;
}
