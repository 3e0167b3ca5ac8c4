// Import and export: the readers on the cases that break them, the meaning model of a merge,
// the round trip of random vocabularies, the examples KWordQuiz ships, and the headless
// commands with their exit codes, messages and files.
#include "exchange/Exchange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <random>
#include <set>

#include "engine/VocEngine.h"
#include "platform/Backups.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

using namespace Exchange;
using namespace VocEngine;

namespace {

// Resets the engine to an empty classic vocabulary named "v.voc" with these languages.
void Start(const std::vector<std::pair<std::string, char>>& languages) {
    // The vocabulary, its encoding and the language set are globals shared by all tests in the
    // process, so each is reset here. A test that switches to Utf8 has to do so after this call,
    // which puts CodePage back.
    ClearVocabulary();
    Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
    LangSet = TLangSet();
    LangSet.SetMagic();
    int slot = 1;
    for (const auto& [name, id] : languages) {
        // Slots count from 1. The number moves on only in the SetName call below, so an id and its
        // name land in the same slot.
        LangSet.SetId(slot, static_cast<std::uint8_t>(id));
        LangSet.SetName(slot++, name);
    }
    VocSettings.SetVocFileName("v.voc");
}

// The check is an EXPECT because a fatal gtest assertion cannot stand in a function that returns a
// value. After a failed parse the test therefore goes on with whatever the table holds.
TTable Parse(const std::string& bytes, TFormat format) {
    TTable table;
    std::string error;
    EXPECT_EQ(ParseTable(bytes, format, table, error), TOutcome::Done) << error;
    return table;
}

// Turns the QString fields into UTF-8 strings, so that a whole table can be compared with plain
// literals in one expectation.
std::vector<std::vector<std::string>> Rows(const TTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table.Rows) {
        rows.emplace_back();
        for (const QString& field : row) rows.back().push_back(field.toStdString());
    }
    return rows;
}

// Every link as "word(lang)->word(lang):note", and every word as "word(lang)/pron".
std::multiset<std::string> Meaning() {
    // Ids, scores and the order of words and links are left out, so two vocabularies that number
    // or sort their words differently still compare equal. A multiset keeps duplicates: a word or
    // link stored twice shows up as a difference.
    std::multiset<std::string> all;
    const auto name = [](const TVocWord& w) { return w.Word + "(" + std::to_string(w.Lang) + ")"; };
    for (const TVocWord& w : Vocabulary) {
        all.insert(name(w) + "/" + w.Pron);
        for (std::size_t k = 0; k < w.Equls.size(); ++k) {
            // Links hold ids, not positions. An id that no word has gives a negative index and is
            // shown as "?", so a dangling link fails the comparison instead of reading outside the
            // vocabulary.
            const std::int32_t e = IndexOfId(w.Equls[k]);
            all.insert(name(w) + "->" +
                       (e < 0 ? "?" : name(Vocabulary[static_cast<std::size_t>(e)])) + ":" +
                       std::string(NoteOf(w, k)));
        }
    }
    return all;
}

// Applying an import also saves v.voc, and langset.cfg when languages are added, so a test needs
// its TempDir before it calls this. The returned plan holds the counts of what was new.
TPlan Import(const std::string& bytes, TFormat format) {
    TPlan plan;
    std::string error;
    EXPECT_EQ(ApplyImport(Parse(bytes, format), plan, error), TOutcome::Done) << error;
    return plan;
}

}  // namespace

// ---- Readers ----

TEST(ExchangeReaders, CsvFollowsRfc4180WithEveryLineEndAndABom) {
    // The header ends in CRLF, the first row in LF, the second in CRLF (the literals "\r" and "\n"
    // join), and the last has no line end at all. The second row also has a CRLF inside quotes,
    // which belongs to the field and comes out as a plain "\n".
    const TTable table = Parse(
        "\xEF\xBB\xBF"
        "English,German (note),German\r\n"
        "\"a, b\",\"say \"\"hi\"\"\",x\n"
        "\"two\r\nlines\",,y\r"
        "\n"
        "last,n,z",
        TFormat::Csv);
    ASSERT_EQ(table.Header.size(), 3u);
    // The ending " (note)" makes a column the notes of the language before it. Here the notes of
    // German stand ahead of its words, so the two columns are matched by name and not by position.
    EXPECT_EQ(table.Roles[0], (TColumnRole{TColumnKind::Word, "English"}));
    EXPECT_EQ(table.Roles[1], (TColumnRole{TColumnKind::Note, "German"}));
    EXPECT_EQ(table.Roles[2], (TColumnRole{TColumnKind::Word, "German"}));
    EXPECT_EQ(Rows(table),
              (std::vector<std::vector<std::string>>{
                  {"a, b", "say \"hi\"", "x"}, {"two\nlines", "", "y"}, {"last", "n", "z"}}));
    EXPECT_EQ(table.RowLines, (std::vector<std::int64_t>{2, 3, 5}));
}

TEST(ExchangeReaders, RowsWithoutAHeaderAreLeftToTheLearner) {
    TTable table = Parse("house\tHaus\ncat\tKatze\n", TFormat::Tsv);
    EXPECT_TRUE(table.Header.empty());
    EXPECT_EQ(table.Rows.size(), 2u);
    // Without a header each column keeps a default role, which gives it neither a kind nor a
    // language.
    EXPECT_EQ(table.Roles, std::vector<TColumnRole>(2));
    // Choosing the header afterwards takes the first row out of Rows and makes its fields the
    // language names, so the second column becomes the words of a language called "Haus".
    SetFirstRowIsHeader(table, true);
    EXPECT_EQ(table.Rows.size(), 1u);
    EXPECT_EQ(table.Roles[1], (TColumnRole{TColumnKind::Word, "Haus"}));
}

