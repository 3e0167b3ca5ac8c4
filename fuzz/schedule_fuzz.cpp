// A vocabulary's schedule file read from hostile bytes. What the parser takes is in ascending
// id order with days and states in range and usable parameters, and (in the current version)
// is written back byte for byte; through the file
// (read in pieces, as the program reads it), the same entries, or for a refused file one box,
// the file kept aside as it was and an empty schedule.
#include "FuzzSupport.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "teacher/Schedule.h"
#include "teacher/SideFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<Schedule::TSchedule> parsed = Schedule::Parse(input);
    if (parsed) {
        if (size > 15 && input[15] == '\x02') FUZZ_REQUIRE(Schedule::Bytes(*parsed) == input);
        FUZZ_REQUIRE(Memory::Usable(parsed->Model.Parameters));
        const Schedule::TEntries& entries = parsed->Entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Schedule::TEntry& entry = entries[i];
            FUZZ_REQUIRE(entry.Stability >= Memory::MinStability &&
                         entry.Stability <= Memory::MaxStability);
            FUZZ_REQUIRE(entry.Difficulty >= Memory::MinDifficulty &&
                         entry.Difficulty <= Memory::MaxDifficulty);
            FUZZ_REQUIRE(entry.Last >= Platform::DayNumber(1, 1, 1) &&
                         entry.Last <= Platform::DayNumber(9999, 12, 31));
            if (i > 0) FUZZ_REQUIRE(entries[i - 1].Id < entry.Id);
        }
    }

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    SideFiles::ForgetTold();
    Schedule::ForgetSchedule();
    VocEngine::VocSettings.SetVocFileName("words.voc");
    Fuzz::PutFile("words.voc.schedule", data, size);
    Schedule::Follow();
    const bool ladder = parsed && input[15] == '\x01';
    // A ladder file is turned into the model's state and saved so at once.
    FUZZ_REQUIRE(ladder || Fuzz::FileBytes("words.voc.schedule") == input);
    if (parsed) {
        FUZZ_REQUIRE(boxes.empty());
        FUZZ_REQUIRE(Schedule::Entries() == parsed->Entries);
        if (ladder) FUZZ_REQUIRE(Fuzz::FileBytes("words.voc.schedule") == Schedule::Bytes(*parsed));
    } else {
        FUZZ_REQUIRE(boxes.size() == 1 && Fuzz::SaysKeptAside(boxes[0], "words.voc.schedule"));
        FUZZ_REQUIRE(Fuzz::TakeKeptAside("words.voc.schedule") == input);
        FUZZ_REQUIRE(Schedule::Entries().empty());
    }
    return 0;
}
