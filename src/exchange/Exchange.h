#pragma once
// Words in and out of the open vocabulary: KVTML 2.0 (KWordQuiz, Parley), CSV and TSV
// (UTF-8, with or without a BOM) and Anki's "Notes in Plain Text".
//
// An import goes in three steps, so that a window can show each one: read the file into a
// table (a preview with the meaning of each column guessed), plan what merging it would do
// (counts, new languages, every field the vocabulary cannot store), then apply it. Every word of
// a row is linked with every other word of it, both ways; a word that is already there (same
// text, same language) gains links and is never doubled, so importing a file twice adds nothing
// the second time. The apply step builds into a copy of the table and language set, saves, and
// swaps in only when both saves worked: a failure or a cancel leaves table and files as they were.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Exchange {

enum class TFormat : std::uint8_t { Kvtml, Csv, Tsv, Anki };

// "kvtml", "csv", "tsv", "anki": the names --format takes.
const char* FormatName(TFormat format);
std::optional<TFormat> FormatNamed(std::string_view name);
// From the name's extension (case ignored): .kvtml, .csv, .tsv, .txt (Anki's export); nothing
// for any other.
std::optional<TFormat> FormatOfFile(const std::string& path);
// The extension a file of the format gets ("kvtml", "csv", "tsv", "txt").
const char* FormatExtension(TFormat format);
// For Platform::SaveFileRequest::filter, in the order of TFormat.
extern const char* const ExportFilter;
// For an open dialog: every readable kind first, then each one.
extern const char* const ImportFilter;

// Called now and then during long work with what is done and the whole (bytes while reading,
// rows while merging, words while writing); false cancels.
using TProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

enum class TOutcome : std::uint8_t { Done, Cancelled, Failed };

// ---- Reading: the preview ----

// What a column holds. A pronunciation or a note belongs to the word of the same language in
// the row (a note: the note every other word of the row gets for its link to that word).
enum class TColumnKind : std::uint8_t { Ignore, Word, Pron, Note };
struct TColumnRole {
    TColumnKind Kind = TColumnKind::Ignore;
    QString Language;  // the language's name; empty for Ignore
    bool operator==(const TColumnRole&) const = default;
};

// Why a text of the file is not stored.
enum class TLeftOut : std::uint8_t {
    Character,          // holds a character the vocabulary cannot store
    TooLong,            // longer than MostTextBytes
    Marks,              // more than MostMarks combining marks on one letter
    Entity,             // refers to an entity the file does not declare (KVTML)
    SecondTranslation,  // an entry's second translation of one language (KVTML)
    NoLanguageId,       // a translation without a usable language id (KVTML)
    Column,             // beyond the MostColumns-th column
    NoWord,             // a pronunciation or note whose word is empty or has no column
    Links,              // its row would give a word more than 255 links
    NoRole,             // its column holds no language's word, pronunciation or note
};

// The bounds of what a field may hold: far beyond a word, a phrase or a note, yet short enough
// that a list draws its line and the Teacher compares it at once.
constexpr std::size_t MostTextBytes = 4096;
constexpr int MostMarks = 16;
// Columns a table keeps (KVTML: a word, its pronunciation and its note for each of
// MostColumns / 3 identifiers); the fields beyond are listed when they hold text.
constexpr int MostColumns = 3000;

// A field that the import leaves out, and why. Row and column count from 1, as a spreadsheet
// does; Line is the row's line in the file. Character is the one it cannot store (Character).
struct TUnstorable {
    std::int64_t Row = 0;
    std::int64_t Line = 0;
    int Column = 0;
    char32_t Character = 0;
    TLeftOut Why = TLeftOut::Character;
};
// The reason as a sentence's end: "the character U+732B cannot be stored in this vocabulary".
std::string LeftOutReason(const TUnstorable& field);

struct TTable {
    TFormat Format = TFormat::Csv;
    // The column names the file gives (a header row, Anki's #columns:, KVTML's identifiers);
    // empty when it gives none, and the learner then maps the columns.
    std::vector<QString> Header;
    std::vector<TColumnRole> Roles;          // one per column; guessed from the header
    std::vector<std::vector<QString>> Rows;  // the data rows, as read; rows may be ragged
    std::vector<std::int64_t> RowLines;      // where each row starts in the file (line, from 1)
    // Texts the reader could not put in the table; the plan lists them first.
    std::vector<TUnstorable> LeftOut;
    // Columns (from 0) the file itself names as no words' (Anki's guid, notetype, deck and
    // tags): their texts are not listed when they are left out.
    std::vector<int> Metadata;
    int Columns() const;
};

// Reads the file of that format. Failed with `error` naming the file or the place in it when it
// cannot be read or is no such file; Cancelled when `progress` said so.
TOutcome ReadTable(const std::string& path, TFormat format, TTable& table, std::string& error,
                   const TProgress& progress = {});
// The same from bytes (tests, fuzzing).
TOutcome ParseTable(std::string_view bytes, TFormat format, TTable& table, std::string& error,
                    const TProgress& progress = {});