TEST(ExchangeReaders, BrokenFilesAreRefusedWithTheirPlace) {
    struct Case {
        std::string bytes;
        TFormat format;
        std::string error;
    } cases[] = {
        {"a,b\n\"open,c\n", TFormat::Csv, "has a quote that is never closed (line 2)"},
        {"a,b\nx\xE9y,c\n", TFormat::Csv, "is not UTF-8 text (line 2)"},
        {"a\xED\xA0\x80,b\n", TFormat::Tsv, "is not UTF-8 text (line 1)"},  // a lone surrogate
        {"<html/>", TFormat::Kvtml, "is not a KVTML file (line 1)"},
        {"<kvtml version=\"1.0\"/>", TFormat::Kvtml,
         "is not KVTML 2.0, the version Tolvane reads (line 1)"},
        {"#separator:\"\nx", TFormat::Anki, "names a separator Tolvane cannot use (line 1)"},
    };
    for (const Case& c : cases) {
        TTable table;
        std::string error;
        EXPECT_EQ(ParseTable(c.bytes, c.format, table, error), TOutcome::Failed) << c.bytes;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ExchangeReaders, AnEntityBombStopsAtTheExpansionLimit) {
    std::string bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">\n";
    std::string previous = "a";
    // Each entity from b to k stands for ten of the one before it. With 20 characters in a, b
    // expands to 200, and after ten such steps k would reach 20 * 10^10 characters from a file of
    // about a kilobyte. The parser has to give up during expansion, before memory runs out.
    for (char c = 'b'; c <= 'k'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i) bomb += "&" + previous + ";";
        bomb += "\">\n";
        previous = std::string(1, c);
    }
    bomb +=
        "]>\n<kvtml version=\"2.0\"><entries><entry id=\"0\"><translation id=\"0\"><text>&k;</text>"
        "</translation></entry></entries></kvtml>";
    TTable table;
    std::string error;
    EXPECT_EQ(ParseTable(bomb, TFormat::Kvtml, table, error), TOutcome::Failed);
    // Only the fixed part of the message is compared; the detail that follows it is not pinned
    // down.
    EXPECT_NE(error.find("is not well-formed XML"), std::string::npos) << error;
    // Nesting a hundred thousand deep is read without recursion, and refused as no KVTML.
    std::string deep = "<kvtml version=\"2.0\">";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_EQ(ParseTable(deep, TFormat::Kvtml, table, error), TOutcome::Failed);
}

TEST(ExchangeReaders, AnkiHeaderLinesNameSeparatorHtmlAndColumns) {
    // The separator is given by name, and html:true turns "&amp;" into "&" and "<br>" into a line
    // break. Quotes still protect a separator, so "a|b" stays one field, and the closing bar of
    // that row leaves an empty third field.
    const TTable table = Parse(
        "#separator:Pipe\n#html:true\n#columns:English|German|Tags\n#tags column:3\n"
        "dog &amp; cat|Hund<br>Katze|animals\n\"a|b\"|c|\n",
        TFormat::Anki);
    // The tags column gets the empty role, so it is no language, but its text stays in the rows.
    EXPECT_EQ(table.Roles, (std::vector<TColumnRole>{
                               {TColumnKind::Word, "English"}, {TColumnKind::Word, "German"}, {}}));
    EXPECT_EQ(Rows(table), (std::vector<std::vector<std::string>>{
                               {"dog & cat", "Hund\nKatze", "animals"}, {"a|b", "c", ""}}));
    EXPECT_EQ(table.RowLines, (std::vector<std::int64_t>{5, 6}));
}

