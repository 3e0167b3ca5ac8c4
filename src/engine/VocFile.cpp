// The vocabulary file: a 15-byte header, then one tagged record per word. The reader and the
// writer go through the file a chunk at a time, so that neither holds the whole file in
// memory; the writer replaces the file once.
#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

#include "engine/History.h"
#include "engine/VocEngine.h"
#include "engine/VocReader.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Parallel.h"
#include "platform/SyncState.h"
#include "platform/TextEncoding.h"

namespace VocEngine {
namespace {

// The classic file keeps its texts in the code page; the same records under the second header
// keep them in UTF-8, whose characters never use the bytes below 09 that mark the records.
constexpr std::string_view Header = "Vocabulary v0.1";
constexpr std::string_view AnyScriptHeader = "Vocabulary u0.1";
static_assert(Header.size() == AnyScriptHeader.size());

std::string_view HeaderOf(Platform::TextEncoding encoding) {
    return encoding == Platform::TextEncoding::Utf8 ? AnyScriptHeader : Header;
}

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

// The file is read and written a quarter of a mebibyte at a time: a load holds a chunk on each
// core while the table fills, when its memory is at its highest.
constexpr std::size_t PieceSize = std::size_t{1} << 18;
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
    std::vector<std::string_view> noteTexts;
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
        // A note given twice for one link: the later wins, as for a field read twice.
        scratch.noteTexts.assign(word.Equls.size(), std::string_view());
        for (const NoteSpan& n : scratch.notes)
            scratch.noteTexts[n.position] = std::string_view(
                reinterpret_cast<const char*>(n.begin), static_cast<std::size_t>(n.end - n.begin));
        word.Notes.Make(scratch.noteTexts.size(),
                        [&](std::size_t k) { return scratch.noteTexts[k]; });
    }
}

// The first bytes of a file handed over in chunks, enough to check its header: the header
// text must stand alone, followed by a byte below 09 or by the end of the file.
class THeadCheck {
  public:
    void Take(std::string_view piece) {
        const std::size_t wanted = Header.size() + 1;
        if (head_.size() < wanted) head_.append(piece.substr(0, wanted - head_.size()));
    }
    // Whether the bytes seen so far already settle it: a wrong header is known at once.
    bool Wrong() const { return head_.size() > Header.size() && !Matches(); }
    bool Matches() const { return Text() == Header || Text() == AnyScriptHeader; }
    // The encoding the header announces, once it Matches.
    Platform::TextEncoding Encoding() const {
        return Text() == AnyScriptHeader ? Platform::TextEncoding::Utf8
                                         : Platform::TextEncoding::CodePage;
    }

  private:
    std::string_view Text() const {
        const Byte* data = reinterpret_cast<const Byte*>(head_.data());
        const Byte* stop = ReadText(data, data + head_.size());
        return std::string_view(head_.data(), static_cast<std::size_t>(stop - data));
    }

    std::string head_;
};