// The roles a header's names give: "English" a word, "English (pronunciation)" its
// pronunciation, "English (note)" its note; anything else is ignored.
std::vector<TColumnRole> RolesOfHeader(const std::vector<QString>& header);
// A CSV/TSV without a header row: its first row moves to the header (true) or back (false),
// and the roles are guessed again.
void SetFirstRowIsHeader(TTable& table, bool header);

// ---- Planning ----

struct TPlan {
    std::int64_t NewWords = 0;
    std::int64_t NewLinks = 0;  // links between two words, each direction counted once
    std::int64_t RowsRefused = 0;
    std::vector<QString> NewLanguages;
    // Every text of the file the import would not store (the reader's, then the merge's);
    // importing stores the rest.
    std::vector<TUnstorable> Unstorable;
    // Why nothing can be imported at all (no word column, a 21st language, a language name
    // longer than 15 characters...); empty when the import can go on.
    std::string Refusal;
};

// What importing the table into the open vocabulary would do; changes nothing.
TOutcome PlanImport(const TTable& table, TPlan& plan, const TProgress& progress = {});

// Imports the table into the open vocabulary (the one VocSettings names) and the language set,
// leaving out the unstorable fields: saves the vocabulary once, and langset.cfg when it
// gained languages, then announces the change. Nothing changes unless it is Done; `error`
// holds the reason when it Failed, or is empty when a failed save has told the learner in its
// own box already.
// The undo history is forgotten: the save has kept the version before the import as a
// backup, which the Restore window puts back.
TOutcome ApplyImport(const TTable& table, TPlan& plan, std::string& error,
                     const TProgress& progress = {});

// ---- Export ----

struct TExportOptions {
    TFormat Format = TFormat::Kvtml;
    // Names of the languages to write (as the language set has them); empty: every language
    // that has words.
    std::vector<std::string> Languages;
};
struct TExportSummary {
    std::int64_t Words = 0;
    std::int64_t Entries = 0;  // entries (KVTML) or rows (the others)
    std::int64_t Languages = 0;
};

// The open vocabulary's words in the format: as bytes, or written to `path` through the save
// routine, without a backup (a file the learner puts anywhere).
TOutcome ExportBytes(const TExportOptions& options, std::string& bytes, std::string& error,
                     TExportSummary* summary = nullptr, const TProgress& progress = {});
TOutcome ExportToFile(const std::string& path, const TExportOptions& options, std::string& error,
                      TExportSummary* summary = nullptr, const TProgress& progress = {});

// ---- Without a display ----

// `tolvane --import FILE --into VOCFILE [--format F] [--skip-unrepresentable] [--any-script]`,
// run in the learner's folder. Paths are native names.
struct TImportCommand {
    std::string File;
    std::string Into;
    std::optional<TFormat> Format;  // nothing: from FILE's extension
    bool SkipUnrepresentable = false;
    bool AnyScript = false;  // a VOCFILE that does not exist yet is made for any script
};
// `tolvane --export VOCFILE --to FILE [--format F] [--languages A,B]`.
struct TExportCommand {
    std::string Vocabulary;
    std::string To;
    std::optional<TFormat> Format;  // nothing: from FILE's extension
    std::vector<std::string> Languages;
};

// Whether a file may be the target of an import (VOCFILE): the reason when not. The registry of
// the learner's files sets it, to refuse Tolvane's own files under any spelling; until then
// every target is taken.
using TTargetVetting = std::function<std::optional<std::string>(const std::string& path)>;
void SetImportTargetVetting(TTargetVetting vetting);
std::optional<std::string> VetImportTarget(const std::string& path);

// Exit codes: 0 done, every text stored (one line on the standard output); 3 texts that cannot
// be stored, each listed on the standard error: without SkipUnrepresentable nothing changed,
// with it the rest was imported (the line on the standard output says so); 1 any other
// failure, told on the standard error, and nothing changed. They need a QCoreApplication and
// set their own console dialogs; the caller holds the lock of the vocabulary's folder, which
// is the working directory (EnterFolderOf).
int RunImport(const TImportCommand& command);
int RunExport(const TExportCommand& command);

// A command works in the folder of its vocabulary, as the windows do: with that folder's
// langset.cfg, lock and backups. The vocabulary as given, relative to the working directory; a
// name without a folder is one of the learner's Tolvane folder `home` when the program runs
// installed. Gives the folder and the vocabulary's name in it.
std::pair<std::string, std::string> FolderOf(const std::string& vocabulary, bool installed,
                                             const std::string& home);
// Makes the vocabulary's folder the working directory and names the vocabulary in it; each of
// `others` is named from there (relative when it lies in that folder, else absolute). False, told
// on the standard error, when that folder cannot be entered.
bool EnterFolderOf(std::string& vocabulary, const std::vector<std::string*>& others);
// "A,B" as --languages gives it: names in the local encoding, turned into code-page names.
std::vector<std::string> LanguagesOfOption(const char* option);

}  // namespace Exchange