// Every translation of a KVTML entry is in the table or listed with its reason; a language's
// name keeps its brackets, and an identifier the file never declares is a language of its own.
TEST(ExchangeReaders, KvtmlKeepsEveryTextOrListsIt) {
    const std::string head =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" "
        "\"http://edu.kde.org/kvtml/kvtml2.dtd\">\n<kvtml version=\"2.0\"><identifiers>"
        "<identifier id=\"0\"><name>English (US)</name></identifier>"
        "<identifier id=\"1\"><locale>de-CH</locale></identifier></identifiers><entries>\n";
    const TTable table =
        Parse(head +
                  "<entry id=\"0\"><translation id=\"0\"><text>house</text></translation>"
                  "<translation id=\"1\"><text>Haus</text></translation>"
                  "<translation id=\"2\"><text>a building</text></translation></entry>\n"
                  "<entry id=\"1\"><translation id=\"0\"><text>cat</text><comment>a &nbsp; b"
                  "</comment></translation><translation id=\"0\"><text>kitty</text></translation>"
                  "<translation id=\"x\"><text>Mieze</text></translation></entry>\n"
                  "</entries></kvtml>",
              TFormat::Kvtml);
    EXPECT_EQ(
        table.Header,
        (std::vector<QString>{"English (US)", "English (US) (pronunciation)", "English (US) (note)",
                              "de-CH", "de-CH (pronunciation)", "de-CH (note)", "Language 3",
                              "Language 3 (pronunciation)", "Language 3 (note)"}));
    EXPECT_EQ(table.Roles[0], (TColumnRole{TColumnKind::Word, "English (US)"}));
    EXPECT_EQ(table.Roles[8], (TColumnRole{TColumnKind::Note, "Language 3"}));
    EXPECT_EQ(Rows(table),
              (std::vector<std::vector<std::string>>{
                  {"house", "", "", "Haus", "", "", "a building", "", ""}, {"cat", "", ""}}));
    struct Listed {
        std::int64_t row;
        int column;
        TLeftOut why;
        bool operator==(const Listed&) const = default;
    };
    std::vector<Listed> listed;
    for (const TUnstorable& field : table.LeftOut)
        listed.push_back({field.Row, field.Column, field.Why});
    EXPECT_EQ(listed, (std::vector<Listed>{{2, 3, TLeftOut::Entity},
                                           {2, 1, TLeftOut::SecondTranslation},
                                           {2, 0, TLeftOut::NoLanguageId}}));
    // The plan lists them first, and the import stores the rest.
    Start({});
    TPlan plan;
    ASSERT_EQ(PlanImport(table, plan), TOutcome::Done);
    EXPECT_EQ(plan.Unstorable.size(), 3u);
    EXPECT_EQ(plan.NewLanguages, (std::vector<QString>{"English (US)", "de-CH", "Language 3"}));
    EXPECT_EQ(plan.NewWords, 4);
    // Nesting inside a text is read without recursion, and refused beyond a fixed depth.
    std::string deep = head + "<entry><translation id=\"0\"><text>";
    for (int i = 0; i < 100000; ++i) deep += "<b>";
    TTable refused;
    std::string error;
    EXPECT_EQ(ParseTable(deep, TFormat::Kvtml, refused, error), TOutcome::Failed);
    EXPECT_EQ(error, "nests its elements more than 256 deep (line 4)");
}

// A table holds no more fields than a small factor of its file's bytes pays for: entries in a
// language of a high id, or rows of bare separators, are refused past that bound.
TEST(ExchangeReaders, ATableStaysWithinAFactorOfItsFile) {
    std::string kvtml = "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><identifiers>";
    for (int id = 0; id < 1000; ++id) kvtml += "<identifier id=\"" + std::to_string(id) + "\"/>";
    kvtml += "</identifiers><entries>";
    for (int i = 0; i < 5000; ++i)
        kvtml += "<entry><translation id=\"999\"><text>a</text></translation></entry>\n";
    kvtml += "</entries></kvtml>";
    TTable table;
    std::string error;
    EXPECT_EQ(ParseTable(kvtml, TFormat::Kvtml, table, error), TOutcome::Failed);
    EXPECT_NE(error.find("holds more empty fields than Tolvane reads for its size"),
              std::string::npos)
        << error;
    // Used alone, a far identifier costs a row no more than its own three columns.
    const TTable one = Parse(
        "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><entries><entry><translation "
        "id=\"999\"><text>a</text></translation></entry></entries></kvtml>",
        TFormat::Kvtml);
    EXPECT_EQ(one.Columns(), 3);
    EXPECT_EQ(one.Header[0], "Language 1000");
}

// A file is read in pieces of a mebibyte: a KVTML file of many of them gives the table that
// its bytes give at once.
TEST(ExchangeReaders, KvtmlReadInPiecesGivesTheSameTable) {
    TempDir dir;
    std::string kvtml =
        "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><identifiers><identifier id=\"0\">"
        "<name>English</name></identifier></identifiers><entries>\n";
    for (int i = 0; kvtml.size() < (std::size_t{5} << 20); ++i)
        kvtml += "<entry id=\"" + std::to_string(i) + "\"><translation id=\"0\"><text>word " +
                 std::to_string(i) + "</text><comment>" + std::string(i % 700, 'n') +
                 "</comment></translation></entry>\n";
    kvtml += "</entries></kvtml>\n<!-- after the root -->\n";
    TempDir::Write(dir.PathOf("big.kvtml"), kvtml);
    TTable read;
    std::string error;
    ASSERT_EQ(ReadTable(dir.PathOf("big.kvtml"), TFormat::Kvtml, read, error), TOutcome::Done)
        << error;
    const TTable parsed = Parse(kvtml, TFormat::Kvtml);
    EXPECT_GT(read.Rows.size(), 10000u);
    EXPECT_EQ(read.Rows, parsed.Rows);
    EXPECT_EQ(read.RowLines, parsed.RowLines);
    // Cut short, it is refused.
    TempDir::Write(dir.PathOf("cut.kvtml"), kvtml.substr(0, kvtml.size() / 2));
    EXPECT_EQ(ReadTable(dir.PathOf("cut.kvtml"), TFormat::Kvtml, read, error), TOutcome::Failed);
    EXPECT_NE(error.find("Premature end of document"), std::string::npos) << error;
}

TEST(ExchangeReaders, AnAnkiNoteMayBeginWithAHash) {
    const TTable table = Parse(
        "#separator:tab\n#columns:English\tGerman\n#1 hit\tNummer eins\n"
        "#tags:x\tnot a header once the notes began\n",
        TFormat::Anki);
    EXPECT_EQ(Rows(table),
              (std::vector<std::vector<std::string>>{
                  {"#1 hit", "Nummer eins"}, {"#tags:x", "not a header once the notes began"}}));
}

