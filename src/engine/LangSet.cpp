// langset.cfg: the 344-byte language set, 20 slots of an id and a name, kept as its raw
// bytes and written back whole.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/VocEngine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Records.h"

namespace VocEngine {

// Holds the language set in memory and keeps it in step with its file. Accessors read and write
// fields straight in the global LangSet's bytes, so loading is one copy and saving writes the same
// array. Loading checks the magic and drops languages with id 01; adding and deleting change one
// slot and save at once. A slot counts as taken only with both a nonzero id and a nonempty name,
// which clearing and deleting rely on.
TLangSet LangSet;

namespace {

constexpr const char* FileName = "langset.cfg";
constexpr std::uint8_t Magic[4] = {0x03, 'L', 'F', 'S'};
constexpr std::size_t IdsAt = 4;
constexpr std::size_t NamesAt = 24, NameWidth = 16, NameRoom = 15;
constexpr const char* Caption = "Add New Language...";

bool IsSlot(int slot) { return slot >= 1 && slot <= TLangSet::Slots; }

// Does no range check, so callers pass 1 to 20: slot 1 starts at 24, and slot 20 at 24 + 16 * 19 =
// 328, ending exactly at byte 344.
std::size_t NameAt(int slot) { return NamesAt + NameWidth * static_cast<std::size_t>(slot - 1); }

// Either half missing is enough, so a slot with an id but no name is reused by the next added
// language.
bool IsFree(int slot) { return LangSet.Id(slot) == 0 || LangSet.Bytes[NameAt(slot)] == 0; }

int FirstFreeSlot() {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (IsFree(slot)) return slot;
    return 0;
}

// 00 means "no id", and a 01 would split every word of that language in two in the
// vocabulary file, so neither can be a language's id.
bool IdTextUsable(const std::string& idText) {
    return !idText.empty() && idText[0] != '\x00' && idText[0] != '\x01';
}

// Only the first byte counts: "English" gives 'E', while exactly "UNI" gives 255. The text must
// have passed IdTextUsable.
std::uint8_t IdOfText(const std::string& idText) {
    if (idText == "UNI") return UniversalLang;
    return static_cast<std::uint8_t>(idText[0]);
}

}  // namespace

std::uint8_t TLangSet::Id(int slot) const {
    return IsSlot(slot) ? Bytes[IdsAt + static_cast<std::size_t>(slot - 1)] : 0;
}
void TLangSet::SetId(int slot, std::uint8_t id) {
    if (IsSlot(slot)) Bytes[IdsAt + static_cast<std::size_t>(slot - 1)] = id;
}
std::string TLangSet::Name(int slot) const {
    return IsSlot(slot) ? Records::GetShortString(&Bytes[NameAt(slot)], NameRoom) : std::string();
}
void TLangSet::SetName(int slot, const std::string& name) {
    if (IsSlot(slot)) Records::SetShortString(&Bytes[NameAt(slot)], NameRoom, name);
}
bool TLangSet::HasMagic() const {
    return std::equal(std::begin(Magic), std::end(Magic), Bytes.begin());
}
void TLangSet::SetMagic() { std::copy(std::begin(Magic), std::end(Magic), Bytes.begin()); }

// A nameless slot with id 01 is passed over, since it counts as free.
int TLangSet::SlotOfUncarriedId() const {
    for (int slot = 1; slot <= Slots; ++slot)
        if (Id(slot) == 0x01 && !Name(slot).empty()) return slot;
    return 0;
}

bool TLangSet::Assign(std::string_view bytes) {
    const std::size_t taken = std::min(bytes.size(), Size);
    std::copy_n(bytes.begin(), taken, Bytes.begin());
    return taken == Size;
}

void LoadLangSet() {
    std::string bytes;
    bool read = false;
    try {
        read = Platform::ReadWholeFile(FileName, bytes);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    // This overwrites the set before anything is checked, so a wrong magic below has to clear it
    // again.
    const bool whole = LangSet.Assign(bytes);
    if (read && whole) {
        if (!LangSet.HasMagic()) {
            Platform::MarkUnreadable(FileName);
            Platform::ShowMessage("neplatny soubor jazykove sady");
            ClearLangSet();
            return;
        }
        // Such a language can hold no word; the file is kept as it was before a new one.
        while (const int slot = LangSet.SlotOfUncarriedId()) {
            Platform::MarkUnreadable(FileName);
            Platform::ShowMessage("The language \"" + LangSet.Name(slot) +
                                  "\" of langset.cfg has the id 01, which a vocabulary file "
                                  "cannot hold: Tolvane leaves it out of the language set.");
            // Zeroing the slot is also what ends the loop, as the search then moves past it. The
            // message comes first because it needs the name.
            LangSet.SetId(slot, 0);
            LangSet.Bytes[NameAt(slot)] = 0;
        }
        return;
    }
    if (!bytes.empty()) Platform::MarkUnreadable(FileName);
    Platform::ShowMessage("soubor jazykove sady neexistuje");
    // After a short file, the bytes it did hold stay in the set and are written back at full
    // length.
    SaveLangSet();
}

bool SaveLangSet() {
    // Clearing leaves the magic bytes alone, so they are set again before each write.
    LangSet.SetMagic();
    const std::string_view bytes(reinterpret_cast<const char*>(LangSet.Bytes.data()),
                                 LangSet.Bytes.size());
    if (Platform::ReplaceFile(FileName, bytes)) return true;
    Platform::ShowMessage("neda se ulozit soubor jazykove sady");
    return false;
}

void ClearLangSet() {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        LangSet.SetId(slot, 0);
        // A zero length byte empties the name; the old text bytes behind it remain.
        LangSet.Bytes[NameAt(slot)] = 0;
    }
}

void AddLanguage() {
    std::string name;
    if (!Platform::dialogs().InputQuery(Caption, "Enter Name of Lang.", name)) return;
    std::string idText = name;
    if (!Platform::dialogs().InputQuery(Caption, "Enter ID of Lang. (one character)", idText))
        return;
    if (!IdTextUsable(idText)) {
        Platform::ShowMessage("The ID of a language must be one character.");
        return;
    }
    const int slot = FirstFreeSlot();
    if (slot == 0) {
        Platform::ShowMessage("No more languages can be added...(max:20langs)");
        return;
    }
    LangSet.SetId(slot, IdOfText(idText));
    LangSet.SetName(slot, name);
    SaveLangSet();
}

void DeleteLanguage(std::uint8_t Slot) {
    if (!IsSlot(Slot)) return;
    // The other slots do not move up, so their numbers stay valid.
    LangSet.SetId(Slot, 0);
    LangSet.Bytes[NameAt(Slot)] = 0;
    SaveLangSet();
}

std::uint8_t LangIdOf(const std::string& Name) {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::uint8_t* field = &LangSet.Bytes[NameAt(slot)];
        // The cap keeps a length byte above 15 from reading into the next slot. A searched name
        // longer than 15 bytes therefore never matches, and of equal names the lowest slot wins.
        const std::size_t length = std::min<std::size_t>(field[0], NameRoom);
        if (length == Name.size() && std::memcmp(Name.data(), field + 1, length) == 0)
            return LangSet.Id(slot);
    }
    return 0;
}

}  // namespace VocEngine
