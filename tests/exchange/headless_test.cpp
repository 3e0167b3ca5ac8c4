// The headless import and export as a script meets them: exit codes, the line on the standard
// output, the messages on the standard error, and the files' bytes.
#include <gtest/gtest.h>

#include <QDir>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "support/TempDir.h"

using namespace Exchange;

namespace {

// What one command leaves behind for a test to compare: its exit code and everything it wrote to
// the two streams.
struct TRun {
    int code;
    std::string out, err;
};

// Both captures must start before the command runs and are ended by reading them, so each call
// sees only its own output. TCommand is deduced from both arguments, which ties a command to the
// function that takes it.
template <typename TCommand>
TRun Command(int (*run)(const TCommand&), const TCommand& command) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = run(command);
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

// Two rows of two languages make four words and two links. The third column is the note of the
// German one, filled for Haus and empty for Katze, so both kinds of cell are covered.
const std::string Csv = "English,German,German (note)\nhouse,Haus,das\ncat,Katze,\n";

}  // namespace

// A command works in the folder of its vocabulary; installed, a bare name is one of the
// learner's Tolvane folder.
TEST(ExchangeHeadless, TheVocabularysFolderIsWhereTheCommandWorks) {
    using Place = std::pair<std::string, std::string>;
    // Without the installed flag a bare name resolves to the current directory, which depends on
    // where the tests are started, so it is asked for and not written out.
    const std::string here = QDir::currentPath().toStdString();
    EXPECT_EQ(FolderOf("/a/b/words.voc", false, "/home/l/Tolvane"), (Place{"/a/b", "words.voc"}));
    EXPECT_EQ(FolderOf("words.voc", false, "/home/l/Tolvane"), (Place{here, "words.voc"}));
    EXPECT_EQ(FolderOf("words.voc", true, "/home/l/Tolvane"),
              (Place{"/home/l/Tolvane", "words.voc"}));
    EXPECT_EQ(FolderOf("../x/w.voc", true, "/home/l/Tolvane").second, "w.voc");
    // Being installed matters only for a bare name: one with a folder part is still taken from the
    // current directory, and "/h" is not used.
    EXPECT_EQ(FolderOf("sub/w.voc", true, "/h").first, here + "/sub");
}

TEST(ExchangeHeadless, ImportMakesTheVocabularyAndTheLanguagesOnceThenAddsNothing) {
    TempDir dir;
    // The language set is a global of the engine. One left over from an earlier test would already
    // know English and German, and the count of new languages would be wrong.
    VocEngine::LangSet = VocEngine::TLangSet();
    TempDir::Write(dir.PathOf("w.csv"), Csv);
    const TRun first = Command(RunImport, TImportCommand{"w.csv", "new.voc", {}, false, false});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(
        first.out,
        "Imported \"w.csv\" into \"new.voc\": 4 new words, 2 new links, 2 new languages (English, "
        "German), 0 rows refused, 0 fields left out.\n");
    EXPECT_EQ(first.err, "");
    const std::string voc = TempDir::Read(dir.PathOf("new.voc"));
    EXPECT_EQ(voc.substr(0, 15), "Vocabulary v0.1");
    // The file must equal the table the import left in memory, byte for byte, so nothing was
    // changed after the write.
    EXPECT_EQ(voc, VocEngine::VocabularyBytes());
    const std::string langset = TempDir::Read(dir.PathOf("langset.cfg"));
    // The size is fixed: 24 bytes, then 20 slots of 16 bytes, 24 + 320 = 344.
    ASSERT_EQ(langset.size(), 344u);
    EXPECT_EQ(langset.substr(0, 6), "\x03LFSEG");
    // The same file goes in again with the language set kept from the first run, so each word,
    // link and language is found and both files keep their bytes.
    const TRun second = Command(RunImport, TImportCommand{"w.csv", "new.voc", {}, false, false});
    EXPECT_EQ(second.code, 0);
    EXPECT_NE(second.out.find(": 0 new words, 0 new links, 0 new languages,"), std::string::npos);
    EXPECT_EQ(TempDir::Read(dir.PathOf("new.voc")), voc);
    EXPECT_EQ(TempDir::Read(dir.PathOf("langset.cfg")), langset);
}

