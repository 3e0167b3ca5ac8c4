// The vocabulary file: a 15-byte header, then one tagged record per word. The reader parses
// straight from the one buffer the file was read into; the writer makes the file's bytes in
// pieces as the file takes them and replaces the file once.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "engine/IdIndex.h"
#include "engine/VocEngine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"

namespace VocEngine {
namespace {

constexpr std::string_view Header = "Vocabulary v0.1";

enum Tag : std::uint8_t {
    TagRecord = 0x01,
    TagWord = 0x02,
    TagPron = 0x03,
    TagEqu = 0x04,
    TagLang = 0x05,
    TagNote = 0x06,
    TagId = 0x07,
    TagScore = 0x08,
};
constexpr std::uint8_t RecordEnd = 0x00;
constexpr std::uint8_t FirstTextByte = 0x09;

using Byte = std::uint8_t;

// ---- Reading ----

// A text runs while its bytes are 09 or above; returns where it ends.
const Byte* ReadText(const Byte* p, const Byte* end) {
    while (p < end && *p >= FirstTextByte) ++p;
    return p;
}

int HexDigit(Byte c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every character takes a place; one that is no capital hex digit adds nothing. Arithmetic
// wraps at 32 bits, so only the last eight places count.
std::int32_t HexToInt(const Byte* p, const Byte* end) {
    std::uint32_t value = 0;
    for (; p < end; ++p) {
        const int digit = HexDigit(*p);
        value = value * 16u + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    return static_cast<std::int32_t>(value);
}

// A number runs while its bytes are 0-9 or A-F; returns where it ends.
const Byte* ReadHex(const Byte* p, const Byte* end, std::int32_t& value) {
    std::uint32_t v = 0;
    for (; p < end; ++p) {
        const int digit = HexDigit(*p);
        if (digit < 0) break;
        v = v * 16u + static_cast<std::uint32_t>(digit);
    }
    value = static_cast<std::int32_t>(v);
    return p;
}

// The score's two characters, whatever they are; at the very end of a record only the
// characters that are there.
const Byte* ReadHexByte(const Byte* p, const Byte* end, std::uint8_t& value) {
    const Byte* stop = end - p < 2 ? end : p + 2;
    value = static_cast<std::uint8_t>(HexToInt(p, stop));
    return stop;
}

struct NoteSpan {
    std::size_t position;
    const Byte* begin;
    const Byte* end;
};

// Kept between records so that parsing a record allocates only what the word keeps.
struct Scratch {
    TEquls equls;
    std::vector<NoteSpan> notes;
};

void ParseWord(const Byte* p, const Byte* end, TVocWord& word, Scratch& scratch) {
    scratch.equls.clear();
    scratch.notes.clear();
    while (p < end) {
        switch (*p) {
            case TagWord: {
                const Byte* stop = ReadText(p + 1, end);
                word.Word.assign(reinterpret_cast<const char*>(p + 1), stop - (p + 1));
                p = stop;
                break;
            }
            case TagPron: {
                const Byte* stop = ReadText(p + 1, end);
                word.Pron.assign(reinterpret_cast<const char*>(p + 1), stop - (p + 1));
                p = stop;
                break;
            }
            case TagEqu: {
                std::int32_t id = 0;
                p = ReadHex(p + 1, end, id);
                scratch.equls.push_back(id);
                if (p < end && *p == TagNote) {
                    const Byte* stop = ReadText(p + 1, end);
                    if (stop > p + 1)
                        scratch.notes.push_back({scratch.equls.size() - 1, p + 1, stop});
                    p = stop;
                }
                break;
            }
            case TagLang:
                // At the very end of a record there is no byte to take: the language stays.
                if (p + 1 < end) word.Lang = p[1];
                p = p + 1 < end ? p + 2 : end;
                break;
            case TagId:
                p = ReadHex(p + 1, end, word.Id);
                break;
            case TagScore:
                p = ReadHexByte(p + 1, end, word.Score);
                break;
            case TagRecord:
                Platform::ShowMessage("Reading- Internal Error occurs");
                ++p;
                break;
            default:  // the end byte, a 06 after no number, stray bytes
                ++p;
                break;
        }
    }
    word.Equls.assign(scratch.equls.begin(), scratch.equls.end());
    if (!scratch.notes.empty()) {
        word.Notes.resize(word.Equls.size());
        for (const NoteSpan& n : scratch.notes)
            word.Notes[n.position].assign(reinterpret_cast<const char*>(n.begin), n.end - n.begin);
    }
}

// The next record's content after `p`: from the byte after its 01 up to the next 01 or the
// end. False when no 01 is left.
bool NextRecord(const Byte*& p, const Byte* end, const Byte*& begin, const Byte*& stop) {
    const void* start = std::memchr(p, TagRecord, static_cast<std::size_t>(end - p));
    if (!start) return false;
    begin = static_cast<const Byte*>(start) + 1;
    const void* next = std::memchr(begin, TagRecord, static_cast<std::size_t>(end - begin));
    stop = next ? static_cast<const Byte*>(next) : end;
    p = stop;
    return true;
}

bool CheckHeader(const Byte* data, const Byte* end) {
    const Byte* stop = ReadText(data, end);
    return std::string_view(reinterpret_cast<const char*>(data),
                            static_cast<std::size_t>(stop - data)) == Header;
}

std::size_t CountRecords(const Byte* p, const Byte* end) {
    std::size_t n = 0;
    while ((p = static_cast<const Byte*>(
                std::memchr(p, TagRecord, static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

// ---- Writing ----

// The writer puts bytes at a cursor into room reserved whole in advance (RecordRoom gives the
// most a record can take), which is several times faster than growing a string byte by byte.

char* PutByte(char* at, std::uint8_t byte) {
    *at = static_cast<char>(byte);
    return at + 1;
}

char* PutText(char* at, const std::string& text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The capital hex form of the value taken as unsigned 32-bit, without leading zeros.
char* PutHex(char* at, std::int32_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    auto v = static_cast<std::uint32_t>(value);
    const int digits = (32 - std::countl_zero(v | 1u) + 3) / 4;
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = Digits[v & 15u];
        v >>= 4;
    }
    return at + digits;
}

char* PutScore(char* at, std::uint8_t score) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    at[0] = Digits[score >> 4];
    at[1] = Digits[score & 15];
    return at + 2;
}

// The most bytes WriteWord can produce for a word.
std::size_t RecordRoom(const TVocWord& w) {
    std::size_t room = 1 + 1 + w.Word.size() + 1 + w.Pron.size() + 1 + 8 + 2 + 1 + 2 + 1;
    room += w.Equls.size() * (1 + 8 + 1);
    for (const std::string& note : w.Notes) room += note.size();
    return room;
}

char* WriteWord(char* at, const TVocWord& w) {
    at = PutByte(at, TagRecord);
    at = PutByte(at, TagWord);
    at = PutText(at, w.Word);
    if (!w.Pron.empty()) {
        at = PutByte(at, TagPron);
        at = PutText(at, w.Pron);
    }
    at = PutByte(at, TagId);
    at = PutHex(at, w.Id);
    at = PutByte(at, TagLang);
    at = PutByte(at, w.Lang);
    at = PutByte(at, TagScore);
    at = PutScore(at, w.Score);
    for (std::size_t k = 0; k < w.Equls.size(); ++k) {
        at = PutByte(at, TagEqu);
        at = PutHex(at, w.Equls[k]);
        const std::string& note = NoteOf(w, k);
        if (!note.empty()) {
            at = PutByte(at, TagNote);
            at = PutText(at, note);
        }
    }
    if (!w.Equls.empty()) at = PutByte(at, RecordEnd);
    return at;
}

// The words of a file's bytes, and the id NextFreeId would give for them.
bool ParseFile(std::string_view bytes, TVocabulary& words, std::int32_t& nextFree) {
    const Byte* data = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = data + bytes.size();
    if (!CheckHeader(data, end)) return false;
    const Byte* p = data + Header.size();
    const std::size_t n = CountRecords(p, end);
    TVocabulary fresh;
    // Room for the words added in the session to come, so that the first of them does not
    // move the whole table; memory that is not used is never touched.
    const std::size_t capacity = n + n / 16 + 16;
    fresh.reserve(capacity);
    Platform::PreferLargePages(fresh.data(), capacity * sizeof(TVocWord));
    Scratch scratch;
    const Byte* begin = nullptr;
    const Byte* stop = nullptr;
    std::int32_t highest = 0;
    // Each word is built in one place that stays in the cache and moved into the table,
    // which saves clearing every new entry first.
    TVocWord word;
    while (fresh.size() < n && NextRecord(p, end, begin, stop)) {
        ParseWord(begin, stop, word, scratch);
        highest = std::max(highest, word.Id);
        fresh.push_back(std::move(word));
        word.Word.clear();
        word.Pron.clear();
        word.Id = 0;
        word.Equls.clear();
        word.Score = 0;
        word.Lang = 0;
        word.Notes.clear();
    }
    words.swap(fresh);
    nextFree = static_cast<std::int32_t>(static_cast<std::uint32_t>(highest) + 1u);
    return true;
}

std::size_t WordsToSave() {
    return std::min(Vocabulary.size(), static_cast<std::size_t>(std::max(WordCount, 0)));
}

// Makes the file's bytes in pieces of up to a mebibyte (or one record, when a record is
// bigger) and hands each to `write`, in order: a save then needs no buffer the size of the
// file, and the one it uses stays in the cache. Stops with false as soon as `write` does.
template <class Write>
bool WritePieces(Write&& write) {
    constexpr std::size_t PieceSize = std::size_t{1} << 20;
    const std::size_t count = WordsToSave();
    // About what a small vocabulary needs, so that it is not given a whole mebibyte.
    std::string piece(std::min(PieceSize, Header.size() + count * 64), '\0');
    std::size_t used = static_cast<std::size_t>(std::copy(Header.begin(), Header.end(), piece.data()) - piece.data());
    for (std::size_t i = 0; i < count; ++i) {
        const TVocWord& word = Vocabulary[i];
        const std::size_t room = RecordRoom(word);
        if (used + room > piece.size()) {
            if (!write(std::string_view(piece.data(), used))) return false;
            used = 0;
            if (room > piece.size()) piece.resize(room);
        }
        used = static_cast<std::size_t>(WriteWord(piece.data() + used, word) - piece.data());
    }
    return used == 0 || write(std::string_view(piece.data(), used));
}

}  // namespace

bool ParseVocabulary(std::string_view bytes, TVocabulary& words) {
    std::int32_t highest = 0;
    return ParseFile(bytes, words, highest);
}

std::string VocabularyBytes() {
    const std::size_t count = WordsToSave();
    std::size_t room = Header.size();
    for (std::size_t i = 0; i < count; ++i) room += RecordRoom(Vocabulary[i]);
    std::string out;
    out.reserve(room);
    Platform::PreferLargePages(out.data(), room);
    WritePieces([&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

void LoadVocabulary() {
    try {
        std::string bytes;
        if (!Platform::ReadWholeFile(VocSettings.VocFileName(), bytes)) {
            Platform::ShowMessage("Vocabulary file not exist");
            return;
        }
        // The new table is built aside and swapped in whole, so running out of memory
        // leaves the old one.
        TVocabulary fresh;
        std::int32_t nextFree = 0;
        if (!ParseFile(bytes, fresh, nextFree)) {
            Platform::ShowMessage("File Header Error...(vocabulary)");
            return;
        }
        std::string().swap(bytes);
        Vocabulary.swap(fresh);
        WordCount = static_cast<std::int32_t>(Vocabulary.size());
        if (!Vocabulary.empty()) NextId = nextFree;
        IdIndex::Forget();
    } catch (const std::bad_alloc&) {
        Platform::ShowMessage("Out of memory");
    }
}

void SaveVocabulary() {
    try {
        const auto produce = [](const Platform::WritePieceFn& write) { return WritePieces(write); };
        if (Platform::ReplaceFileWith(VocSettings.VocFileName(), produce)) return;
    } catch (const std::bad_alloc&) {
    }
    Platform::ShowMessage("Voc. file can't be created");
}

}  // namespace VocEngine
