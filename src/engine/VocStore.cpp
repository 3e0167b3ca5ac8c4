// The word table and the operations that look words up and change them.
#include <algorithm>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>

#include "engine/History.h"
#include "engine/VocEngine.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Parallel.h"

namespace VocEngine {

TVocState VocState;

namespace {
std::uint64_t wordOrderVersion = 0;
// Joined at the latest when the program ends, whatever way it ends.
struct TTableWork {
    std::thread thread;
    ~TTableWork() {
        if (thread.joinable()) thread.join();
    }
} tableWork;
thread_local bool onTableWork = false;
}  // namespace

void BeginTableWork(std::function<void()> more) {
    WaitForTableWork();
    try {
        tableWork.thread = std::thread([more = std::move(more)] {
            onTableWork = true;
            // The id map beside the order, on a thread of its own: each is a few passes through
            // the table, and the windows wait for both.
            std::thread ids;
            try {
                ids = std::thread([] {
                    // What the load's threads freed (their read buffers) would stay with them.
                    Platform::GiveFreedMemoryBack();
                    VocState.Ids.Find(Vocabulary, 0);  // the first lookup builds the map
                });
            } catch (const std::system_error&) {
            }
            try {
                if (more) more();
            } catch (...) {
            }
            if (ids.joinable()) {
                ids.join();
            } else {
                Platform::GiveFreedMemoryBack();
                VocState.Ids.Find(Vocabulary, 0);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work is done where it is first needed.
    }
}

void WaitForTableWork() {
    if (!onTableWork && tableWork.thread.joinable()) tableWork.thread.join();
}

void TableReplaced() {
    WaitForTableWork();
    VocState.Ids.Forget();
    ForgetHistory();
    WordOrderChanged();
}

std::uint64_t WordOrderVersion() { return wordOrderVersion; }

void WordOrderChanged() noexcept { ++wordOrderVersion; }

void MarkWords(std::vector<std::uint8_t>& marks,
               const std::function<std::uint8_t(const TVocWord&)>& markOf) {
    marks.resize(Vocabulary.size());
    Platform::ForRangesOnCores(Vocabulary.size(), 1u << 16,
                               [&](std::size_t begin, std::size_t end) {
                                   for (std::size_t i = begin; i < end; ++i)
                                       marks[i] = markOf(Vocabulary[i]);
                               });
}

namespace {

// Ids are 32-bit and wrap like the file's numbers do, instead of overflowing.
std::int32_t FollowingId(std::int32_t id) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
}

// Appends one link with its note, keeping Notes either empty or as long as Equls: the notes
// are made again once, as one block, for each link added.
void AppendLink(TVocWord& word, std::int32_t id, std::string_view note) {
    word.Equls.push_back(id);
    if (word.Notes.empty() && note.empty()) return;
    word.Notes.MakeWith(word.Equls.size(), word.Equls.size() - 1, note);
}

std::string NoteQuestion(const std::string& oldNote, const std::string& newNote) {
    return "Note already exist (\"" + Platform::InMessage(oldNote) + "\"), do you wish to add \"" +
           Platform::InMessage(newNote) + "\" ?";
}

}  // namespace

// A full table moves to storage twice its size, asked for in large pages before the words
// are moved in, so that moving a big table does not fault in one small page at a time.
void ReserveWords(std::size_t words) {
    WaitForTableWork();
    if (words <= Vocabulary.capacity()) return;
    const std::size_t capacity = std::max({std::size_t{16}, Vocabulary.size() * 2, words});
    TVocabulary larger;
    larger.reserve(capacity);
    Platform::PreferLargePages(larger.data(), capacity * sizeof(TVocWord));
    std::move(Vocabulary.begin(), Vocabulary.end(), std::back_inserter(larger));
    Vocabulary.swap(larger);
}

std::string_view NoteOf(const TVocWord& word, std::size_t k) {
    return k < word.Notes.size() ? word.Notes[k] : std::string_view();
}

void SetNote(TVocWord& word, std::size_t k, std::string_view note) {
    const std::size_t had = word.Notes.size();
    if (k >= had && note.empty()) return;  // a missing note already reads as empty
    word.Notes.MakeWith(k < had ? had : std::max(k + 1, word.Equls.size()), k, note);
}

namespace {
std::function<void()> beforeWordsGo;
}  // namespace

void SetBeforeWordsGo(std::function<void()> call) { beforeWordsGo = std::move(call); }

void BeforeWordsGo() noexcept {
    if (beforeWordsGo) beforeWordsGo();
}

void ClearVocabulary() {
    WaitForTableWork();
    BeforeWordsGo();
    TVocabulary().swap(Vocabulary);
    WordCount = 0;
    NextId = 0;
    VocState.Ids.Forget();
    Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
    WordOrderChanged();
    ForgetHistory();
}

std::int32_t AddWord(std::string_view Word, std::uint8_t Lang, std::string_view Pron,
                     const TEquls& Equls, std::int32_t& Id, const TNotes& Notes) {
    WaitForTableWork();
    try {
        TVocWord word;
        word.Word = Word;
        word.Pron = Pron;
        word.Id = FollowingId(NextId);
        word.Equls = Equls;
        word.Notes = Notes;
        word.Lang = Lang;
        VocState.Ids.ReserveOneMore(Vocabulary.size());
        ReserveWords(Vocabulary.size() + 1);
        Vocabulary.push_back(std::move(word));  // strong guarantee: no change if it throws
    } catch (const std::bad_alloc&) {
        Platform::ShowMessage("Out of memory");
        Id = 0;
        return -1;
    }
    NextId = FollowingId(NextId);
    WordCount = static_cast<std::int32_t>(Vocabulary.size());
    VocState.Ids.Appended(Vocabulary);
    Id = NextId;
    return WordCount - 1;
}

void AddEquls(std::int32_t Index, const TEquls& Ids, const TNotes& Notes) {
    // Copies: the lists may be the word's own, and the question box runs an event loop.
    const TEquls ids = Ids;
    const TNotes notes = Notes;
    const auto at = static_cast<std::size_t>(Index);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (Index < 0 || at >= Vocabulary.size()) return;
        TVocWord& word = Vocabulary[at];
        const std::string note = i < notes.size() ? std::string(notes[i]) : std::string();
        std::int32_t pos = 0;
        if (!FindEqu(word.Equls, ids[i], pos)) {
            NoteWordChange(Index);
            AppendLink(word, ids[i], note);
            continue;
        }
        const std::string oldNote(NoteOf(word, static_cast<std::size_t>(pos)));
        if (oldNote.empty()) continue;
        const bool yes = Platform::dialogs().Question(NoteQuestion(oldNote, note));
        if (!yes || at >= Vocabulary.size()) continue;
        NoteWordChange(Index);
        SetNote(Vocabulary[at], static_cast<std::size_t>(pos), oldNote + " | " + note);
    }
}

void ModifyWord(const std::string& OrigWord, const std::string& NewWord, const std::string& NewPron,
                std::uint8_t SearchLang, std::uint8_t NewLang) {
    WaitForTableWork();
    std::int32_t id = 0;
    const std::int32_t index = FindWord(OrigWord, SearchLang, id);
    if (index < 0) return;
    NoteWordChange(index);
    WordOrderChanged();
    TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    word.Word = NewWord;
    word.Pron = NewPron;
    word.Lang = NewLang;
}

void HideWord(const std::string& Word, std::uint8_t Lang) {
    std::int32_t id = 0;
    const std::int32_t index = FindWord(Word, Lang, id);
    if (index >= 0) SetScore(index, HiddenScore);
}

void RefreshWord(const std::string& Word, std::uint8_t Lang) {
    std::int32_t id = 0;
    const std::int32_t index = FindWord(Word, Lang, id);
    if (index >= 0) SetScore(index, 5);
}

void SetScore(std::int32_t index, std::uint8_t score) {
    if (index < 0 || static_cast<std::size_t>(index) >= Vocabulary.size()) return;
    NoteScoreChange(index);
    Vocabulary[static_cast<std::size_t>(index)].Score = score;
}

void SetLinkNote(std::int32_t index, std::size_t k, std::string_view note) {
    if (index < 0 || static_cast<std::size_t>(index) >= Vocabulary.size()) return;
    NoteWordChange(index);
    TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    word.Notes.MakeWith(std::max(word.Notes.size(), word.Equls.size()), k, note);
}

void SetWordText(std::int32_t index, std::string_view Word, std::string_view Pron,
                 std::uint8_t Lang) {
    if (index < 0 || static_cast<std::size_t>(index) >= Vocabulary.size()) return;
    NoteWordChange(index);
    TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    word.Word = Word;
    word.Pron = Pron;
    word.Lang = Lang;
    WordOrderChanged();
}

void CutEqu(const std::string& Word, std::uint8_t Lang, const std::string& EquWord,
            std::uint8_t EquLang) {
    std::int32_t id = 0;
    const std::int32_t index = FindWord(Word, Lang, id);
    if (index < 0) return;
    std::int32_t equId = 0;
    FindWord(EquWord, EquLang, equId);
    TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
    const auto at = std::find(word.Equls.begin(), word.Equls.end(), equId);
    if (at == word.Equls.end()) return;
    const auto k = at - word.Equls.begin();
    NoteWordChange(index);
    word.Equls.erase(at);
    if (static_cast<std::size_t>(k) < word.Notes.size())
        word.Notes.Erase(static_cast<std::size_t>(k));
}

std::int32_t FindWord(std::string_view Word, std::uint8_t Lang, std::int32_t& Id) {
    Id = 0;
    const std::size_t count = Vocabulary.size();
    const TVocWord* words = Vocabulary.data();
    for (std::size_t i = 0; i < count; ++i) {
        const TVocWord& w = words[i];
        if ((Lang == UniversalLang || w.Lang == Lang) && w.Word == Word) {
            Id = w.Id;
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t IndexOfId(std::int32_t Id) {
    WaitForTableWork();
    return VocState.Ids.Find(Vocabulary, Id);
}

bool FindEqu(const TEquls& Equls, std::int32_t Id, std::int32_t& Pos) {
    Pos = 0;
    bool found = false;
    for (std::size_t i = 0; i < Equls.size(); ++i) {
        if (Equls[i] == Id) {
            Pos = static_cast<std::int32_t>(i);
            found = true;
        }
    }
    return found;
}

std::int32_t NextFreeId() {
    std::int32_t highest = 0;
    for (const TVocWord& w : Vocabulary) highest = std::max(highest, w.Id);
    return FollowingId(highest);
}

void GetPron(const std::string& Word, std::uint8_t Lang, std::string& Pron) {
    std::int32_t id = 0;
    const std::int32_t index = FindWord(Word, Lang, id);
    Pron = index >= 0 ? Vocabulary[static_cast<std::size_t>(index)].Pron.str() : std::string();
}

}  // namespace VocEngine