TEST(ExchangeHeadless, CharactersThatCannotBeStoredExitThreeImportedOrNot) {
    TempDir dir;
    VocEngine::LangSet = VocEngine::TLangSet();
    TempDir::Write(dir.PathOf("w.tsv"), "English\tJapanese\ncat\t\xE7\x8C\xAB\n");
    const TRun refused = Command(RunImport, TImportCommand{"w.tsv", "v.voc", {}, false, false});
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(
        refused.err,
        "tolvane: \"w.tsv\" row 1 (line 2), column 2: the character U+732B cannot be stored in "
        "this vocabulary.\ntolvane: 1 texts of the file would not be stored; nothing was "
        "imported (--skip-unrepresentable imports the rest).\n");
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("v.voc")));
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("langset.cfg")));
    // The fourth value of the command is the skipping of texts that cannot be stored. Only "cat"
    // gets in, and with its partner left out there is no link to make: 1 word, 0 links, 1 field.
    const TRun skipped = Command(RunImport, TImportCommand{"w.tsv", "v.voc", {}, true, false});
    // The rest is imported, and the exit still says that a text was not.
    EXPECT_EQ(skipped.code, 3) << skipped.err;
    EXPECT_NE(skipped.err.find("U+732B"), std::string::npos) << skipped.err;
    EXPECT_NE(skipped.out.find(": 1 new words, 0 new links,"), std::string::npos) << skipped.out;
    EXPECT_NE(skipped.out.find("1 fields left out."), std::string::npos);
    // A new vocabulary for any script stores the kanji.
    const TRun anyScript = Command(RunImport, TImportCommand{"w.tsv", "any.voc", {}, false, true});
    EXPECT_EQ(anyScript.code, 0) << anyScript.err;
    const std::string any = TempDir::Read(dir.PathOf("any.voc"));
    // The signature differs from the usual one in a single letter, u for v, and the kanji stands
    // in the file as plain UTF-8.
    EXPECT_EQ(any.substr(0, 15), "Vocabulary u0.1");
    EXPECT_NE(any.find("\xE7\x8C\xAB"), std::string::npos);
}

// The import asks whether its target may be written; a target refused is told and untouched.
TEST(ExchangeHeadless, ARefusedTargetIsToldAndLeftAlone) {
    TempDir dir;
    VocEngine::LangSet = VocEngine::TLangSet();
    TempDir::Write(dir.PathOf("w.csv"), Csv);
    // The target gets known bytes of the full size first, so that any write to it would show in
    // the last check.
    TempDir::Write(dir.PathOf("langset.cfg"), std::string(344, '\0'));
    std::vector<std::string> asked;
    // A returned text refuses the target and begins the error message; an empty optional lets the
    // import go on. The callback holds a reference to the local list of asked paths.
    SetImportTargetVetting([&asked](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        if (path == "langset.cfg") return "\"langset.cfg\" is Tolvane's language set.";
        return std::nullopt;
    });
    const TRun refused =
        Command(RunImport, TImportCommand{"w.csv", "langset.cfg", {}, false, false});
    // The callback is global and refers to a local of this test, so it is taken off before the
    // test can end and before any check.
    SetImportTargetVetting({});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "tolvane: \"langset.cfg\" is Tolvane's language set. Nothing was imported.\n");
    // The question comes exactly once, with the name as the command gave it and no folder added.
    EXPECT_EQ(asked, std::vector<std::string>{"langset.cfg"});
    EXPECT_EQ(TempDir::Read(dir.PathOf("langset.cfg")), std::string(344, '\0'));
}

