// voices.ini read from hostile bytes. What the parser takes, written again and read back, gives
// the same choices; through the file, a file it refuses is kept aside once with one box and
// every language is guessed, and the learner's file itself is left as it was.
#include <algorithm>

#include "FuzzSupport.h"
#include "teacher/SideFiles.h"
#include "teacher/Voices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<Voices::TKept>> parsed = Voices::Parse(input);
    if (parsed) FUZZ_REQUIRE(Voices::Parse(Voices::Bytes(*parsed)) == parsed);

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    SideFiles::ForgetTold();
    Voices::ForgetTold();
    Fuzz::PutFile("voices.ini", data, size);
    Voices::LoadVoices();
    FUZZ_REQUIRE(Fuzz::FileBytes("voices.ini") == input);
    if (parsed) {
        FUZZ_REQUIRE(boxes.empty());
        // The first choice kept for a language is the one that holds.
        for (const Voices::TKept& choice : *parsed) {
            const auto first = std::find_if(parsed->begin(), parsed->end(), [&](const auto& c) {
                return c.Id == choice.Id && c.Name == choice.Name;
            });
            FUZZ_REQUIRE(Voices::VoiceOf(choice.Id, choice.Name) == first->Voice);
        }
    } else {
        FUZZ_REQUIRE(boxes.size() == 1 && Fuzz::SaysKeptAside(boxes[0], "voices.ini"));
        FUZZ_REQUIRE(Fuzz::TakeKeptAside("voices.ini") == input);
        FUZZ_REQUIRE(Voices::VoiceOf('G', QStringLiteral("German")).Locale ==
                     QStringLiteral("de_DE"));
    }
    return 0;
}
