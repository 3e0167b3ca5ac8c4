// langset.cfg read from hostile bytes. A whole record with the "LFS" mark is taken as it
// stands; one without it is reported and emptied in memory, and the file is left alone; a
// short file is reported and written anew. Every name lookup finds the first slot of that name.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/VocEngine.h"

namespace {

using VocEngine::LangSet;
using VocEngine::TLangSet;

void CheckSlots() {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        FUZZ_REQUIRE(name.size() <= 15);
        int first = 1;
        while (LangSet.Name(first) != name) ++first;
        FUZZ_REQUIRE(VocEngine::LangIdOf(name) == LangSet.Id(first));
    }
    FUZZ_REQUIRE(LangSet.Id(0) == 0 && LangSet.Id(21) == 0 && LangSet.Name(21).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string record(TLangSet::Size, '\0');
    std::copy_n(input.begin(), std::min(size, TLangSet::Size), record.begin());

    LangSet = {};
    FUZZ_REQUIRE(LangSet.Assign(input) == (size >= TLangSet::Size));
    FUZZ_REQUIRE(std::memcmp(record.data(), LangSet.Bytes.data(), TLangSet::Size) == 0);
    FUZZ_REQUIRE(LangSet.HasMagic() == (record.compare(0, 4, "\x03LFS", 4) == 0));
    CheckSlots();

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    Fuzz::PutFile("langset.cfg", data, size);
    LangSet = {};
    VocEngine::LoadLangSet();
    if (size < TLangSet::Size) {
        FUZZ_REQUIRE(boxes.size() == (size > 0 ? 2u : 1u) &&
                     boxes[0] == "soubor jazykove sady neexistuje");
        record.replace(0, 4, "\x03LFS", 4);
        FUZZ_REQUIRE(Fuzz::FileBytes("langset.cfg") == record);
        if (size > 0) {
            FUZZ_REQUIRE(Fuzz::SaysKeptAside(boxes[1], "langset.cfg"));
            FUZZ_REQUIRE(Fuzz::TakeKeptAside("langset.cfg") == input);
        }
    } else {
        FUZZ_REQUIRE(Fuzz::FileBytes("langset.cfg") == input);
        if (LangSet.HasMagic()) {
            FUZZ_REQUIRE(boxes.empty());
        } else {
            FUZZ_REQUIRE(boxes == std::vector<std::string>{"neplatny soubor jazykove sady"});
            for (int slot = 1; slot <= TLangSet::Slots; ++slot)
                FUZZ_REQUIRE(LangSet.Id(slot) == 0 && LangSet.Name(slot).empty());
        }
    }
    CheckSlots();
    return 0;
}
