// setup.ini read from hostile bytes: the first byte is the choice, an empty or missing file is
// reported and the choice kept, and the read never changes the file.
#include "FuzzSupport.h"
#include "launcher/tolvane_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& boxes = Fuzz::Boxes().boxes;
    Fuzz::PutFile("setup.ini", data, size);
    TTolvaneSetup::LaunchChoice = 0x5A;
    TTolvaneSetup::LoadLaunchSettings();
    if (size == 0) {
        FUZZ_REQUIRE(boxes == std::vector<std::string>{"Setup file not found"});
        FUZZ_REQUIRE(TTolvaneSetup::LaunchChoice == 0x5A);
    } else {
        FUZZ_REQUIRE(boxes.empty());
        FUZZ_REQUIRE(TTolvaneSetup::LaunchChoice == data[0]);
    }
    FUZZ_REQUIRE(Fuzz::FileBytes("setup.ini") ==
                 std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
