#pragma once
// The vocabulary engine: the word table and its operations, the vocabulary file, the
// vocabulary settings (voc.ini) and the language set (langset.cfg).
// Texts are byte strings in the program's code page and are compared byte for byte.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Equls.h"
#include "engine/IdIndex.h"
#include "engine/WordText.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

namespace VocEngine {

using TBuffer = std::vector<std::uint8_t>;

struct TVocWord {
    TWordText Word;
    TWordText Pron;
    TEquls Equls;
    std::int32_t Id = 0;
    std::uint8_t Score = 0;
    std::uint8_t Lang = 0;
    TNotes Notes;  // Notes[k] belongs to Equls[k]; may be shorter than Equls
};
// A million words are held at once: every byte of a word is a megabyte of the table.
static_assert(sizeof(TVocWord) == 64);
// Notes is kept short: the engine leaves it empty while every note of a word is empty, and
// makes it as long as Equls once one is not. A missing entry is an empty note, so read and
// write notes through these two.
std::string_view NoteOf(const TVocWord& word, std::size_t k);
void SetNote(TVocWord& word, std::size_t k, std::string_view note);

constexpr std::uint8_t HiddenScore = 255;
constexpr std::uint8_t UniversalLang = 255;

// ---- The word table ----
// The engine's state as one object: the table, its two counters and the id index that the
// table's operations keep. The design's globals below are names for its parts.
struct TVocState {
    TVocabulary Words;
    std::int32_t Count = 0;  // always Words.size()
    std::int32_t Next = 0;
    TIdIndex Ids;
};
extern TVocState VocState;
inline TVocabulary& Vocabulary = VocState.Words;
inline std::int32_t& WordCount = VocState.Count;
inline std::int32_t& NextId = VocState.Next;

// A table filled outside the engine's operations (a test, a benchmark, a fuzz target): its
// id index is rebuilt at the next lookup.
void TableReplaced();

// Work on the table just read, begun on another thread while the calling one goes on (the start
// makes its windows meanwhile): `more` (the lists' order), which must only read the table, and
// beside it the id map, once the memory the load freed is returned to the system. Nothing may
// change the table until WaitForTableWork, which the start calls before its event loop runs;
// IndexOfId and the operations below that change the table wait for the work themselves. An
// exception of `more` is dropped: what it built is built again when it is next asked for.
void BeginTableWork(std::function<void()> more);
void WaitForTableWork();

// Counts the changes after which an order of the table's words made before no longer holds: a
// word's text or language changed, words taken away, another table. Words appended at the end
// leave it as it is, so that such an order can take them in.
std::uint64_t WordOrderVersion();
void WordOrderChanged() noexcept;
// Room for the table to hold `words` words without moving again; throws std::bad_alloc
// before changing anything.
void ReserveWords(std::size_t words);

// marks[i] = markOf(Vocabulary[i]) for every word, the table read front to back on every core:
// a window's lists look through a million words at each refill. `marks` keeps its memory
// between calls.
void MarkWords(std::vector<std::uint8_t>& marks,
               const std::function<std::uint8_t(const TVocWord&)>& markOf);

// Called before ClearVocabulary, and a load that has read its file, replace the table's words:
// what still shows them (a list not filled again yet) keeps copies of their texts then. Must not
// throw.
void SetBeforeWordsGo(std::function<void()> call);
// The engine's own call of it, in the operations that replace the words.
void BeforeWordsGo() noexcept;

// The operations below that change words tell the undo history (engine/History.h) before
// they write; ClearVocabulary, TableReplaced and LoadVocabulary forget it.
void ClearVocabulary();
// Appends a word; returns its index and sets `Id` to its new id. "Out of memory" leaves the
// table and both counters as they were, sets `Id` to 0 and returns -1.
std::int32_t AddWord(std::string_view Word, std::uint8_t Lang, std::string_view Pron,
                     const TEquls& Equls, std::int32_t& Id, const TNotes& Notes);
void AddEquls(std::int32_t Index, const TEquls& Ids, const TNotes& Notes);
void ModifyWord(const std::string& OrigWord, const std::string& NewWord, const std::string& NewPron,
                std::uint8_t SearchLang, std::uint8_t NewLang);
void HideWord(const std::string& Word, std::uint8_t Lang);
void RefreshWord(const std::string& Word, std::uint8_t Lang);
// The Score of the word at a valid `index`; inside an undo step the one it replaces is recorded.
void SetScore(std::int32_t index, std::uint8_t score);
// The note of link `k` of the word at a valid `index`, with Notes resized to Equls' length; a `k`
// past the links stores no note. Inside an undo step the notes it replaces are recorded.
void SetLinkNote(std::int32_t index, std::size_t k, std::string_view note);
// The text, pronunciation and language of the word at a valid `index`, its links and notes
// kept; inside an undo step the word it replaces is recorded.
void SetWordText(std::int32_t index, std::string_view Word, std::string_view Pron,
                 std::uint8_t Lang);
void CutEqu(const std::string& Word, std::uint8_t Lang, const std::string& EquWord,
            std::uint8_t EquLang);
std::int32_t FindWord(std::string_view Word, std::uint8_t Lang, std::int32_t& Id);
// Through the map that ClearVocabulary, AddWord and LoadVocabulary keep; code that fills
// Vocabulary itself calls TableReplaced, and nothing changes a word's Id in place.
std::int32_t IndexOfId(std::int32_t Id);
bool FindEqu(const TEquls& Equls, std::int32_t Id, std::int32_t& Pos);
std::int32_t NextFreeId();
void GetPron(const std::string& Word, std::uint8_t Lang, std::string& Pron);

// ---- The vocabulary file ----
void LoadVocabulary();
// True when the file was written; false once a box has said why not, or when the learner took
// another program's version of the file instead (the table is that version then).
bool SaveVocabulary();
// A save that finds the file changed by another writer since it was read or saved (a sync tool
// brought another device's version) first calls `merge` with the file's native name: true when
// it merged that version into the table, which is then saved without a question.
void SetChangedFileMerge(std::function<bool(const std::string& name)> merge);
// The table has taken in the version of the file in use that is on disk now (merged it): that
// version is the one known since, and the one this device saw in sync.
void TookFileVersion(const std::string& name);
// The file the table was last read from or saved to has another version on disk since.
bool ChangedOnDisk();
// Whether the regular file `path` (a native name) begins with the header of a vocabulary of
// either kind: what tells a vocabulary from another file of the same name (a sound *.voc).
bool HasVocabularyHeader(const std::string& path);

// The vocabulary file the table was last read from or saved to, while the table still holds its
// texts word for word in their places (since then no text or language changed, and no word was
// added or taken away; scores may have): its absolute native name and its stamp at that time.
// Nothing when the table is no file's.
struct TTableFile {
    std::string Name;
    Platform::FileStamp Stamp;
};
std::optional<TTableFile> FileOfTable();

// A vocabulary keeps its texts in the code page or, in a vocabulary for any script, in UTF-8
// (Platform::VocabularyEncoding, which LoadVocabulary sets from the file's header and the save
// writes as its header; ClearVocabulary starts a classic one).

// The same format without the file, for benchmarks and fuzzing. ParseVocabulary builds the
// words of a file's bytes into `words` (replacing its contents) and returns false, leaving
// `words` as it was, when the header is wrong; `encoding` (when given) gets the header's.
// VocabularyBytes gives what SaveVocabulary writes.
bool ParseVocabulary(std::string_view bytes, TVocabulary& words,
                     Platform::TextEncoding* encoding = nullptr);
std::string VocabularyBytes();

// Writes the table as a vocabulary for any script to the file `name` (a native name), its texts
// turned from the code page into UTF-8 where the table is a classic one; the table and its own
// file stay as they are. False, reported, when it cannot be written.
bool SaveAnyScriptCopy(const std::string& name);

// ---- voc.ini ----
class TVocSettings {
  public:
    static constexpr std::size_t Size = 289;
    std::array<std::uint8_t, Size> Bytes{};

