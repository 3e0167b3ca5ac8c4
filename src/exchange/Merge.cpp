// The merge of a read table into the vocabulary: rows of words, every word of a row linked
// with every other. It always works on copies of the table and the language set; the apply
// step swaps them in only once both are saved.
#include <QFile>
#include <algorithm>
#include <new>
#include <unordered_map>

#include "engine/Changes.h"
#include "engine/History.h"
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "exchange/MergeState.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/TextGate.h"

namespace Exchange {

using VocEngine::TLangSet;
using VocEngine::TVocWord;

namespace {

constexpr std::size_t MostEquls = 255;
constexpr char LanguageSetFile[] = "langset.cfg";
constexpr std::size_t LanguageNameRoom = 15;

// A word column with its pronunciation and note columns.
struct TWordColumn {
    int Word = -1, Pron = -1, Note = -1;
    std::uint8_t Lang = 0;
};

std::uint8_t IdOfName(const TLangSet& set, const std::string& name) {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (set.Name(slot) == name) return set.Id(slot);
    return 0;
}

bool IdTaken(const TLangSet& set, std::uint8_t id) {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (set.Id(slot) == id && !set.Name(slot).empty()) return true;
    return false;
}

int FreeSlot(const TLangSet& set) {
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (set.Id(slot) == 0 || set.Name(slot).empty()) return slot;
    return 0;
}

// The id the language gets, as adding it by hand would give it (the first character of its
// name, 255 for "UNI"), unless another language has that id already: two languages of one id
// would share their words. Then the name's other characters, then any letter or digit.
std::uint8_t NewLanguageId(const TLangSet& set, const std::string& name) {
    if (name == "UNI" && !IdTaken(set, 255)) return 255;
    const auto usable = [&set](unsigned char c) {
        return c > 0x20 && c != 0x01 && c != 255 && !IdTaken(set, c);
    };
    for (unsigned char c : name)
        if (usable(c)) return c;
    for (const char* pool : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz0123456789"})
        for (const char* p = pool; *p; ++p)
            if (usable(static_cast<unsigned char>(*p))) return static_cast<std::uint8_t>(*p);
    for (int c = 0x21; c < 255; ++c)
        if (usable(static_cast<unsigned char>(c))) return static_cast<std::uint8_t>(c);
    return 0;
}

struct TWordKey {
    std::uint8_t Lang;
    std::string Text;
    bool operator==(const TWordKey&) const = default;
};
struct TWordKeyHash {
    std::size_t operator()(const TWordKey& k) const noexcept {
        return std::hash<std::string>()(k.Text) * 31u + k.Lang;
    }
};

class TMerger {
  public:
    TMerger(const TTable& table, TMergeState& state, TPlan& plan)
        : table_(table), state_(state), plan_(plan) {}

    TOutcome Run(const TProgress& progress) {
        plan_ = TPlan{};
        if (!MapColumns()) return TOutcome::Done;
        plan_.Unstorable = table_.LeftOut;
        IndexWords();
        const std::int64_t rows = static_cast<std::int64_t>(table_.Rows.size());
        for (std::int64_t r = 0; r < rows; ++r) {
            if ((r & 1023) == 0 && progress && !progress(r, rows)) return TOutcome::Cancelled;
            MergeRow(r);
        }
        if (progress && !progress(rows, rows)) return TOutcome::Cancelled;
        return TOutcome::Done;
    }

  private:
    // Which columns hold the words of which language; the languages not in the set are added
    // to the copy of it. False (with the plan's refusal) when the import cannot go on.
    bool MapColumns() {
        const std::vector<TColumnRole>& roles = table_.Roles;
        std::vector<QString> names;
        for (std::size_t c = 0; c < roles.size(); ++c) {
            if (roles[c].Kind != TColumnKind::Word) continue;
            const QString name = roles[c].Language.trimmed();
            if (name.isEmpty()) continue;
            TWordColumn column;
            column.Word = static_cast<int>(c);
            if (!LanguageOf(name, column.Lang)) return false;
            columns_.push_back(column);
            names.push_back(name);
        }
        for (int c = 0; c < table_.Columns(); ++c)
            if ((static_cast<std::size_t>(c) >= roles.size() ||
                 roles[static_cast<std::size_t>(c)].Kind == TColumnKind::Ignore) &&
                std::find(table_.Metadata.begin(), table_.Metadata.end(), c) ==
                    table_.Metadata.end())
                roleless_.push_back(c);
        if (columns_.empty()) {
            // Said with its cause, so that a script's author knows what to mend.
            plan_.Refusal =
                "No column holds words of a language: name the languages of the columns";
            if (table_.Header.empty()) {
                plan_.Refusal += " (the file has no header row naming them).";
            } else {
                QStringList names;
                for (const QString& name : table_.Header)
                    if (names.size() < 5)
                        names << QStringLiteral("\"") + name + QStringLiteral("\"");
                plan_.Refusal += " (the file names them " +
                                 CodePage::FromUnicode(names.join(QStringLiteral(", "))) +
                                 (table_.Header.size() > 5 ? ", ..." : "") +
                                 ", and none of them is a language).";
            }
            return false;
        }
        // A pronunciation or a note belongs to the nearest word column of its language before
        // it, else the first one after.
        for (std::size_t c = 0; c < roles.size(); ++c) {
            if (roles[c].Kind != TColumnKind::Pron && roles[c].Kind != TColumnKind::Note) continue;
            TWordColumn* owner = nullptr;
            for (std::size_t k = 0; k < columns_.size(); ++k) {
                if (names[k] != roles[c].Language.trimmed()) continue;
                if (!owner || columns_[k].Word < static_cast<int>(c)) owner = &columns_[k];
                if (columns_[k].Word > static_cast<int>(c)) break;
            }
            int* slot = !owner                               ? nullptr
                        : roles[c].Kind == TColumnKind::Pron ? &owner->Pron
                                                             : &owner->Note;
            if (slot && *slot < 0)
                *slot = static_cast<int>(c);
            else
                wordless_.push_back(static_cast<int>(c));  // its texts are listed
        }
        return true;
    }

    bool LanguageOf(const QString& name, std::uint8_t& lang) {
        if (const std::optional<char32_t> c =
                Platform::RefusedCharacter(name, Platform::TextKind::Plain)) {
            plan_.Refusal = "The language name \"" + CodePage::FromUnicode(name) +
                            "\" holds the character " + Platform::CodePointText(*c) +
                            ", which a language name cannot hold.";
            return false;
        }
        const std::string bytes = CodePage::FromUnicode(name);
        if (bytes.size() > LanguageNameRoom) {
            plan_.Refusal = "The language name \"" + bytes + "\" is longer than 15 characters.";
            return false;
        }
        lang = IdOfName(state_.Languages, bytes);
        if (lang != 0) return true;
        const int slot = FreeSlot(state_.Languages);
        const std::uint8_t id = slot ? NewLanguageId(state_.Languages, bytes) : 0;
        if (!slot || !id) {
            plan_.Refusal = "No more languages can be added...(max:20langs): \"" + bytes +
                            "\" is not in the language set.";
            return false;
        }
        state_.Languages.SetId(slot, id);
        state_.Languages.SetName(slot, bytes);
        plan_.NewLanguages.push_back(name);
        lang = id;
        return true;
    }

    void IndexWords() {
        index_.reserve(state_.Words.size() + table_.Rows.size() * columns_.size());
        for (std::size_t i = 0; i < state_.Words.size(); ++i)
            index_.emplace(TWordKey{state_.Words[i].Lang, state_.Words[i].Word.str()},
                           static_cast<std::int32_t>(i));
    }

    // The field's text, trimmed; empty for a column the row does not reach.
    QString Text(std::int64_t r, int column) const {
        const auto& row = table_.Rows[static_cast<std::size_t>(r)];
        if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return {};
        return row[static_cast<std::size_t>(column)].trimmed();
    }

    void Leave(std::int64_t r, int column, TLeftOut why, char32_t c = 0) {
        plan_.Unstorable.push_back(
            {r + 1, table_.RowLines.empty() ? r + 1 : table_.RowLines[static_cast<std::size_t>(r)],
             column + 1, c, why});
    }

    // Lists the field when it holds text: the row keeps no place for it.
    void LeaveIfText(std::int64_t r, int column, TLeftOut why) {
        if (!Text(r, column).isEmpty()) Leave(r, column, why);
    }

    // The field as the vocabulary stores it, or nothing when it is empty or cannot be stored
    // (then listed).
    std::optional<std::string> Field(std::int64_t r, int column) {
        const QString text = Text(r, column);
        if (text.isEmpty()) return std::nullopt;
        if (const std::optional<char32_t> c =
                Platform::RefusedCharacter(text, Platform::TextKind::VocabularyText)) {
            Leave(r, column, TLeftOut::Character, *c);
            return std::nullopt;
        }
        if (MostMarksOnALetter(text) > MostMarks) {
            Leave(r, column, TLeftOut::Marks);
            return std::nullopt;
        }
        std::string bytes = Platform::Encode(text, Platform::VocabularyEncoding());
        if (bytes.size() > MostTextBytes) {
            Leave(r, column, TLeftOut::TooLong);
            return std::nullopt;
        }
        return bytes;
    }

    static int MostMarksOnALetter(const QString& text) {
        int most = 0, run = 0;
        for (const char32_t c : text.toUcs4()) {
            run = QChar::isMark(c) ? run + 1 : 0;
            most = std::max(most, run);
        }
        return most;
    }

    // Every text of the row's word columns, for a row refused whole.
    void LeaveRow(std::int64_t r) {
        for (const TWordColumn& column : columns_)
            for (int c : {column.Word, column.Pron, column.Note})
                LeaveIfText(r, c, TLeftOut::Links);
    }

    struct TRowWord {
        std::int32_t Index = -1;  // -1: a new word
        std::uint8_t Lang = 0;
        std::string Text, Pron, Note;
    };

    void MergeRow(std::int64_t r) {
        std::vector<TRowWord> words;
        bool anyText = false;
        for (const TWordColumn& column : columns_) {
            const auto& row = table_.Rows[static_cast<std::size_t>(r)];
            if (column.Word < static_cast<int>(row.size()) &&
                !row[static_cast<std::size_t>(column.Word)].trimmed().isEmpty())
                anyText = true;
            std::optional<std::string> text = Field(r, column.Word);
            // Every field is looked at, so that each one that cannot be stored is listed.
            std::optional<std::string> pron = Field(r, column.Pron), note = Field(r, column.Note);
            if (!text) {
                // A pronunciation or note has nothing to belong to without its word.
                if (pron) Leave(r, column.Pron, TLeftOut::NoWord);
                if (note) Leave(r, column.Note, TLeftOut::NoWord);
                continue;
            }
            TRowWord word;
            word.Lang = column.Lang;
            word.Text = std::move(*text);
            word.Pron = pron.value_or(std::string());
            word.Note = note.value_or(std::string());
            const auto found = index_.find(TWordKey{word.Lang, word.Text});
            if (found != index_.end()) word.Index = found->second;
            // The same word twice in a row is one word.
            bool twice = false;
            for (TRowWord& earlier : words)
                if (earlier.Lang == word.Lang && earlier.Text == word.Text) {
                    if (earlier.Note.empty()) earlier.Note = word.Note;
                    twice = true;
                }
            if (!twice) words.push_back(std::move(word));
        }
        for (int c : wordless_) LeaveIfText(r, c, TLeftOut::NoWord);
        // In order, so that a short row is done with at its last field.
        const std::size_t fields = table_.Rows[static_cast<std::size_t>(r)].size();
        for (int c : roleless_) {
            if (static_cast<std::size_t>(c) >= fields) break;
            LeaveIfText(r, c, TLeftOut::NoRole);
        }
        if (words.empty()) {
            if (anyText) ++plan_.RowsRefused;
            return;
        }
        // A word holds at most 255 links: a row that would give one more is refused whole.
        for (const TRowWord& word : words) {
            if (word.Index < 0) continue;
            const TVocWord& w = state_.Words[static_cast<std::size_t>(word.Index)];
            std::size_t gained = 0;
            for (const TRowWord& other : words)
                if (&other != &word &&
                    (other.Index < 0 ||
                     !Links(w, state_.Words[static_cast<std::size_t>(other.Index)].Id)))
                    ++gained;
            if (w.Equls.size() + gained > MostEquls) {
                ++plan_.RowsRefused;
                LeaveRow(r);
                return;
            }
        }
        if (words.size() > MostEquls + 1) {
            ++plan_.RowsRefused;
            LeaveRow(r);
            return;
        }
        for (TRowWord& word : words) {
            if (word.Index >= 0) continue;
            TVocWord fresh;
            fresh.Word = word.Text;
            fresh.Pron = word.Pron;
            fresh.Lang = word.Lang;
            fresh.Id = ++state_.Next;
            word.Index = static_cast<std::int32_t>(state_.Words.size());
            state_.Words.push_back(std::move(fresh));
            index_.emplace(TWordKey{word.Lang, word.Text}, word.Index);
            ++plan_.NewWords;
        }
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const bool one = Link(words[i], words[j]);
                const bool other = Link(words[j], words[i]);
                if (one || other) ++plan_.NewLinks;
            }
    }

    static bool Links(const TVocWord& word, std::int32_t id) {
        for (std::int32_t e : word.Equls)
            if (e == id) return true;
        return false;
    }

    // Links `from` to `to` with the note of `to`'s column, unless it is linked already (its
    // note then stays as the learner left it). True when a link was made.
    bool Link(const TRowWord& from, const TRowWord& to) {
        TVocWord& w = state_.Words[static_cast<std::size_t>(from.Index)];
        const std::int32_t id = state_.Words[static_cast<std::size_t>(to.Index)].Id;
        if (Links(w, id)) return false;
        w.Equls.push_back(id);
        if (!to.Note.empty() || !w.Notes.empty())
            VocEngine::SetNote(w, w.Equls.size() - 1, to.Note);
        return true;
    }

    const TTable& table_;
    TMergeState& state_;
    TPlan& plan_;
    std::vector<TWordColumn> columns_;
    std::vector<int> wordless_;  // pronunciation and note columns of no word column
    std::vector<int> roleless_;  // columns of no role but those the file names as metadata
    std::unordered_map<TWordKey, std::int32_t, TWordKeyHash> index_;
};

void SwapWords(TMergeState& state) {
    VocEngine::Vocabulary.swap(state.Words);
    std::swap(VocEngine::NextId, state.Next);
    VocEngine::WordCount = static_cast<std::int32_t>(VocEngine::Vocabulary.size());
    VocEngine::TableReplaced();
}

}  // namespace

std::string LeftOutReason(const TUnstorable& field) {
    switch (field.Why) {
        case TLeftOut::Character:
            return "the character " + Platform::CodePointText(field.Character) +
                   " cannot be stored in this vocabulary";
        case TLeftOut::TooLong:
            return "the text is longer than " + std::to_string(MostTextBytes) +
                   " bytes, more than a word or a note may hold";
        case TLeftOut::Marks:
            return "a letter carries more than " + std::to_string(MostMarks) + " combining marks";
        case TLeftOut::Entity:
            return "the text refers to an entity that the file does not declare";
        case TLeftOut::SecondTranslation:
            return "the entry has a second translation in this language";
        case TLeftOut::NoLanguageId:
            return "the translation names no language identifier";
        case TLeftOut::Column:
            return "the row has more than " + std::to_string(MostColumns) + " columns";
        case TLeftOut::NoWord:
            return "the pronunciation or note has no word to belong to";
        case TLeftOut::Links:
            return "the row would give a word more than 255 links";
        case TLeftOut::NoRole:
            return "the column holds no language's word, pronunciation or note";
    }
    return {};
}

TMergeState TMergeState::OfEngine() {
    TMergeState state;
    state.Words = VocEngine::Vocabulary;
    state.Next = VocEngine::NextId;
    state.Languages = VocEngine::LangSet;
    return state;
}

TOutcome Merge(const TTable& table, TMergeState& state, TPlan& plan, const TProgress& progress) {
    try {
        return TMerger(table, state, plan).Run(progress);
    } catch (const std::bad_alloc&) {
        plan = TPlan{};
        plan.Refusal = "Out of memory";
        return TOutcome::Failed;
    }
}

TOutcome PlanImport(const TTable& table, TPlan& plan, const TProgress& progress) {
    try {
        TMergeState state = TMergeState::OfEngine();
        return Merge(table, state, plan, progress);
    } catch (const std::bad_alloc&) {
        plan = TPlan{};
        plan.Refusal = "Out of memory";
        return TOutcome::Failed;
    }
}

TOutcome ApplyImport(const TTable& table, TPlan& plan, std::string& error,
                     const TProgress& progress) {
    error.clear();
    std::optional<TMergeState> state;
    try {
        state = TMergeState::OfEngine();
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
        return TOutcome::Failed;
    }
    const TOutcome merged = Merge(table, *state, plan, progress);
    if (merged != TOutcome::Done) {
        if (merged == TOutcome::Failed) error = plan.Refusal;
        return merged;
    }
    if (!plan.Refusal.empty()) {
        error = plan.Refusal;
        return TOutcome::Failed;
    }
    if (plan.NewWords == 0 && plan.NewLinks == 0 && plan.NewLanguages.empty())
        return TOutcome::Done;
    const bool languages = !plan.NewLanguages.empty();
    // The language set is saved before the vocabulary: should the vocabulary's save fail and
    // the set's rollback fail too, the set names a language no word uses, which is harmless,
    // while the other order could leave words filed under an id the set lacks.
    // A language set that was not there before is not there after a rollback either.
    const bool hadLanguageSet = Platform::FileExists(LanguageSetFile);
    const auto putLanguagesBack = [&] {
        if (hadLanguageSet) return VocEngine::SaveLangSet();
        return !Platform::FileExists(LanguageSetFile) ||
               QFile::remove(QString::fromLatin1(LanguageSetFile));
    };
    std::swap(VocEngine::LangSet, state->Languages);
    if (languages && !VocEngine::SaveLangSet()) {
        // Its box has told the learner; a second one would say it again.
        std::swap(VocEngine::LangSet, state->Languages);
        error.clear();
        return TOutcome::Failed;
    }
    SwapWords(*state);
    TSaveWatch watch;
    if (!VocEngine::SaveVocabulary()) {
        if (watch.declined) {
            // The learner took the other program's version of the file instead: that is the
            // table now, and the import did not happen.
            error = "The vocabulary file was changed outside Tolvane; nothing was imported.";
        } else {
            SwapWords(*state);
            error.clear();
        }
        std::swap(VocEngine::LangSet, state->Languages);
        if (languages && !putLanguagesBack()) {
            QStringList names;
            for (const QString& name : plan.NewLanguages) names << name;
            error = (error.empty() ? std::string() : error + " ") +
                    "The language set could not be put back: langset.cfg keeps the new "
                    "languages (" +
                    CodePage::FromUnicode(names.join(QStringLiteral(", "))) +
                    "), which no word uses.";
        }
        return TOutcome::Failed;
    }
    // Steps recorded before refer to the table as it was; the backup the save kept is the way
    // back from an import.
    VocEngine::ForgetHistory();
    VocEngine::AnnounceTableChange();
    if (languages) VocEngine::AnnounceLanguagesChange();
    return TOutcome::Done;
}

}  // namespace Exchange