std::size_t CountRecords(std::string_view bytes) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = p + bytes.size();
    std::size_t n = 0;
    while ((p = static_cast<const Byte*>(
                std::memchr(p, TagRecord, static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

// ---- Writing ----

// The writer puts bytes at a cursor into memory reserved whole in advance (RecordRoom gives the
// most a record can take), which is several times faster than growing a string byte by byte.

char* PutByte(char* at, std::uint8_t byte) {
    *at = static_cast<char>(byte);
    return at + 1;
}

char* PutText(char* at, std::string_view text) {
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
    for (const std::string_view note : w.Notes) room += note.size();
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
    // The notes walked beside the links: a note is found only by walking those before it.
    auto notes = w.Notes.begin();
    for (std::size_t k = 0; k < w.Equls.size(); ++k) {
        at = PutByte(at, TagEqu);
        at = PutHex(at, w.Equls[k]);
        std::string_view note;
        if (notes != w.Notes.end()) note = *notes++;
        if (!note.empty()) {
            at = PutByte(at, TagNote);
            at = PutText(at, note);
        }
    }
    if (!w.Equls.empty()) at = PutByte(at, RecordEnd);
    return at;
}

// Whether the word's record reads back as the same word: no text holds a byte below 09 (the
// marks), and the language is no record mark. A table that breaks this is never written.
// Eight bytes at a time, since every save looks at every text: a byte below 09 in a word of
// eight sets that byte's top bit in (x - 09...09) & ~x.
bool HoldsMark(std::string_view text) {
    constexpr std::uint64_t Nines = 0x0909090909090909ull, Tops = 0x8080808080808080ull;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        if ((x - Nines) & ~x & Tops) return true;
    }
    for (; left > 0; ++p, --left)
        if (static_cast<Byte>(*p) < FirstTextByte) return true;
    return false;
}

bool ReadsBack(const TVocWord& w) {
    if (w.Lang == TagRecord || HoldsMark(w.Word) || HoldsMark(w.Pron)) return false;
    return std::none_of(w.Notes.begin(), w.Notes.end(), HoldsMark);
}

// Room for a table of `records` words and the words added in the session to come, so that the
// first of them does not move the whole table; memory that is not used is never touched. Not in
// large pages: where the system has to gather them first, the table's first touch waits for it,
// up to tens of milliseconds, where pages of 4 KiB touched on every core take a few.
void ReserveForLoad(TVocabulary& words, std::size_t records) {
    words.reserve(records + records / 16 + 16);
}

// Builds the words of a file handed over in chunks: every byte 01 begins a record, which
// runs to the next 01 or to the end of the file, wherever the chunks are cut. Bytes before the
// first 01 (the header among them) are no record. A record cut by the end of a chunk is
// gathered until its end arrives; all others are parsed where they stand.
class TRecordReader {
  public:
    // Into the words into[0 .. count) of a table made at its size: the records of one part of a
    // file, read beside the others; FinishPart tells whether the part held just as many.
    TRecordReader(TVocWord* into, std::size_t count) : slots_(into), slotCount_(count) {}

    // `records`: how many the file holds, counted before.
    explicit TRecordReader(std::size_t records) { ReserveForLoad(words_, records); }

    void Take(std::string_view piece) {
        const Byte* p = reinterpret_cast<const Byte*>(piece.data());
        const Byte* end = p + piece.size();
        if (inRecord_) {
            const Byte* next = FindRecordByte(p, end);
            carry_.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(next - p));
            if (next == end) return;
            TakeCarried();
            p = next;
        } else {
            p = FindRecordByte(p, end);
            if (p == end) return;
            inRecord_ = true;
        }
        // p stands on a 01.
        for (;;) {
            const Byte* begin = p + 1;
            const Byte* next = FindRecordByte(begin, end);
            if (next == end) {
                carry_.assign(reinterpret_cast<const char*>(begin),
                              static_cast<std::size_t>(end - begin));
                return;
            }
            AddWord(begin, next);
            p = next;
        }
    }

    // For a reader into slots: the end of its part ends its last record. True when the part
    // filled its slots exactly; gives the highest id read.
    bool FinishPart(std::int32_t& highest) {
        if (inRecord_) TakeCarried();
        inRecord_ = false;
        highest = highest_;
        return !overflow_ && slotsUsed_ == slotCount_;
    }

    // The end of the file ends the last record. Gives the words and the id NextFreeId would
    // give for them.
    void Finish(TVocabulary& words, std::int32_t& nextFree) {
        if (inRecord_) TakeCarried();
        inRecord_ = false;
        words.swap(words_);
        nextFree = static_cast<std::int32_t>(static_cast<std::uint32_t>(highest_) + 1u);
    }

  private:
    static const Byte* FindRecordByte(const Byte* p, const Byte* end) {
        const void* at = std::memchr(p, TagRecord, static_cast<std::size_t>(end - p));
        return at ? static_cast<const Byte*>(at) : end;
    }

    void TakeCarried() {
        const Byte* begin = reinterpret_cast<const Byte*>(carry_.data());
        AddWord(begin, begin + carry_.size());
        carry_.clear();
    }

    // Into slots, each word is parsed where it stays. Otherwise it is built in one place that
    // stays in the cache and moved into the table, which saves clearing every new entry first.
    void AddWord(const Byte* begin, const Byte* end) {
        if (slots_) {
            if (slotsUsed_ == slotCount_) {
                overflow_ = true;
                return;
            }
            TVocWord& slot = slots_[slotsUsed_++];
            ParseWord(begin, end, slot, scratch_);
            highest_ = std::max(highest_, slot.Id);
            return;
        }
        ParseWord(begin, end, word_, scratch_);
        highest_ = std::max(highest_, word_.Id);
        words_.push_back(std::move(word_));
        word_.Word.clear();
        word_.Pron.clear();
        word_.Id = 0;
        word_.Equls.clear();
        word_.Score = 0;
        word_.Lang = 0;
        word_.Notes.clear();
    }

    TVocWord* slots_ = nullptr;
    std::size_t slotCount_ = 0;
    std::size_t slotsUsed_ = 0;
    bool overflow_ = false;
    TVocabulary words_;
    Scratch scratch_;
    TVocWord word_;
    std::string carry_;
    bool inRecord_ = false;
    std::int32_t highest_ = 0;
};

std::string AnyScriptText(const std::string& classic) {
    return Platform::Encode(Platform::Decode(classic, Platform::TextEncoding::CodePage),
                            Platform::TextEncoding::Utf8);
}

std::size_t WordsToSave() {
    return std::min(Vocabulary.size(), static_cast<std::size_t>(std::max(WordCount, 0)));
}

// The records of words[from .. to) into `out`, at its end. False, with nothing of them kept,
// when a word would not read back.
bool AppendRecords(const TVocabulary& words, std::size_t from, std::size_t to, std::string& out) {
    std::size_t room = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (!ReadsBack(words[i])) return false;
        room += RecordRoom(words[i]);
    }
    const std::size_t start = out.size();
    out.resize(start + room);
    char* at = out.data() + start;
    for (std::size_t i = from; i < to; ++i) at = WriteWord(at, words[i]);
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

// Words whose records make about half a mebibyte, a chunk of a big save.
constexpr std::size_t WordsPerPiece = std::size_t{1} << 14;

// Makes the file's bytes in chunks and hands each to `write`, in order: a save then needs no
// buffer the size of the file. A small table's chunks are of up to a mebibyte (or one record,
// when a record is bigger); a big table's are of WordsPerPiece words, made on every core and
// written in order as they come. Stops with false as soon as `write` does or a word would not
// read back.
template <class Write>
bool WritePieces(const TVocabulary& words, std::size_t count, Platform::TextEncoding encoding,
                 Write&& write) {
    const std::string_view header = HeaderOf(encoding);
    const std::size_t pieces = (count + WordsPerPiece - 1) / WordsPerPiece;
    if (pieces < 2 || Platform::Cores() < 2) {
        // About what a small vocabulary needs, so that it is not given a whole chunk.
        std::string piece(std::min(PieceSize, Header.size() + count * 64), '\0');
        std::size_t used = static_cast<std::size_t>(
            std::copy(header.begin(), header.end(), piece.data()) - piece.data());
        for (std::size_t i = 0; i < count; ++i) {
            const TVocWord& word = words[i];
            if (!ReadsBack(word)) return false;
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
    if (!write(header)) return false;
    return Platform::MakeInOrderOnCores(
        pieces,
        [&](std::size_t k, std::string& into) {
            const std::size_t from = k * WordsPerPiece;
            return AppendRecords(words, from, std::min(count, from + WordsPerPiece), into);
        },
        [&](std::string_view piece) { return write(piece); });
}

}  // namespace

bool ParseVocabularyInPieces(std::string_view bytes, std::size_t pieceSize, TVocabulary& words,
                             Platform::TextEncoding* encoding) {
    pieceSize = std::max<std::size_t>(pieceSize, 1);
    THeadCheck head;
    std::size_t records = 0;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        head.Take(bytes.substr(at, pieceSize));
        records += CountRecords(bytes.substr(at, pieceSize));
    }
    if (!head.Matches()) return false;
    if (encoding) *encoding = head.Encoding();
    TRecordReader reader(records);
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        reader.Take(bytes.substr(at, pieceSize));
    std::int32_t nextFree = 0;
    reader.Finish(words, nextFree);
    return true;
}

bool ParseVocabulary(std::string_view bytes, TVocabulary& words, Platform::TextEncoding* encoding) {
    return ParseVocabularyInPieces(bytes, std::max<std::size_t>(bytes.size(), 1), words, encoding);
}

std::string VocabularyBytes() {
    const std::size_t count = WordsToSave();
    std::size_t room = Header.size();
    for (std::size_t i = 0; i < count; ++i) room += RecordRoom(Vocabulary[i]);
    std::string out;
    out.reserve(room);
    Platform::PreferLargePages(out.data(), room);
    WritePieces(Vocabulary, count, Platform::VocabularyEncoding(), [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

namespace {

// A file beyond this is no learner's vocabulary (twenty times the largest measured): loading it
// would take the machine's memory, so it is refused before it is read.
constexpr std::int64_t LargestFile = std::int64_t{1} << 30;

// The version of the file last loaded or saved, so that a save notices another program's.
struct TLoaded {
    std::string name;
    std::optional<Platform::FileStamp> stamp;
    // The table as it was then, for FileOfTable.
    std::uint64_t orderVersion = 0;
    std::size_t words = 0;
} loaded;

// Known by its absolute path: the same name in another folder is another file.
std::string AbsoluteName(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

void Remember(const std::string& name, std::optional<Platform::FileStamp> stamp) {
    loaded.name = AbsoluteName(name);
    loaded.stamp = stamp;
    loaded.orderVersion = WordOrderVersion();
    loaded.words = Vocabulary.size();
}

// What the counting pass notes of the file: the records, and where the chunks that hold one
// begin their first, with how many come before it. Enough to hand whole records to the cores.
struct TRecordMap {
    std::size_t records = 0;
    std::uint64_t size = 0;
    std::vector<std::uint64_t> starts;
    std::vector<std::size_t> before;

    void Take(std::string_view piece) {
        if (const void* first = std::memchr(piece.data(), TagRecord, piece.size())) {
            starts.push_back(
                size + static_cast<std::uint64_t>(static_cast<const char*>(first) - piece.data()));
            before.push_back(records);
        }
        records += CountRecords(piece);
        size += piece.size();
    }
};

// Below this a file is read on one core: threads would cost more than they bring.
constexpr std::uint64_t PartsFrom = std::uint64_t{4} << 20;

// The counting pass of a big file on every core, `size` bytes as its stamp says: each core reads
// its own run of chunks, cut where the one-core pass cuts them, and the map is put together in
// their order. False when the header is wrong or a chunk cannot be read whole: the one-core
// pass then runs and tells the learner what is wrong.
bool CountInParts(const std::string& name, std::uint64_t size, TRecordMap& map,
                  Platform::TextEncoding& encoding) {
    const std::size_t count = static_cast<std::size_t>((size + PieceSize - 1) / PieceSize);
    if (Platform::Cores() < 2 || count < 2) return false;
    // A file of another kind is told from its first bytes, before the rest is read.
    THeadCheck first;
    Platform::ReadFileRangeInPieces(name, 0, Header.size() + 1, PieceSize,
                                    [&first](std::string_view bytes) {
                                        first.Take(bytes);
                                        return true;
                                    });
    if (!first.Matches()) return false;
    // Each chunk's own map, its places counted from the file's start.
    std::vector<TRecordMap> pieces(count);
    for (std::size_t k = 0; k < count; ++k) pieces[k].size = k * std::uint64_t{PieceSize};
    THeadCheck head;
    Platform::ForRangesOnCores(count, 1, [&](std::size_t begin, std::size_t end) {
        std::uint64_t at = begin * std::uint64_t{PieceSize};
        const std::uint64_t stop = std::min<std::uint64_t>(size, end * std::uint64_t{PieceSize});
        // A chunk that cannot be read leaves its bytes short, which is checked below.
        Platform::ReadFileRangeInPieces(
            name, at, stop - at, PieceSize, [&](std::string_view bytes) {
                while (!bytes.empty()) {
                    const auto k = static_cast<std::size_t>(at / PieceSize);
                    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(
                        bytes.size(), (k + 1) * std::uint64_t{PieceSize} - at));
                    if (k == 0) head.Take(bytes.substr(0, part));
                    pieces[k].Take(bytes.substr(0, part));
                    at += part;
                    bytes.remove_prefix(part);
                }
                return true;
            });
    });
    for (std::size_t k = 0; k < count; ++k)
        if (pieces[k].size != std::min<std::uint64_t>(size, (k + 1) * std::uint64_t{PieceSize}))
            return false;
    if (!head.Matches()) return false;
    // A chunk read in several reads noted a place for each: its first is the chunk's.
    for (const TRecordMap& piece : pieces) {
        if (!piece.starts.empty()) {
            map.starts.push_back(piece.starts.front());
            map.before.push_back(map.records);
        }
        map.records += piece.records;
    }
    map.size = size;
    encoding = head.Encoding();
    // Read whole, as the one-core pass would have: whether it is usable is the caller's to say.
    Platform::ForgetUnreadable(name);
    return true;
}

// A big file is parsed on every core straight into `table`, made at its size: each core reads
// its own run of chunks, records from the first 01 of its first chunk to the first of the next
// core's. False when the file no longer fits what the counting pass saw (replaced in between):
// the caller reads it the usual way then.
bool ParseInParts(const std::string& name, const TRecordMap& map, TVocabulary& table,
                  std::int32_t& highest) {
    const std::size_t parts = std::min(Platform::Cores(), map.starts.size());
    if (parts < 2) return false;
    std::vector<std::size_t> first(parts + 1);
    for (std::size_t k = 0; k <= parts; ++k) first[k] = map.starts.size() * k / parts;
    std::vector<char> filled(parts, 0);
    std::vector<std::int32_t> highestOf(parts, 0);
    Platform::ForRangesOnCores(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t from = map.before[first[k]];
            const std::size_t to = k + 1 < parts ? map.before[first[k + 1]] : map.records;
            const std::uint64_t offset = map.starts[first[k]];
            const std::uint64_t stop = k + 1 < parts ? map.starts[first[k + 1]] : map.size;
            TRecordReader reader(table.data() + from, to - from);
            const bool read = Platform::ReadFileRangeInPieces(
                name, offset, stop - offset, PieceSize, [&reader](std::string_view piece) {
                    reader.Take(piece);
                    return true;
                });
            filled[k] = read && reader.FinishPart(highestOf[k]);
        }
    });
    if (std::find(filled.begin(), filled.end(), 0) != filled.end()) return false;
    highest = *std::max_element(highestOf.begin(), highestOf.end());
    return true;
}

// Whether the file was cut inside its last record (a full disk, a copy stopped): that record
// lacks a field the writer puts in every record (id, language, score) while the first record
// has it, ends on a tag without its content or half a score, or has equivalents without the
// end byte that the first record's equivalents have. Records made by hand are judged by the
// first one, so that a file of them is not taken for a cut one.
bool EndsInsideRecord(const std::string& name, std::uint64_t size) {
    constexpr std::uint64_t Looked = 64 * 1024;  // a longer last record is not judged
    const auto read = [&name](std::uint64_t from, std::uint64_t length) {
        std::string bytes;
        Platform::ReadFileRangeInPieces(name, from, length, PieceSize, [&](std::string_view piece) {
            bytes.append(piece);
            return true;
        });
        return bytes;
    };
    const std::string head = read(0, std::min(size, Looked));
    const std::string tail = size <= Looked ? head : read(size - Looked, Looked);
    const std::size_t firstStart = head.find(static_cast<char>(TagRecord));
    const std::size_t lastStart = tail.rfind(static_cast<char>(TagRecord));
    if (firstStart == std::string::npos || lastStart == std::string::npos) return false;
    const std::size_t firstEnd = head.find(static_cast<char>(TagRecord), firstStart + 1);
    const std::string_view first = std::string_view(head).substr(
        firstStart + 1,
        firstEnd == std::string::npos ? std::string::npos : firstEnd - firstStart - 1);
    const std::string_view last = std::string_view(tail).substr(lastStart + 1);
    const auto has = [](std::string_view record, Byte tag) {
        return record.find(static_cast<char>(tag)) != std::string_view::npos;
    };
    for (const Byte tag : {TagId, TagLang, TagScore})
        if (has(first, tag) && !has(last, tag)) return true;
    if (!last.empty()) {
        const auto end = static_cast<Byte>(last.back());
        if (end >= TagWord && end <= TagScore) return true;
        if (last.size() >= 2 && static_cast<Byte>(last[last.size() - 2]) == TagScore) return true;
    }
    const bool firstEnds = !first.empty() && first.back() == '\0';
    return has(last, TagEqu) && has(first, TagEqu) && firstEnds &&
           (last.empty() || last.back() != '\0');
}

enum class TSettled { Save, Reloaded, Failed };

std::function<bool(const std::string&)>& ChangedFileMerge() {
    static std::function<bool(const std::string&)> merge;
    return merge;
}

// A version read (at a load, or taken in from another writer) is the last one this device saw in
// sync: another device's version is merged against it. Its own saves are not: the other device
// has not seen them, and its conflict copies start from before them.
void KeepInSync(const std::string& name) { Platform::KeepSyncBase(name); }

// Another program's version of the file is never overwritten unasked: the learner keeps it
// beside, or takes it instead of the changes made here.
TSettled SettleChangedFile(const std::string& name) {
    if (loaded.name != AbsoluteName(name) || !loaded.stamp) return TSettled::Save;
    const std::optional<Platform::FileStamp> now = Platform::StampOf(name);
    if (!now || *now == *loaded.stamp) return TSettled::Save;
    // With the version both started from at hand, the other version is merged into the table.
    if (ChangedFileMerge() && ChangedFileMerge()(name)) return TSettled::Save;
    const std::string shown = VocSettings.VocFileName();
    const std::string suffix = Platform::FreeAsideSuffix(name, "changed");
    const bool keepMine = Platform::dialogs().Question(
        "The vocabulary file \"" + shown +
        "\" was changed outside Tolvane since it was read.\r"
        "Yes: save this vocabulary and keep the other version as \"" +
        shown + suffix + "\".\rNo: load the other version; the changes made here are dropped.");
    if (!keepMine) {
        LoadVocabulary();
        return TSettled::Reloaded;
    }
    return Platform::KeepAside(name, suffix) ? TSettled::Save : TSettled::Failed;
}

}  // namespace

void LoadVocabulary() {
    WaitForTableWork();
    // Another file, or another version of it: the steps of this run were steps on the table
    // that was there, even when this one cannot be read.
    ForgetHistory();
    const std::string name = Platform::NativeName(VocSettings.VocFileName());
    try {
        if (const auto size = Platform::RegularFileSize(name); size && *size > LargestFile) {
            Platform::MarkUnreadable(name);
            Platform::ShowMessage("Out of memory");
            return;
        }
        const std::optional<Platform::FileStamp> stamp = Platform::StampOf(name);
        // Read twice, a chunk at a time: once to check the header and count the records, so
        // that the table is made once at its size, and once to build the words. The file is
        // never held whole, which keeps a big load's peak memory to the table. Each pass checks
        // the header, from the first bytes on: the file might have been replaced in between.
        const auto pass = [&name](const auto& take, Platform::TextEncoding* encoding) {
            THeadCheck head;
            const auto both = [&](std::string_view piece) {
                head.Take(piece);
                if (head.Wrong()) return false;
                take(piece);
                return true;
            };
            if (!Platform::ReadFileInPieces(name, PieceSize, both)) {
                Remember(name, std::nullopt);
                Platform::ShowMessage("Vocabulary file not exist");
                return false;
            }
            if (!head.Matches()) {
                Remember(name, std::nullopt);
                Platform::MarkUnreadable(name);
                Platform::ShowMessage("File Header Error...(vocabulary)");
                return false;
            }
            if (encoding) *encoding = head.Encoding();
            return true;
        };
        TRecordMap map;
        Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
        const bool counted =
            stamp && static_cast<std::uint64_t>(stamp->size) >= PartsFrom &&
            CountInParts(name, static_cast<std::uint64_t>(stamp->size), map, encoding);
        if (!counted) {
            map = TRecordMap();
            if (!pass([&map](std::string_view piece) { map.Take(piece); }, &encoding)) return;
        }
        const std::size_t records = map.records;
        // A table that would take half the machine's memory is refused before it is made: the
        // system would rather end the program than fail the allocation.
        const std::size_t memory = Platform::PhysicalMemory();
        if (memory > 0 && records > memory / 2 / sizeof(TVocWord)) throw std::bad_alloc();
        // The new table is built aside and swapped in whole, so running out of memory
        // leaves the old one.
        TVocabulary fresh;
        std::int32_t nextFree = 0;
        if (map.size >= PartsFrom) {
            ReserveForLoad(fresh, records);
            Platform::TouchOnCores(fresh.data(), records * sizeof(TVocWord));
            fresh.resize(records);  // within the capacity, empty words the cores then fill
            std::int32_t highest = 0;
            if (ParseInParts(name, map, fresh, highest) && Platform::StampOf(name) == stamp)
                nextFree = static_cast<std::int32_t>(static_cast<std::uint32_t>(highest) + 1u);
            else
                TVocabulary().swap(fresh);
        }
        if (fresh.empty()) {
            TRecordReader reader(records);
            Platform::TextEncoding built = encoding;
            if (!pass([&reader](std::string_view piece) { reader.Take(piece); }, &built)) return;
            // Replaced in between by a file of the other kind: its texts would be read wrongly.
            if (built != encoding) {
                Remember(name, std::nullopt);
                Platform::MarkUnreadable(name);
                Platform::ShowMessage("File Header Error...(vocabulary)");
                return;
            }
            reader.Finish(fresh, nextFree);
        }
        BeforeWordsGo();
        Vocabulary.swap(fresh);
        Platform::SetVocabularyEncoding(encoding);
        WordCount = static_cast<std::int32_t>(Vocabulary.size());
        if (!Vocabulary.empty()) NextId = nextFree;
        TableReplaced();
        Remember(name, stamp);
        if (!Vocabulary.empty() && EndsInsideRecord(name, map.size)) {
            // Read as far as it goes; the file is kept as it is before a save replaces it.
            Platform::MarkUnreadable(name);
            Platform::ShowMessage("The vocabulary file \"" + VocSettings.VocFileName() +
                                  "\" ends inside its last word, as a file cut short does. "
                                  "Tolvane keeps this file under another name before it next "
                                  "saves the vocabulary.");
        } else {
            KeepInSync(name);
        }
    } catch (const std::bad_alloc&) {
        Platform::MarkUnreadable(name);
        Platform::ShowMessage("Out of memory");
    }
}

std::optional<TTableFile> FileOfTable() {
    if (!loaded.stamp || loaded.orderVersion != WordOrderVersion() ||
        loaded.words != Vocabulary.size() || WordsToSave() != Vocabulary.size())
        return std::nullopt;
    return TTableFile{loaded.name, *loaded.stamp};
}

bool SaveVocabulary() {
    try {
        const std::string name = Platform::NativeName(VocSettings.VocFileName());
        const TSettled settled = SettleChangedFile(name);
        if (settled == TSettled::Reloaded) return false;
        const auto produce = [](const Platform::WritePieceFn& write) {
            return WritePieces(Vocabulary, WordsToSave(), Platform::VocabularyEncoding(), write);
        };
        if (settled == TSettled::Save && Platform::ReplaceFileWith(name, produce)) {
            Remember(name, Platform::StampOf(name));
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    Platform::ShowMessage("Voc. file can't be created");
    return false;
}

bool ChangedOnDisk() {
    if (!loaded.stamp) return false;
    const std::optional<Platform::FileStamp> now = Platform::StampOf(loaded.name);
    return now && !(*now == *loaded.stamp);
}

void TookFileVersion(const std::string& name) {
    if (loaded.name != AbsoluteName(name)) return;
    const std::uint64_t order = loaded.orderVersion;
    const std::size_t words = loaded.words;
    Remember(name, Platform::StampOf(name));
    KeepInSync(name);
    // The table's texts are no longer that file's word for word.
    loaded.orderVersion = order;
    loaded.words = words;
}

void SetChangedFileMerge(std::function<bool(const std::string& name)> merge) {
    ChangedFileMerge() = std::move(merge);
}

bool SaveAnyScriptCopy(const std::string& name) {
    try {
        TVocabulary copy(Vocabulary.begin(),
                         Vocabulary.begin() + static_cast<std::ptrdiff_t>(WordsToSave()));
        if (Platform::VocabularyEncoding() == Platform::TextEncoding::CodePage)
            for (TVocWord& word : copy) {
                for (TWordText* text : {&word.Word, &word.Pron}) *text = AnyScriptText(text->str());
                std::vector<std::string> notes;
                for (const std::string_view note : word.Notes)
                    notes.push_back(AnyScriptText(std::string(note)));
                word.Notes.Make(notes.size(),
                                [&](std::size_t k) { return std::string_view(notes[k]); });
            }
        const auto produce = [&copy](const Platform::WritePieceFn& write) {
            return WritePieces(copy, copy.size(), Platform::TextEncoding::Utf8, write);
        };
        if (Platform::ReplaceFileWith(name, produce)) return true;
    } catch (const std::bad_alloc&) {
    }
    Platform::ShowMessage("Voc. file can't be created");
    return false;
}

bool HasVocabularyHeader(const std::string& path) {
    // A quiet read: a file that is not a vocabulary is not one of the learner's unreadable files.
    std::string head;
    return Platform::ReadFileRangeInPieces(path, 0, Header.size(), Header.size(),
                                           [&head](std::string_view piece) {
                                               head += piece;
                                               return true;
                                           }) &&
           (head == Header || head == AnyScriptHeader);
}

}  // namespace VocEngine
