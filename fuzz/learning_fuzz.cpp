// learning.ini read from hostile bytes. What the parser takes, written again and read back,
// gives the same options; through the file, a file it refuses is kept aside once with one box
// and the defaults are used, and the learner's file itself is left as it was.
#include "FuzzSupport.h"
#include "teacher/LearningOptions.h"
#include "teacher/SideFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<LearningOptions::TOptions> parsed = LearningOptions::Parse(input);
    if (parsed) FUZZ_REQUIRE(LearningOptions::Parse(LearningOptions::Bytes(*parsed)) == parsed);

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    SideFiles::ForgetTold();
    Fuzz::PutFile("learning.ini", data, size);
    LearningOptions::Options.IgnoreCase = !parsed || !parsed->IgnoreCase;
    LearningOptions::LoadLearningOptions();
    FUZZ_REQUIRE(Fuzz::FileBytes("learning.ini") == input);
    if (parsed) {
        FUZZ_REQUIRE(boxes.empty());
        FUZZ_REQUIRE(LearningOptions::Options == *parsed);
    } else {
        FUZZ_REQUIRE(boxes.size() == 1 && Fuzz::SaysKeptAside(boxes[0], "learning.ini"));
        FUZZ_REQUIRE(Fuzz::TakeKeptAside("learning.ini") == input);
        FUZZ_REQUIRE(LearningOptions::Options == LearningOptions::TOptions{});
    }
    return 0;
}