    std::string VocFileName() const;
    void SetVocFileName(const std::string& name);  // cut to 255
    std::string Lang1Name() const;
    void SetLang1Name(const std::string& name);  // cut to 15
    std::string Lang2Name() const;
    void SetLang2Name(const std::string& name);  // cut to 15
    std::uint8_t StartPage() const;
    void SetStartPage(std::uint8_t page);

    // Takes the first Size bytes of a file's contents (all of a shorter one; the bytes after
    // them keep what they held). True when they made a whole record.
    bool Assign(std::string_view bytes);
};
extern TVocSettings VocSettings;

void LoadVocIni();
void SaveVocIni();

// ---- langset.cfg ----
class TLangSet {
  public:
    static constexpr std::size_t Size = 344;
    static constexpr int Slots = 20;
    std::array<std::uint8_t, Size> Bytes{};

    // Slots count from 1 to 20.
    std::uint8_t Id(int slot) const;
    void SetId(int slot, std::uint8_t id);
    std::string Name(int slot) const;
    void SetName(int slot, const std::string& name);  // cut to 15
    bool HasMagic() const;
    void SetMagic();
    // The slot of the first language whose id a vocabulary file cannot carry (01, its record
    // mark, which an older or hand-made set may hold): every save of a word of it would fail.
    // 0 when there is none.
    int SlotOfUncarriedId() const;

    // Takes the first Size bytes of a file's contents (all of a shorter one; the bytes after
    // them keep what they held). True when they made a whole record.
    bool Assign(std::string_view bytes);
};
extern TLangSet LangSet;

void LoadLangSet();
// True when the file was written; false once a box has said why not.
bool SaveLangSet();
void ClearLangSet();
void AddLanguage();
void DeleteLanguage(std::uint8_t Slot);
std::uint8_t LangIdOf(const std::string& Name);

}  // namespace VocEngine