TEST(ExchangeHeadless, OtherFailuresExitOneAndChangeNothing) {
    TempDir dir;
    VocEngine::LangSet = VocEngine::TLangSet();
    TempDir::Write(dir.PathOf("w.csv"), Csv);
    TempDir::Write(dir.PathOf("bad.csv"), "a,\"b\n");
    TempDir::Write(dir.PathOf("old.voc"), "Vocabulary v0.1");
    // Each case pairs a command with its whole error text, since exit code 1 and an empty standard
    // output are common to them all. The last one names a format, which wins over the .csv
    // extension.
    struct Case {
        TImportCommand command;
        std::string err;
    } cases[] = {
        {{"w.dat", "v.voc", {}, false, false},
         "tolvane: cannot tell the format of \"w.dat\" from its extension; give --format kvtml, "
         "csv, tsv or "
         "anki.\n"},
        {{"bad.csv", "v.voc", {}, false, false},
         "tolvane: \"bad.csv\" has a quote that is never closed (line 1); nothing was imported.\n"},
        {{"none.csv", "v.voc", {}, false, false},
         "tolvane: \"none.csv\" cannot be read: it is missing or not a regular file; nothing was "
         "imported.\n"},
        {{"w.csv", "old.voc", {}, false, true},
         "tolvane: --any-script makes a new vocabulary, and \"old.voc\" exists already; nothing "
         "was "
         "imported.\n"},
        {{"w.csv", "v.voc", TFormat::Kvtml, false, false},
         "tolvane: \"w.csv\" is not well-formed XML: Start tag expected. (line 1); nothing was "
         "imported.\n"},
    };
    for (const Case& c : cases) {
        const TRun run = Command(RunImport, c.command);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // All cases share one folder, so these checks after the loop cover every run: no vocabulary or
    // language set was made, and the old file kept its bytes.
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("v.voc")));
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("langset.cfg")));
    EXPECT_EQ(TempDir::Read(dir.PathOf("old.voc")), "Vocabulary v0.1");
}

TEST(ExchangeHeadless, ExportWritesTheChosenLanguagesInTheFormatOfTheExtension) {
    TempDir dir;
    VocEngine::LangSet = VocEngine::TLangSet();
    TempDir::Write(dir.PathOf("w.csv"), Csv);
    ASSERT_EQ(Command(RunImport, TImportCommand{"w.csv", "v.voc", {}, false, false}).code, 0);
    // The order of the languages in the option is the order of the columns, so German comes first
    // here although English came first in the import. The space after the comma does not count.
    const TRun tsv = Command(
        RunExport, TExportCommand{"v.voc", "out.tsv", {}, LanguagesOfOption("German, English")});
    EXPECT_EQ(tsv.code, 0) << tsv.err;
    EXPECT_EQ(tsv.out,
              "Exported 4 words of 2 languages from \"v.voc\" to \"out.tsv\" (tsv, 2 entries).\n");
    // The file starts with the UTF-8 byte order mark. The note column follows its language, and
    // Katze's empty note still takes a cell, hence the two tabs in a row.
    EXPECT_EQ(TempDir::Read(dir.PathOf("out.tsv")),
              "\xEF\xBB\xBFGerman\tGerman (note)\tEnglish\nHaus\tdas\thouse\nKatze\t\tcat\n");
    // The .txt extension selects the Anki format. With one language chosen, the links to German
    // add nothing and each entry is a single word.
    const TRun anki = Command(RunExport, TExportCommand{"v.voc", "deck.txt", {}, {"English"}});
    EXPECT_EQ(anki.code, 0) << anki.err;
    EXPECT_EQ(TempDir::Read(dir.PathOf("deck.txt")),
              "#separator:tab\n#html:false\n#columns:English\nhouse\ncat\n");
    // The language is looked up before the output is opened, so a failed export leaves no file.
    const TRun unknown = Command(RunExport, TExportCommand{"v.voc", "x.csv", {}, {"Klingon"}});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(
        unknown.err,
        "tolvane: There is no language \"Klingon\" in the language set. Nothing was exported.\n");
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("x.csv")));
    const TRun missing = Command(RunExport, TExportCommand{"none.voc", "x.kvtml", {}, {}});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "tolvane: Vocabulary file not exist\n");
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("x.kvtml")));
}