// A row keeps its first MostColumns fields, however many it has; a text beyond them is listed.
TEST(ExchangeReaders, ARowKeepsItsFirstColumnsAndListsTextBeyond) {
    const TTable table =
        Parse("English,German (CH)\nhouse,Haus" + std::string(5'000'000, ',') + "late\ncat,Katze\n",
              TFormat::Csv);
    EXPECT_EQ(table.Roles[1], (TColumnRole{TColumnKind::Word, "German (CH)"}));
    EXPECT_EQ(table.Columns(), MostColumns);
    ASSERT_EQ(table.LeftOut.size(), 1u);
    EXPECT_EQ(table.LeftOut[0].Row, 1);
    EXPECT_EQ(table.LeftOut[0].Line, 2);
    EXPECT_EQ(table.LeftOut[0].Column, 5'000'002);
    EXPECT_EQ(table.LeftOut[0].Why, TLeftOut::Column);
}

TEST(ExchangeReaders, ReadTableRefusesWhatIsNoRegularFile) {
    TTable table;
    std::string error;
    // /dev/zero never comes to an end, so it has to be refused for its file type and not after an
    // attempt to read it whole.
    EXPECT_EQ(ReadTable("/dev/zero", TFormat::Csv, table, error), TOutcome::Failed);
    EXPECT_EQ(error, "\"/dev/zero\" cannot be read: it is missing or not a regular file");
    // The extension is compared without regard to case. A vocabulary is not an exchange format, so
    // ".voc" gives no value and the caller must handle that.
    EXPECT_EQ(FormatOfFile("words.CSV"), TFormat::Csv);
    EXPECT_EQ(FormatOfFile("deck.txt"), TFormat::Anki);
    EXPECT_EQ(FormatOfFile("words.voc"), std::nullopt);
    EXPECT_EQ(FormatNamed("kvtml"), TFormat::Kvtml);
}

// ---- The meaning model ----

TEST(ExchangeMerge, RowsLinkEveryWordBothWaysAndASecondImportAddsNothing) {
    TempDir dir;
    Start({{"English", 'E'}});
    std::int32_t id = 0;
    // This word is there before the import, with a pronunciation that the file does not mention.
    // The import has to find it by its text and language, link to it, and leave the pronunciation
    // alone.
    AddWord("house", 'E', "haus", {}, id, {});
    const std::string csv =
        "English,German,German (note),Czech\nhouse,Haus,das,d\xC5\xAFm\ncat,,,\n";
    const TPlan first = Import(csv, TFormat::Csv);
    EXPECT_EQ(first.NewWords, 3);  // Haus, dům, cat; house is there already
    // NewLinks counts pairs, not directions: house, Haus and dům make three pairs, which appear as
    // six directed links in the meaning below. The row with cat alone makes none.
    EXPECT_EQ(first.NewLinks, 3);
    EXPECT_EQ(first.NewLanguages, (std::vector<QString>{"German", "Czech"}));
    // Each new language gets the first letter of its name as id, since neither letter is taken
    // yet.
    EXPECT_EQ(LangIdOf("German"), 'G');
    EXPECT_EQ(LangIdOf("Czech"), 'C');
    // A note belongs to the word it stands beside, so "das" is on each link that leads to Haus,
    // from house and from dům, and on none that leaves Haus. The ů arrives as two UTF-8 bytes and
    // is stored as the single code page byte F9.
    EXPECT_EQ(Meaning(),
              (std::multiset<std::string>{
                  "house(69)/haus", "Haus(71)/", "d\xF9m(67)/", "cat(69)/",
                  "house(69)->Haus(71):das", "house(69)->d\xF9m(67):", "Haus(71)->house(69):",
                  "Haus(71)->d\xF9m(67):", "d\xF9m(67)->house(69):", "d\xF9m(67)->Haus(71):das"}));
    const std::string saved = TempDir::Read(dir.PathOf("v.voc"));
    EXPECT_EQ(saved, VocabularyBytes());
    EXPECT_EQ(TempDir::Read(dir.PathOf("langset.cfg")).substr(0, 4), "\x03LFS");
    const TPlan second = Import(csv, TFormat::Csv);
    // One sum covers all three counts: anything the second import still found new would make it
    // more than zero.
    EXPECT_EQ(
        second.NewWords + second.NewLinks + static_cast<std::int64_t>(second.NewLanguages.size()),
        0);
    EXPECT_EQ(TempDir::Read(dir.PathOf("v.voc")), saved);
}

TEST(ExchangeMerge, UnstorableFieldsAreListedAndLeftOut) {
    TempDir dir;
    Start({{"English", 'E'}, {"Japanese", 'J'}});
    // Row 1 holds a kanji (not in the code page); row 2 a control character and an emoji.
    const TTable table = Parse(
        "English,Japanese,English (note)\ncat,\xE7\x8C\xAB,ok\ndog\x01,inu,\xF0\x9F\x90\x95\n",
        TFormat::Csv);
    TPlan plan;
    ASSERT_EQ(PlanImport(table, plan), TOutcome::Done);
    ASSERT_EQ(plan.Unstorable.size(), 3u);
    EXPECT_EQ(plan.Unstorable[0].Row, 1);
    EXPECT_EQ(plan.Unstorable[0].Line, 2);
    EXPECT_EQ(plan.Unstorable[0].Column, 2);
    EXPECT_EQ(plan.Unstorable[0].Character, U'\u732B');
    EXPECT_EQ(plan.Unstorable[1].Character, U'\u0001');
    EXPECT_EQ(plan.Unstorable[2].Character, U'\U0001F415');
    EXPECT_EQ(plan.NewWords, 2);  // cat, inu
    EXPECT_EQ(WordCount, 0);      // planning changes nothing
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("v.voc")));
    // A vocabulary for any script takes the kanji and the emoji; the emoji is a note of the
    // word that cannot be stored, so it is listed too, as having nothing to belong to.
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    ASSERT_EQ(PlanImport(table, plan), TOutcome::Done);
    ASSERT_EQ(plan.Unstorable.size(), 2u);
    EXPECT_EQ(plan.Unstorable[0].Character, U'\u0001');
    EXPECT_EQ(plan.Unstorable[1].Why, TLeftOut::NoWord);
    EXPECT_EQ(plan.Unstorable[1].Column, 3);
}

