// voc.ini read from hostile bytes. A whole record is taken as it stands and the file is left
// alone; a short file is reported and written anew from what was read, padded with zeros.
// The fields never reach past their room, whatever their length bytes say.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/VocEngine.h"

namespace {

using VocEngine::TVocSettings;

// The record a file's bytes give: its first 289 bytes, zeros after a short file's end.
std::string RecordOf(const std::string& input) {
    std::string record(TVocSettings::Size, '\0');
    std::copy_n(input.begin(), std::min(input.size(), TVocSettings::Size), record.begin());
    return record;
}

bool Holds(const TVocSettings& s, const std::string& record) {
    return std::memcmp(record.data(), s.Bytes.data(), TVocSettings::Size) == 0;
}

void CheckFields(const TVocSettings& s, const std::string& record) {
    auto field = [&](std::size_t at, std::size_t room) {
        return record.substr(at + 1, std::min<std::size_t>(s.Bytes[at], room));
    };
    FUZZ_REQUIRE(s.VocFileName() == field(0, 255));
    FUZZ_REQUIRE(s.Lang1Name() == field(256, 15));
    FUZZ_REQUIRE(s.Lang2Name() == field(272, 15));
    FUZZ_REQUIRE(s.StartPage() == s.Bytes[288]);
    // Storing what was read changes nothing but a length byte that said more than the room.
    TVocSettings again = s;
    again.SetVocFileName(s.VocFileName());
    again.SetLang1Name(s.Lang1Name());
    again.SetLang2Name(s.Lang2Name());
    for (std::size_t i = 0; i < TVocSettings::Size; ++i)
        if (i != 0 && i != 256 && i != 272) FUZZ_REQUIRE(again.Bytes[i] == s.Bytes[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string record = RecordOf(input);

    TVocSettings settings;
    FUZZ_REQUIRE(settings.Assign(input) == (size >= TVocSettings::Size));
    FUZZ_REQUIRE(Holds(settings, record));
    CheckFields(settings, record);

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    Fuzz::PutFile("voc.ini", data, size);
    VocEngine::VocSettings = {};
    VocEngine::LoadVocIni();
    FUZZ_REQUIRE(Holds(VocEngine::VocSettings, record));
    if (size >= TVocSettings::Size) {
        FUZZ_REQUIRE(boxes.empty());
        FUZZ_REQUIRE(Fuzz::FileBytes("voc.ini") == input);
    } else {
        // A short file is kept aside before it is written whole; an empty one is not.
        FUZZ_REQUIRE(boxes.size() == (size > 0 ? 2u : 1u) &&
                     boxes[0] == "voc.ini not found, I make new...");
        FUZZ_REQUIRE(Fuzz::FileBytes("voc.ini") == record);
        if (size > 0) {
            FUZZ_REQUIRE(Fuzz::SaysKeptAside(boxes[1], "voc.ini"));
            FUZZ_REQUIRE(Fuzz::TakeKeptAside("voc.ini") == input);
        }
    }
    return 0;
}