// Texts no word or note should hold, and texts with nothing to belong to (a note without its
// word, a column of no language), are listed with their reason; the rest of their rows comes in.
TEST(ExchangeMerge, TextsBeyondTheBoundsOrWithoutTheirWordAreListed) {
    TempDir dir;
    Start({{"English", 'E'}, {"Greek", 'R'}});
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    const QString piled = QStringLiteral("a") + QString(MostMarks + 1, QChar(0x0301));
    const QString fine = QStringLiteral("a") + QString(MostMarks, QChar(0x0301));
    const std::string csv = "English,Greek,Greek (note),French (note),Comment\n" +
                            std::string(MostTextBytes + 1, 'x') + ",\u03bd\u03b5\u03c1\u03cc,," +
                            "eau,\n" + "two," + piled.toStdString() + ",a note,,\n" + "three," +
                            fine.toStdString() + ",,,easy\n";
    // The learner says that the last column holds none of them.
    TTable table = Parse(csv, TFormat::Csv);
    table.Roles[4] = {};
    TPlan plan;
    std::string error;
    ASSERT_EQ(ApplyImport(table, plan, error), TOutcome::Done) << error;
    std::vector<std::pair<std::int64_t, TLeftOut>> listed;
    for (const TUnstorable& field : plan.Unstorable) listed.push_back({field.Column, field.Why});
    EXPECT_EQ(listed, (std::vector<std::pair<std::int64_t, TLeftOut>>{{1, TLeftOut::TooLong},
                                                                      {4, TLeftOut::NoWord},
                                                                      {2, TLeftOut::Marks},
                                                                      {3, TLeftOut::NoWord},
                                                                      {5, TLeftOut::NoRole}}));
    EXPECT_EQ(plan.NewWords, 4);  // the Greek word of row 1, two, three and its Greek word
    EXPECT_EQ(LeftOutReason(plan.Unstorable[0]),
              "the text is longer than 4096 bytes, more than a word or a note may hold");
}

// A Greek list in KVTML, imported into a new vocabulary for any script, keeps every word as it
// is written (accents composed and combined), and the file holds them in UTF-8.
TEST(ExchangeMerge, AGreekKvtmlListKeepsEveryWordInAVocabularyForAnyScript) {
    TempDir dir;
    Start({{"English", 'E'}});
    // This has to follow Start, which sets the encoding back to the code page.
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    const std::pair<std::string, std::string> words[] = {
        {"σπίτι", "house"}, {"νερό", "water"},
        {"βιβλίο", "book"}, {"ά\u0301λφα", "alpha"},  // a mark combined beyond the composed one
        {"Ωμέγα", "omega"}, {"ψυχή", "soul"},
    };
    // The identifiers tie translation 0 to Greek and translation 1 to English; the entries below
    // refer to the languages by these numbers alone. Greek is not in the language set yet, so the
    // import has to add it.
    std::string kvtml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" "
        "\"http://edu.kde.org/kvtml/kvtml2.dtd\">\n<kvtml version=\"2.0\"><identifiers>"
        "<identifier id=\"0\"><name>Greek</name><locale>el</locale></identifier>"
        "<identifier id=\"1\"><name>English</name><locale>en</locale></identifier>"
        "</identifiers><entries>";
    int id = 0;
    for (const auto& [greek, english] : words)
        kvtml += "<entry id=\"" + std::to_string(id++) + "\"><translation id=\"0\"><text>" + greek +
                 "</text></translation><translation id=\"1\"><text>" + english +
                 "</text></translation></entry>";
    kvtml += "</entries></kvtml>\n";
    const TPlan plan = Import(kvtml, TFormat::Kvtml);
    EXPECT_TRUE(plan.Unstorable.empty());
    // Six entries of two words each, none of them in the vocabulary before.
    EXPECT_EQ(plan.NewWords, 12);
    const std::uint8_t greek = LangIdOf("Greek");
    // LangIdOf gives 0 for a name that is not in the set. Going on with 0 would only make the word
    // filter below miss the Greek words.
    ASSERT_NE(greek, 0) << "the language was added";
    VocEngine::TVocabulary stored;
    // It starts as the other encoding, so the expectation below can hold only if ParseVocabulary
    // has set it. The saved bytes are parsed into a separate table to prove what the file holds,
    // not what the engine has in memory.
    Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
    ASSERT_TRUE(ParseVocabulary(TempDir::Read(dir.PathOf("v.voc")), stored, &encoding));
    EXPECT_EQ(encoding, Platform::TextEncoding::Utf8);
    std::multiset<std::string> greekWords;
    for (const TVocWord& w : stored)
        if (w.Lang == greek) greekWords.insert(w.Word.str());
    std::multiset<std::string> expected;
    for (const auto& [word, english] : words) expected.insert(word);
    EXPECT_EQ(greekWords, expected);
}

TEST(ExchangeMerge, TheTwentyFirstLanguageIsRefusedAndNothingChanges) {
    TempDir dir;
    std::vector<std::pair<std::string, char>> twenty;
    // L0 to L19 with the ids 'a' to 't' fill the language set completely.
    for (int i = 0; i < 20; ++i)
        twenty.push_back({"L" + std::to_string(i), static_cast<char>('a' + i)});
    Start(twenty);
    const TLangSet before = LangSet;
    TPlan plan;
    std::string error;
    // L1 is a known language, and its word x could be stored. The import is still refused as a
    // whole, because Klingon would be the twenty-first language.
    EXPECT_EQ(ApplyImport(Parse("L1,L1 (note),Klingon\nx,,y\n", TFormat::Csv), plan, error),
              TOutcome::Failed);
    EXPECT_EQ(
        error,
        "No more languages can be added...(max:20langs): \"Klingon\" is not in the language set.");
    EXPECT_EQ(LangSet.Bytes, before.Bytes);
    EXPECT_EQ(WordCount, 0);
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("v.voc")));
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("langset.cfg")));
}

TEST(ExchangeMerge, NewLanguagesGetIdsNoOtherLanguageHas) {
    TempDir dir;
    Start({{"English", 'E'}});
    Import("English,English (note),Estonian,UNI,Esperanto\na,,b,c,d\n", TFormat::Csv);
    // English holds E, so Estonian gets its second letter, s. Esperanto finds both E and s taken
    // and gets p. UNI gets the fixed id 255 and no letter of its name.
    EXPECT_EQ(LangIdOf("Estonian"), 's');
    EXPECT_EQ(LangIdOf("UNI"), 255);
    EXPECT_EQ(LangIdOf("Esperanto"), 'p');
}

// The language set is saved first: when it cannot be, the vocabulary is not touched; when the
// vocabulary cannot be, the set is put back as it was. A save whose backup could not be made
// is a save.
TEST(ExchangeMerge, AnImportSavesBothFilesOrNeither) {
    TempDir dir;
    Start({{"English", 'E'}});
    SaveLangSet();
    SaveVocabulary();
    const std::string words = TempDir::Read(dir.PathOf("v.voc"));
    const std::string languages = TempDir::Read(dir.PathOf("langset.cfg"));
    const TTable table = Parse("English,German\nhouse,Haus\n", TFormat::Csv);
    ASSERT_TRUE(QDir().rename(QString::fromStdString(dir.PathOf("langset.cfg")),
                              QString::fromStdString(dir.PathOf("kept.cfg"))));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.PathOf("langset.cfg"))));
    {
        ScriptedUser user;
        user.ExpectInformation("neda se ulozit soubor jazykove sady");
        TPlan plan;
        std::string error;
        EXPECT_EQ(ApplyImport(table, plan, error), TOutcome::Failed);
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(TempDir::Read(dir.PathOf("v.voc")), words);
        EXPECT_EQ(WordCount, 0);
        EXPECT_EQ(LangIdOf("German"), 0);
    }
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(dir.PathOf("langset.cfg"))));
    ASSERT_TRUE(QDir().rename(QString::fromStdString(dir.PathOf("kept.cfg")),
                              QString::fromStdString(dir.PathOf("langset.cfg"))));
    // The backups folder a file: the saves work, and say that no backup was kept.
    TempDir::Write(dir.PathOf("backups"), "not a folder");
    Platform::ForgetBackupNoticeForTests();
    ScriptedUser user;
    user.ExpectInformationStarting("Tolvane could not keep a backup of");
    TPlan plan;
    std::string error;
    EXPECT_EQ(ApplyImport(table, plan, error), TOutcome::Done) << error;
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WordCount, 2);
    EXPECT_NE(LangIdOf("German"), 0);
    EXPECT_EQ(TempDir::Read(dir.PathOf("v.voc")), VocabularyBytes());
    EXPECT_NE(TempDir::Read(dir.PathOf("langset.cfg")), languages);
}

TEST(ExchangeMerge, AFailedSaveLeavesTableAndLanguagesAsTheyWere) {
    TempDir dir;
    Start({{"English", 'E'}});
    // The folder does not exist, so the save inside ApplyImport fails after the file was parsed
    // and planned without trouble.
    VocSettings.SetVocFileName("missing-folder/v.voc");
    ScriptedUser user;
    user.ExpectInformation("Voc. file can't be created");
    TPlan plan;
    std::string error;
    EXPECT_EQ(ApplyImport(Parse("English,German\na,b\n", TFormat::Csv), plan, error),
              TOutcome::Failed);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(error, "") << "the save's box has said it; nothing more to tell";
    EXPECT_EQ(WordCount, 0);
    // German is gone from the set again. If it stayed, the set in memory would name a language
    // that neither the vocabulary nor langset.cfg knows.
    EXPECT_EQ(LangIdOf("German"), 0);
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("langset.cfg")));
}

// ---- Round trips ----

namespace {

// A random vocabulary as the word entry dialog makes them: words of several languages, some
// hidden, with pronunciations, linked both ways in groups, notes on some links.
void RandomVocabulary(std::uint32_t seed) {
    // The standard fixes the sequence of mt19937 for a seed, and the plain remainders below add
    // nothing that depends on the library, so a failing seed gives the same vocabulary again.
    std::mt19937 random(seed);
    Start({{"English", 'E'}, {"German", 'G'}, {"Czech", 'C'}, {"French", 'F'}});
    const char langs[] = {'E', 'G', 'C', 'F'};
    // Quotes, commas and tabs would break a row if a writer did not quote them, and the bytes
    // above 7F are code page letters that have to pass through UTF-8 and back.
    const std::vector<std::string> pieces = {"ha", "us",   "\xE8\xED", "d\xF9", "m",
                                             "qu", "\"o,", "t\tx",     "\xBE",  "x y"};
    const auto text = [&](int parts) {
        std::string t;
        for (int i = 0; i < parts; ++i) t += pieces[random() % pieces.size()];
        return t;
    };
    const int groups = 20 + static_cast<int>(random() % 30);
    for (int g = 0; g < groups; ++g) {
        const int size = 1 + static_cast<int>(random() % 4);
        std::vector<std::int32_t> members;
        for (int m = 0; m < size; ++m) {
            const char lang = langs[random() % 4];
            // The number at the end keeps words apart: member 2 of group 3 ends in 32, and no
            // piece contains a digit. Two equal words of one language would be merged by the
            // import, and the meaning would change without a fault in the format.
            std::string word =
                text(1 + static_cast<int>(random() % 3)) + std::to_string(g * 10 + m);
            std::int32_t id = 0;
            AddWord(word, static_cast<std::uint8_t>(lang), random() % 2 ? text(2) : "", {}, id, {});
            // AddWord appends, so back() is the word just made. Meaning lists hidden words like
            // the others, so an export that skipped them would fail the round trip.
            if (random() % 5 == 0) Vocabulary.back().Score = HiddenScore;
            members.push_back(id);
        }
        // One note per word, the one every other member has on its link to it.
        std::vector<std::string> notes;
        for (int m = 0; m < size; ++m) notes.push_back(random() % 3 ? "" : text(2));
        // Every ordered pair is linked, so a group of three gets six links and a group of one gets
        // none. AddEquls takes the position of the first word but the ids of its partners.
        for (int a = 0; a < size; ++a)
            for (int b = 0; b < size; ++b)
                if (a != b) AddEquls(IndexOfId(members[a]), {members[b]}, {notes[b]});
    }
}

// The slot is left out on purpose of the text, so an import may add the languages in another
// order, but each has to get its old id back.
std::multiset<std::string> Languages() {
    std::multiset<std::string> names;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot)
        if (!LangSet.Name(slot).empty())
            names.insert(LangSet.Name(slot) + "=" + std::to_string(LangSet.Id(slot)));
    return names;
}

}  // namespace

TEST(ExchangeRoundTrip, EveryFormatGivesBackWordsLanguagesPronunciationsLinksAndNotes) {
    TempDir dir;
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (TFormat format : {TFormat::Kvtml, TFormat::Csv, TFormat::Tsv, TFormat::Anki}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + FormatName(format));
            // Made anew for each format, because the import of the round before has replaced the
            // vocabulary. The same seed gives all four formats the same words.
            RandomVocabulary(seed);
            const std::multiset<std::string> meaning = Meaning();
            const std::multiset<std::string> languages = Languages();
            std::string bytes, error;
            ASSERT_EQ(ExportBytes({format, {}}, bytes, error), TOutcome::Done) << error;
            // Clears the words and the language set, so whatever the comparison finds afterwards
            // came from the exported bytes. Both expected values have to be taken before this.
            Start({});
            const TPlan plan = Import(bytes, format);
            EXPECT_TRUE(plan.Unstorable.empty());
            EXPECT_EQ(Meaning(), meaning);
            EXPECT_EQ(Languages(), languages);
        }
}

TEST(ExchangeRoundTrip, ChosenLanguagesOnlyAndOneWayLinksComeBackBothWays) {
    TempDir dir;
    Start({{"English", 'E'}, {"German", 'G'}, {"Czech", 'C'}});
    std::int32_t house = 0, haus = 0, dum = 0;
    AddWord("house", 'E', "", {}, house, {});
    AddWord("Haus", 'G', "", {}, haus, {});
    AddWord("dum", 'C', "", {}, dum, {});
    // Only house holds links; Haus and dum have none of their own.
    AddEquls(IndexOfId(house), {haus, dum}, {"n", ""});  // one way: cut back in the dialog
    std::string bytes, error;
    ASSERT_EQ(ExportBytes({TFormat::Csv, {"German", "English"}}, bytes, error), TOutcome::Done);
    // The columns follow the order of the chosen languages, not that of the set. The row is found
    // although Haus has no link back, its note comes from the link of house, and dum is left out
    // with its language. No English note exists, so there is no column for one.
    EXPECT_EQ(bytes, "\xEF\xBB\xBFGerman,German (note),English\r\nHaus,n,house\r\n");
    EXPECT_EQ(ExportBytes({TFormat::Csv, {"Klingon"}}, bytes, error), TOutcome::Failed);
    EXPECT_EQ(error, "There is no language \"Klingon\" in the language set.");
}

// ---- Real word lists through import and export ----

namespace {

// Every text of the table's word, pronunciation and note columns comes back from the
// vocabulary exported as KVTML and read again, or the plan lists its field.
void EveryTextComesBackOrIsListed(const TTable& source, const TPlan& plan) {
    std::string bytes, error;
    ASSERT_EQ(ExportBytes({TFormat::Kvtml, {}}, bytes, error), TOutcome::Done) << error;
    const TTable back = Parse(bytes, TFormat::Kvtml);
    std::multiset<QString> texts;
    for (const auto& row : back.Rows)
        for (const QString& field : row) texts.insert(field.trimmed());
    std::set<std::pair<std::int64_t, int>> listed;
    for (const TUnstorable& field : plan.Unstorable) listed.insert({field.Row, field.Column});
    for (std::size_t r = 0; r < source.Rows.size(); ++r)
        for (std::size_t c = 0; c < source.Rows[r].size() && c < source.Roles.size(); ++c) {
            const QString text = source.Rows[r][c].trimmed();
            if (text.isEmpty() || source.Roles[c].Kind == TColumnKind::Ignore) continue;
            EXPECT_TRUE(texts.count(text) ||
                        listed.count({static_cast<std::int64_t>(r) + 1, static_cast<int>(c) + 1}))
                << "row " << r + 1 << ", column " << c + 1 << ": " << text.toStdString();
        }
}

}  // namespace

// A spreadsheet's CSV (as LibreOffice writes it: quotes only where needed, LF line ends) and
// Anki's notes in plain text (with its guid, notetype, deck and tags columns), each in a
// classic vocabulary and in one for any script.
TEST(ExchangeRealLists, SpreadsheetAndAnkiTextsComeBackOrAreListed) {
    const std::pair<TFormat, std::string> lists[] = {
        {TFormat::Csv,
         "English,German,German (pronunciation),German (note)\n"
         "house,Haus,haʊs,\"das Haus, die Häuser\"\n"
         "\"to say \"\"hi\"\"\",grüßen,ˈɡʁyːsn̩,\n"
         "tea,Tee,,茶\n"
         "street,Straße,ˈʃtʁaːsə,\"f.\nplural: Straßen\"\n"},
        {TFormat::Anki,
         "#separator:tab\n#html:true\n#guid column:1\n#notetype column:2\n#deck column:3\n"
         "#columns:Guid\tNotetype\tDeck\tEnglish\tJapanese\tTags\n#tags column:6\n"
         "a1B2\tBasic\tWords\tdog\t犬\tanimals\n"
         "c3D4\tBasic\tWords\tcat &amp; kitten\tねこ<br>猫\tanimals pets\n"
         "e5F6\tBasic\tWords\tcoffee\tコーヒー\t\n"},
    };
    for (const auto& [format, bytes] : lists)
        for (const auto encoding :
             {Platform::TextEncoding::CodePage, Platform::TextEncoding::Utf8}) {
            SCOPED_TRACE(std::string(FormatName(format)) +
                         (encoding == Platform::TextEncoding::Utf8 ? ", any script" : ", classic"));
            TempDir dir;
            Start({});
            Platform::SetVocabularyEncoding(encoding);
            const TTable table = Parse(bytes, format);
            TPlan plan;
            std::string error;
            ASSERT_EQ(ApplyImport(table, plan, error), TOutcome::Done) << error;
            EXPECT_EQ(plan.Unstorable.empty(), encoding == Platform::TextEncoding::Utf8);
            EveryTextComesBackOrIsListed(table, plan);
        }
}

// ---- The examples KWordQuiz ships ----

TEST(ExchangeExamples, TheKWordQuizExamplesImportWithTheirCounts) {
    const std::string folder = "/usr/share/kwordquiz/examples/";
    if (!QDir(QString::fromStdString(folder)).exists())
        GTEST_SKIP() << "Debian's kwordquiz is not installed (" << folder << " is missing)";
    struct Example {
        const char* file;
        std::int64_t entries, words;  // entries that hold a word
        std::vector<QString> languages;
        std::size_t notInCodePage;
    } examples[] = {
        {"example.kvtml", 9, 18, {"English", "German"}, 0},
        {"fill_in_the_blank.kvtml", 15, 30, {"English", "Deutsch"}, 0},
        {"french_verbs.kvtml", 32, 64, {"French", "English"}, 1},
        {"us_states_and_capitals.kvtml", 50, 100, {"State", "Capital"}, 0},
    };
    TempDir dir;
    for (const Example& example : examples) {
        SCOPED_TRACE(example.file);
        TTable table;
        std::string error;
        ASSERT_EQ(ReadTable(folder + example.file, TFormat::Kvtml, table, error), TOutcome::Done)
            << error;
        EXPECT_EQ(static_cast<std::int64_t>(table.Rows.size()), example.entries);
        // A classic vocabulary lists the fields its code page cannot hold.
        Start({});
        TPlan plan;
        ASSERT_EQ(PlanImport(table, plan), TOutcome::Done);
        EXPECT_EQ(plan.Refusal, "");
        EXPECT_EQ(plan.Unstorable.size(), example.notInCodePage);
        // A vocabulary for any script takes every word.
        Start({});
        Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
        ASSERT_EQ(ApplyImport(table, plan, error), TOutcome::Done) << error;
        EXPECT_TRUE(plan.Unstorable.empty());
        EXPECT_EQ(plan.NewLanguages, example.languages);
        EXPECT_EQ(plan.NewWords, example.words);
        EXPECT_EQ(WordCount, example.words);
        EveryTextComesBackOrIsListed(table, plan);
        // And in a classic vocabulary, what it stores comes back and the rest is listed.
        Start({});
        ASSERT_EQ(ApplyImport(table, plan, error), TOutcome::Done) << error;
        EXPECT_EQ(plan.Unstorable.size(), example.notInCodePage);
        EveryTextComesBackOrIsListed(table, plan);
    }
}
