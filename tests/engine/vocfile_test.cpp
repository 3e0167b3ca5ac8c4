#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <set>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "engine/VocReader.h"
#include "platform/TextEncoding.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

using namespace VocEngine;
using EngineTest::Describe;
using EngineTest::DescribeTable;
using Table = std::vector<std::string>;

namespace {

const std::string Head = "Vocabulary v0.1";
const std::string HouseRecord =
    Hex("01 02 68 6F 75 73 65 03 68 61 75 73 07 31 41 05 45 08 30 33 04 31 42 06 62 75 69 6C "
        "64 69 6E 67 04 31 45 00");
const std::string DumRecord = Hex("01 02 64 75 6D 07 31 42 05 43 08 30 30 04 31 41 00");

TVocWord MakeWord(const std::string& text, const std::string& pron, std::int32_t id,
                  std::uint8_t lang, std::uint8_t score, TEquls equls = {}, TNotes notes = {}) {
    TVocWord w;
    w.Word = text;
    w.Pron = pron;
    w.Id = id;
    w.Lang = lang;
    w.Score = score;
    w.Equls = std::move(equls);
    w.Notes = std::move(notes);
    return w;
}

void SetTable(TVocabulary words) {
    ClearVocabulary();
    Vocabulary = std::move(words);
    WordCount = static_cast<std::int32_t>(Vocabulary.size());
    TableReplaced();
}

class VocFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearVocabulary();
        VocSettings = TVocSettings();
        VocSettings.SetVocFileName("words.voc");
    }
    void TearDown() override { ClearVocabulary(); }
    std::string FilePath() const { return dir.PathOf("words.voc"); }
    // Loads these bytes as the vocabulary file.
    void LoadBytes(const std::string& bytes) {
        TempDir::Write(FilePath(), bytes);
        LoadVocabulary();
    }

    TempDir dir;
    ScriptedUser user;
};

}  // namespace

TEST_F(VocFile, TheWorkedExamplesAreWrittenByteForByteAndReadBack) {
    SetTable({MakeWord("house", "haus", 26, 'E', 3, {27, 30}, {"building", ""}),
              MakeWord("dum", "", 27, 'C', 0, {26}, {""})});
    const Table words = DescribeTable();
    SaveVocabulary();
    ASSERT_EQ(HouseRecord.size(), 36u);
    ASSERT_EQ(DumRecord.size(), 17u);
    EXPECT_EQ(TempDir::Read(FilePath()), Head + HouseRecord + DumRecord);

    ClearVocabulary();
    LoadVocabulary();
    EXPECT_EQ(DescribeTable(), words);
    EXPECT_EQ(WordCount, 2);
    EXPECT_EQ(DescribeTable(), (Table{"house/haus/26/69/3 27:building 30:", "dum//27/67/0 26:"}));
}

TEST_F(VocFile, EveryKindOfWordSurvivesSaveLoadSave) {
    std::string allHigh;
    for (int c = 0x80; c <= 0xFF; ++c) allHigh.push_back(static_cast<char>(c));
    const std::string longNote(1500, 'n');
    TVocabulary words = {
        MakeWord("plain", "", 1, 'E', 0),
        MakeWord("with\ttab", "pr\xF3n", 2, 'C', 7, {1, 3}, {"", "note"}),
        MakeWord("", "", -1, 255, HiddenScore, {-1}),  // empty text, id -1, hidden
        MakeWord(allHigh, allHigh, 0x7FFFFFFF, 0x00, 254, {0, 2}, {allHigh, "\t"}),
        MakeWord("long", "", 0x10, 0x08, 0x10, {1, 2, 3}, {longNote, "", longNote}),
        MakeWord("lang02", "", 3, 0x02, 1),
    };
    SetTable(words);
    const Table described = DescribeTable();
    SaveVocabulary();
    const std::string first = TempDir::Read(FilePath());
    EXPECT_NE(first.find(Hex("07 46 46 46 46 46 46 46 46 05 FF 08 46 46 04 46 46 46 46 46 46 46 "
                             "46 00")),
              std::string::npos)
        << "id -1 and score 255 as FFFFFFFF and FF";

    ClearVocabulary();
    LoadVocabulary();
    EXPECT_EQ(DescribeTable(), described);
    EXPECT_TRUE(Vocabulary[0].Equls.empty());
    EXPECT_TRUE(Vocabulary[2].Notes.empty()) << "no note is kept for an empty one";
    SaveVocabulary();
    EXPECT_EQ(TempDir::Read(FilePath()), first);
    EXPECT_EQ(NextId, std::numeric_limits<std::int32_t>::min())
        << "the highest id plus one wraps like the file's numbers";
}

const char* const CutMessage =
    "The vocabulary file \"words.voc\" ends inside its last word, as a file cut short does. "
    "Tolvane keeps this file under another name before it next saves the vocabulary.";

// The reader's rules, each shown by a file: header, then these bytes, then the words it gives.
TEST_F(VocFile, TheReaderFollowsItsRulesForAnyBytes) {
    const struct Case {
        const char* name;
        std::string body;
        Table words;
    } cases[] = {
        {"bytes before the first record",
         Hex("00") + "junk\x02skip" + Hex("00 02") + DumRecord,
         {"dum//27/67/0 26:"}},
        {"a field twice takes the later",
         Hex("01 02 61 02 62 03 70 03 07 31 07 32 05 41 05 42 08 30 31 08 30 32"),
         {"b//2/66/2"}},
        {"a lone 06 and its text are skipped",
         Hex("01 02 77 06 6E 6F 74 65 04 31 06 6E"),
         {"w//0/0/0 1:n"}},
        {"lower-case hex ends a number", Hex("01 07 31 61 04 31 66 04 61"), {"//1/0/0 1: 0:"}},
        {"a language byte 01 splits the record",
         Hex("01 02 77 05 01 02 78 07 35"),
         {"w//0/0/0", "x//5/0/0"}},
        {"01 01 01 gives three empty words", Hex("01 01 01"), {"//0/0/0", "//0/0/0", "//0/0/0"}},
        {"an id longer than 8 digits keeps the last 8",
         "\x01\x07"
         "123456789ABCDEF0",
         {"//-1698898192/0/0"}},
        {"a note right after 04 belongs to id 0", Hex("01 04 06 78 04 07 33"), {"//3/0/0 0:x 0:"}},
        {"score digits are any two bytes",
         Hex("01 08 30 47 01 08 47 35 01 08 00 41"),
         {"//0/0/0", "//0/0/5", "//0/0/10"}},
        {"08 with one byte left takes that byte", Hex("01 08 46"), {"//0/0/15"}},
        {"08 as the last byte", Hex("01 02 61 08"), {"a//0/0/0"}},
        {"05 as the last byte of a record", Hex("01 05 01 05"), {"//0/0/0", "//0/0/0"}},
        {"07 and 04 as the last bytes", Hex("01 07 01 04"), {"//0/0/0", "//0/0/0 0:"}},
        {"02, 03 and 06 as the last bytes",
         Hex("01 02 01 03 01 04 31 06"),
         {"//0/0/0", "//0/0/0", "//0/0/0 1:"}},
        {"a text ends at any byte below 09",
         Hex("01 02 61 09 62 00 63 03 64 08 39 39"),
         {"a\\x09b/d/0/0/153"}},
        {"a header alone", "", {}},
    };
    // These end inside a record, as a file cut there does: the load says so, and the next
    // save keeps the file aside first.
    const std::set<std::string> cut = {"a language byte 01 splits the record",
                                       "08 with one byte left takes that byte",
                                       "08 as the last byte",
                                       "05 as the last byte of a record",
                                       "07 and 04 as the last bytes",
                                       "02, 03 and 06 as the last bytes"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (cut.count(c.name)) user.ExpectInformation(CutMessage);
        LoadBytes(Head + c.body);
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(DescribeTable(), c.words);
        EXPECT_EQ(WordCount, static_cast<std::int32_t>(c.words.size()));
    }
}

TEST_F(VocFile, HugeNumbersAndLongRunsLoadWithoutHarm) {
    std::string body = "\x01\x07" + std::string(100000, 'F') + "\x04" + std::string(70000, '9');
    body += "\x01\x02" + std::string(50000, 'w') + "\x06";
    user.ExpectInformation(CutMessage);
    LoadBytes(Head + body);
    ASSERT_EQ(WordCount, 2);
    EXPECT_EQ(Vocabulary[0].Id, -1);
    EXPECT_EQ(Vocabulary[0].Equls, TEquls{static_cast<std::int32_t>(0x99999999u)});
    EXPECT_EQ(Vocabulary[1].Word, std::string(50000, 'w'));
}

TEST_F(VocFile, NextIdSkipsOneAfterALoad) {
    NextId = 40;
    LoadBytes(Head);
    EXPECT_EQ(NextId, 40) << "a file without words leaves NextId";
    LoadBytes(Head + Hex("01 07 33 01 07 37 01 07 32"));
    EXPECT_EQ(NextId, 8);
    std::int32_t id = 0;
    EXPECT_EQ(AddWord("new", 'E', "", {}, id, {}), 3);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(IndexOfId(7), 1);
    EXPECT_EQ(IndexOfId(9), 3);
    EXPECT_EQ(IndexOfId(8), -1);
}

TEST_F(VocFile, LoadingAnotherFileGivesExactlyItsWords) {
    LoadBytes(Head + HouseRecord + DumRecord);
    LoadBytes(Head + Hex("01 02 78 07 35 01 02 64 75 6D 07 31 42 05 43"));
    EXPECT_EQ(DescribeTable(), (Table{"x//5/0/0", "dum//27/67/0"}));
    EXPECT_EQ(IndexOfId(26), -1);
    EXPECT_EQ(IndexOfId(27), 1);
}

// Five mebibytes of records.
std::string BigBody() {
    std::string body;
    while (body.size() < (std::size_t{5} << 20)) body += DumRecord;
    return body;
}

TEST_F(VocFile, AFileThatCannotBeUsedLeavesTheTable) {
    LoadBytes(Head + HouseRecord + DumRecord);
    NextId = 50;
    const Table before = DescribeTable();
    const struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no such file
        std::string fileName;
        std::string message;
    } cases[] = {
        {"empty file", "", "words.voc", "File Header Error...(vocabulary)"},
        {"another version", "Vocabulary v0.2" + DumRecord, "words.voc",
         "File Header Error...(vocabulary)"},
        {"header not followed by a tag", Head + "x" + DumRecord, "words.voc",
         "File Header Error...(vocabulary)"},
        {"short header", "Vocabulary", "words.voc", "File Header Error...(vocabulary)"},
        // Big enough to be counted on every core.
        {"a big file of another version", "Vocabulary v0.2" + BigBody(), "words.voc",
         "File Header Error...(vocabulary)"},
        {"a big file whose header is followed by no tag", Head + "x" + BigBody(), "words.voc",
         "File Header Error...(vocabulary)"},
        {"missing file", std::nullopt, "missing.voc", "Vocabulary file not exist"},
        {"no file name", std::nullopt, "", "Vocabulary file not exist"},
        {"a directory", std::nullopt, "adir", "Vocabulary file not exist"},
    };
    QDir(QString::fromStdString(dir.Path())).mkdir("adir");
    // Nothing that is not a regular file is read, so nothing waits on a pipe or reads an
    // endless device; a file beyond what a vocabulary can be is refused before it is read.
    ASSERT_EQ(mkfifo(dir.PathOf("pipe.voc").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.PathOf("endless.voc").c_str()), 0);
    {
        std::ofstream huge(dir.PathOf("huge.voc"), std::ios::binary);
        huge << Head << '\x01';
    }
    ASSERT_EQ(truncate(dir.PathOf("huge.voc").c_str(), (off_t{1} << 30) + 1), 0);
    const Case unusual[] = {
        {"a pipe", std::nullopt, "pipe.voc", "Vocabulary file not exist"},
        {"an endless device", std::nullopt, "endless.voc", "Vocabulary file not exist"},
        {"a file over a gibibyte", std::nullopt, "huge.voc", "Out of memory"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(unusual), std::end(unusual));
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        if (c.bytes) TempDir::Write(dir.PathOf(c.fileName), *c.bytes);
        VocSettings.SetVocFileName(c.fileName);
        user.ExpectInformation(c.message);
        LoadVocabulary();
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(DescribeTable(), before);
        EXPECT_EQ(WordCount, 2);
        EXPECT_EQ(NextId, 50);
    }
}

TEST_F(VocFile, AFileThatCouldNotBeUsedIsKeptAsideByTheNextSave) {
    const std::string foreign =
        "<?xml version=\"1.0\"?><kvtml>" + std::string(480, 'x') + "</kvtml>";
    user.ExpectInformation("File Header Error...(vocabulary)");
    LoadBytes(foreign);
    SetTable({MakeWord("alpha", "", 1, 'E', 0)});
    user.ExpectKeptAside("words.voc");
    SaveVocabulary();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(TempDir::KeptAside(FilePath()), foreign);
    EXPECT_EQ(TempDir::Read(FilePath()),
              Head + Hex("01 02") + "alpha" + Hex("07 31 05 45 08 30 30"));
    SaveVocabulary();  // kept once: the file is the program's own now
    EXPECT_TRUE(user.Done());
}

TEST_F(VocFile, ATableThatWouldNotReadBackIsNeverWritten) {
    SetTable({MakeWord("house", "haus", 26, 'E', 3)});
    SaveVocabulary();
    const std::string saved = TempDir::Read(FilePath());
    const struct Case {
        const char* name;
        TVocWord word;
    } cases[] = {
        {"record mark in the word", MakeWord(std::string("ab\x01"
                                                         "cd\x02X"),
                                             "", 1, 'E', 0)},
        {"language mark in the pronunciation", MakeWord("w",
                                                        std::string("h\x05"
                                                                    "a"),
                                                        1, 'E', 0)},
        {"end byte in the word", MakeWord(std::string("w\0", 2), "", 1, 'E', 0)},
        {"tag in a note", MakeWord("w", "", 1, 'E', 0, {2}, {std::string("n\x08")})},
        {"language 01", MakeWord("w", "", 1, 0x01, 0)},
        {"mark deep in a long word",
         MakeWord(std::string("longer than eight\x03 bytes"), "", 1, 'E', 0)},
        {"mark first in a long note", MakeWord("w", "", 1, 'E', 0, {2},
                                               {std::string("\x07"
                                                            "abcdefghijklmnop")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable({MakeWord("house", "haus", 26, 'E', 3), c.word});
        user.ExpectInformation("Voc. file can't be created");
        SaveVocabulary();
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(TempDir::Read(FilePath()), saved);
    }
}

TEST_F(VocFile, AVersionSavedByAnotherProgramIsNotOverwrittenUnasked) {
    const std::string question =
        "The vocabulary file \"words.voc\" was changed outside Tolvane since it was read.\r"
        "Yes: save this vocabulary and keep the other version as \"words.voc.changed-";
    const std::regex rest(
        R"(\d{8}-\d{6}"\.\rNo: load the other version; the changes made here are dropped\.)");
    const std::string theirs = Head + DumRecord;
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "keep mine" : "take theirs");
        LoadBytes(Head + HouseRecord);
        SetTable({MakeWord("mine", "", 40, 'E', 0)});
        TempDir::Write(FilePath(), theirs);  // another program saves meanwhile
        user.ExpectQuestionStarting(question, keepMine);
        SaveVocabulary();
        EXPECT_TRUE(user.Done());
        const std::string asked = user.Log().back().substr(std::string("question: ").size());
        EXPECT_TRUE(std::regex_match(asked.substr(question.size()), rest)) << asked;
        const QStringList copies = QDir(QString::fromStdString(dir.Path()))
                                       .entryList({"words.voc.changed-*"}, QDir::Files);
        if (keepMine) {
            EXPECT_EQ(DescribeTable(), Table{"mine//40/69/0"});
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(TempDir::Read(dir.PathOf(copies.front().toStdString())), theirs);
            EXPECT_NE(asked.find('"' + copies.front().toStdString() + '"'), std::string::npos)
                << "kept under the name the question gave";
            QFile::remove(QString::fromStdString(dir.PathOf(copies.front().toStdString())));
        } else {
            EXPECT_EQ(copies.size(), 0);
            EXPECT_EQ(TempDir::Read(FilePath()), theirs);
            EXPECT_EQ(DescribeTable(), Table{"dum//27/67/0 26:"});
        }
        SaveVocabulary();  // the version on disk is now the one this program knows
        EXPECT_TRUE(user.Done());
    }
}

TEST_F(VocFile, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    SetTable({MakeWord("house", "haus", 26, 'E', 3, {27, 30}, {"building", ""})});
    SaveVocabulary();
    const std::string saved = TempDir::Read(FilePath());
    SetTable({MakeWord(std::string(20000, 'w'), "", 1, 'E', 0)});

    // The disk "fills" after 4096 bytes of the new file.
    user.ExpectInformation("Voc. file can't be created");
    {
        EngineTest::FileSizeLimit full(4096);
        SaveVocabulary();
    }
    EXPECT_EQ(TempDir::Read(FilePath()), saved);
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files),
              QStringList{"words.voc"})
        << "no temporary file is left";

    // The target is a directory, or its directory does not exist.
    QDir(QString::fromStdString(dir.Path())).mkpath("taken/inside");
    for (const char* name : {"taken", "nowhere/words.voc", ""}) {
        SCOPED_TRACE(name);
        VocSettings.SetVocFileName(name);
        user.ExpectInformation("Voc. file can't be created");
        SaveVocabulary();
        EXPECT_TRUE(user.Done());
    }
    EXPECT_TRUE(QDir(QString::fromStdString(dir.PathOf("taken/inside"))).exists());
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("nowhere")));
    EXPECT_EQ(WordCount, 1);
}

TEST_F(VocFile, RunningOutOfMemoryWhileLoadingKeepsTheOldTable) {
    if (!EngineTest::AddressSpaceLimit::Usable())
        GTEST_SKIP() << "address space reserved by the sanitizer";
    LoadBytes(Head + HouseRecord + DumRecord);
    NextId = 50;
    const Table before = DescribeTable();
    // 300,000 words: the file is 10 MB, read a quarter of a mebibyte at a time; the table (with
    // room for the words to come) takes 20 MB and each word's notes about 64 bytes more, so these
    // limits stop the load before the table, with little or some room to spare, and among the
    // words (on the cores that read them).
    std::string big = Head;
    for (int i = 0; i < 300000; ++i) big += HouseRecord;
    TempDir::Write(FilePath(), big);
    for (std::size_t headroom :
         {std::size_t{1} << 20, std::size_t{16} << 20, std::size_t{24} << 20}) {
        SCOPED_TRACE(headroom);
        user.ExpectInformation("Out of memory");
        {
            EngineTest::AddressSpaceLimit limit(headroom);
            LoadVocabulary();
        }
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(DescribeTable(), before);
        EXPECT_EQ(NextId, 50);
        EXPECT_EQ(IndexOfId(27), 1);
    }
    LoadVocabulary();
    EXPECT_EQ(WordCount, 300000);
}

// The writer hands the file over in pieces; a file of many pieces, with a record bigger than
// a piece among them, is written whole and in order, or not at all.
TEST_F(VocFile, AFileOfManyPiecesIsWrittenWholeOrNotAtAll) {
    TVocabulary words;
    for (int i = 0; i < 20000; ++i)
        words.push_back(MakeWord("word" + std::to_string(i), i % 3 ? "" : "pron", i + 1,
                                 static_cast<std::uint8_t>('E' + i % 3),
                                 static_cast<std::uint8_t>(i), {i + 2, i},
                                 {"", i % 2 ? "note" : ""}));
    words[10000].Notes = {std::string(std::size_t{3} << 19, 'n'), "end"};
    SetTable(words);
    const Table described = DescribeTable();
    SaveVocabulary();
    const std::string saved = TempDir::Read(FilePath());
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\x01'), 20000) << "every record once";
    EXPECT_EQ(saved, VocabularyBytes());
    ClearVocabulary();
    LoadVocabulary();
    EXPECT_EQ(DescribeTable(), described);

    // The disk "fills" after 1 MiB, in the middle of the pieces.
    words[0].Word = "changed";
    SetTable(words);
    user.ExpectInformation("Voc. file can't be created");
    {
        EngineTest::FileSizeLimit full(std::size_t{1} << 20);
        SaveVocabulary();
    }
    EXPECT_EQ(TempDir::Read(FilePath()), saved);
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files),
              QStringList{"words.voc"})
        << "no temporary file is left";
}

// Every cut of a file, and every single byte changed, parses within its bytes (a sanitizer
// build shows any read past them) into one word per byte 01.
TEST(VocFileBytes, EveryPrefixAndEveryChangedByteParsesWithinTheBuffer) {
    const std::string file = Head + HouseRecord + DumRecord + Hex("01 08 46 01 05 01 04 31 06");
    auto parse = [](const std::string& bytes) {
        const std::vector<char> exact(bytes.begin(), bytes.end());  // nothing after the last byte
        TVocabulary words;
        const bool ok = ParseVocabulary(std::string_view(exact.data(), exact.size()), words);
        const auto records = std::count(bytes.begin() + std::min<std::size_t>(15, bytes.size()),
                                        bytes.end(), '\x01');
        EXPECT_EQ(ok ? static_cast<long>(words.size()) : records, records) << bytes.size();
        return ok;
    };
    for (std::size_t n = 0; n <= file.size(); ++n)
        EXPECT_EQ(parse(file.substr(0, n)), n >= 15 && (n == 15 || file[15] < 9)) << n;
    for (std::size_t at = 15; at < file.size(); ++at) {
        for (int value : {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x30, 0x46, 0xFF}) {
            std::string changed = file;
            changed[at] = static_cast<char>(value);
            EXPECT_EQ(parse(changed), at > 15 || value < 9) << at << " " << value;
        }
    }
}

// A load reads the file in pieces; wherever the pieces are cut (inside the header, a record,
// a number, a note, on a byte 01), the words are those of the whole file.
TEST(VocFileBytes, PiecesCutAnywhereGiveTheWordsOfTheWholeFile) {
    const std::string file = Head + Hex("00 30 09") + HouseRecord + Hex("01 01") + DumRecord +
                             Hex("01 02 41 04 46 46 46 46 46 46 46 46 06 6E 6F 74 65 04 31");
    TVocabulary whole;
    ASSERT_TRUE(ParseVocabulary(file, whole));
    ASSERT_EQ(whole.size(), 5u);
    std::vector<std::string> expected;
    for (const TVocWord& w : whole) expected.push_back(Describe(w));
    for (std::size_t size = 1; size <= file.size(); ++size) {
        SCOPED_TRACE(size);
        TVocabulary words;
        ASSERT_TRUE(ParseVocabularyInPieces(file, size, words));
        std::vector<std::string> described;
        for (const TVocWord& w : words) described.push_back(Describe(w));
        EXPECT_EQ(described, expected);
        EXPECT_FALSE(ParseVocabularyInPieces("Vocabulary v0.2" + HouseRecord, size, words));
        EXPECT_FALSE(ParseVocabularyInPieces(Head + "x" + HouseRecord, size, words));
    }
}

// A vocabulary for any script: the same records under "Vocabulary u0.1", texts in UTF-8. The
// header decides how a loaded file's texts are read, and a save writes the header of the
// table's encoding; the classic file stays as it was.
TEST_F(VocFile, AVocabularyForAnyScriptKeepsItsHeaderAndUtf8Texts) {
    const std::string dom = "\xd0\xb4\xd0\xbe\xd0\xbc";  // дом
    const std::string neko = "\xe7\x8c\xab";             // 猫
    const std::string pron = "d\xc9\x94m";               // dɔm
    // Tags as in the classic file: 01 record, 02 word, 03 pronunciation, 07 id, 05 language,
    // 08 score, 04 link, 06 note, 00 end.
    const std::string record = "\x01\x02" + dom + "\x03" + pron +
                               Hex("07 31 05 45 08 30 35 04 32 06") + neko + "!" + Hex("00 01 02") +
                               neko + Hex("07 32 05 4A 08 30 30 04 31 00");
    LoadBytes("Vocabulary u0.1" + record);
    EXPECT_EQ(Platform::VocabularyEncoding(), Platform::TextEncoding::Utf8);
    ASSERT_EQ(Vocabulary.size(), 2u);
    EXPECT_EQ(Vocabulary[0].Word, dom);
    EXPECT_EQ(Vocabulary[0].Pron, "d\xc9\x94m");
    EXPECT_EQ(NoteOf(Vocabulary[0], 0), neko + "!");
    SaveVocabulary();
    EXPECT_EQ(TempDir::Read(FilePath()), "Vocabulary u0.1" + record) << "byte for byte";

    // Its marks stay refused: a text with a byte below 09 is never written.
    Vocabulary[1].Word = Vocabulary[1].Word + "\x05";
    user.ExpectInformation("Voc. file can't be created");
    SaveVocabulary();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(TempDir::Read(FilePath()), "Vocabulary u0.1" + record);

    // A classic file read after it is classic again, and saved so.
    LoadBytes(Head + DumRecord);
    EXPECT_EQ(Platform::VocabularyEncoding(), Platform::TextEncoding::CodePage);
    SaveVocabulary();
    EXPECT_EQ(TempDir::Read(FilePath()), Head + DumRecord);

    // Neither header with another letter or version is a vocabulary.
    for (const char* head : {"Vocabulary U0.1", "Vocabulary u0.2", "Vocabulary x0.1"}) {
        TVocabulary words;
        EXPECT_FALSE(ParseVocabulary(head + DumRecord, words)) << head;
    }
}

TEST_F(VocFile, AnAnyScriptCopyKeepsEveryWordAndChangesOnlyTheTexts) {
    // č, ř and š are single bytes of the code page.
    SetTable({MakeWord("\xe8\x61j", "\xf8", 1, 'C', 7, {2}, {"\x9a"}),
              MakeWord("tea", "", 2, 'E', 255, {1})});
    const std::string classic = VocabularyBytes();
    const std::string copy = dir.PathOf("any.voc");
    ASSERT_TRUE(SaveAnyScriptCopy(copy));
    std::string expected = classic;
    expected.replace(0, Head.size(), "Vocabulary u0.1");
    expected.replace(expected.find("\xe8\x61j"), 3,
                     "\xc4\x8d"
                     "aj");
    expected.replace(expected.find('\xf8'), 1, "\xc5\x99");
    expected.replace(expected.find('\x9a'), 1, "\xc5\xa1");
    EXPECT_EQ(TempDir::Read(copy), expected);
    EXPECT_EQ(Platform::VocabularyEncoding(), Platform::TextEncoding::CodePage);
    EXPECT_EQ(VocabularyBytes(), classic) << "the table itself is still the classic one";

    // Loaded, the copy is a vocabulary for any script; its own copy is the same file again.
    VocSettings.SetVocFileName("any.voc");
    LoadVocabulary();
    EXPECT_EQ(Platform::VocabularyEncoding(), Platform::TextEncoding::Utf8);
    ASSERT_TRUE(SaveAnyScriptCopy(dir.PathOf("again.voc")));
    EXPECT_EQ(TempDir::Read(dir.PathOf("again.voc")), expected);

    // A copy that cannot be written is reported.
    user.ExpectInformation("Voc. file can't be created");
    EXPECT_FALSE(SaveAnyScriptCopy(dir.PathOf("no such folder/x.voc")));
    EXPECT_TRUE(user.Done());
}

// A big table's pieces are made on all cores: the file is what one core writes of its parts,
// one after another, byte for byte. A word that would not read back, far into the table, still
// stops the save, and the file keeps its bytes.
TEST_F(VocFile, ABigTableSavedOnAllCoresIsItsPartsSavedOnOne) {
    std::mt19937 random(19);
    const auto text = [&random](std::size_t size) {
        std::string t;
        for (std::size_t i = 0; i < size; ++i) t += static_cast<char>('a' + random() % 26);
        return t;
    };
    TVocabulary words;
    for (std::int32_t i = 0; i < 100000; ++i) {
        TEquls equls;
        TNotes notes;
        for (unsigned k = random() % 4; k > 0; --k) {
            equls.push_back(static_cast<std::int32_t>(random() % 100000));
            notes.push_back(random() % 3 == 0 ? text(random() % 40) : "");
        }
        words.push_back(MakeWord(text(1 + random() % (i % 101 == 0 ? 70 : 12)),
                                 random() % 3 == 0 ? text(random() % 20) : "", i,
                                 static_cast<std::uint8_t>('A' + random() % 3),
                                 static_cast<std::uint8_t>(random() % 11), equls, notes));
    }
    std::string expected = Head;
    for (std::size_t from = 0; from < words.size(); from += 10000) {
        SetTable(TVocabulary(words.begin() + static_cast<std::ptrdiff_t>(from),
                             words.begin() + static_cast<std::ptrdiff_t>(from + 10000)));
        expected += VocabularyBytes().substr(Head.size());
    }
    SetTable(words);
    SaveVocabulary();
    const std::string saved = TempDir::Read(FilePath());
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected);

    words[90000].Word = "mark\x02";
    SetTable(words);
    user.ExpectInformation("Voc. file can't be created");
    SaveVocabulary();
    EXPECT_TRUE(TempDir::Read(FilePath()) == saved);
}

// A file of several megabytes is parsed on all cores, each from its own part of the file; the
// table is what the one-core reader makes of the same bytes, wherever the parts are cut: stray
// bytes before the first record, records across pieces, one record longer than a piece, empty
// records and records of marks only.
TEST_F(VocFile, ABigFileLoadedOnAllCoresIsTheOneReadOnOneCore) {
    std::mt19937 random(11);
    std::string file = Head + "\x05stray";
    const auto text = [&random](std::size_t size) {
        std::string t;
        for (std::size_t i = 0; i < size; ++i) t += static_cast<char>('a' + random() % 26);
        return t;
    };
    for (int i = 0; file.size() < (std::size_t{9} << 20); ++i) {
        switch (random() % 8) {
            case 0:
                file += "\x01";
                break;
            case 1:
                file += "\x01\x04\x06" + text(random() % 3);
                break;
            default: {
                file += "\x01\x02" + text(1 + random() % (i % 97 == 0 ? 60 : 12));
                if (random() % 3 == 0) file += "\x03" + text(random() % 20);
                file += "\x07" + std::to_string(i) + "\x05" + static_cast<char>('A' + random() % 3);
                file += "\x08" + std::to_string(random() % 10) + "0";
                for (unsigned k = random() % 4; k > 0; --k) {
                    file += "\x04" + std::to_string(random() % 1000);
                    if (random() % 3 == 0) file += "\x06" + text(random() % 30);
                }
                file += '\0';
            }
        }
        if (i == 5000) file += "\x01\x02" + text(3u << 20) + '\0';
    }
    TVocabulary expected;
    ASSERT_TRUE(ParseVocabulary(file, expected));
    {
        std::ofstream out(FilePath(), std::ios::binary);
        out << file;
    }
    LoadVocabulary();
    ASSERT_EQ(Vocabulary.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(Describe(Vocabulary[i]), Describe(expected[i])) << "word " << i;
    std::int32_t highest = 0;
    for (const TVocWord& w : expected) highest = std::max(highest, w.Id);
    EXPECT_EQ(NextId, highest + 1);
    // The records with ids have ids of their own; those without all carry 0.
    std::size_t last = expected.size() - 1;
    while (expected[last].Id == 0) --last;
    EXPECT_EQ(IndexOfId(expected[last].Id), static_cast<std::int32_t>(last));

    // The same records under the header of a vocabulary for any script are read as such.
    file.replace(0, Head.size(), "Vocabulary u0.1");
    {
        std::ofstream out(FilePath(), std::ios::binary);
        out << file;
    }
    LoadVocabulary();
    EXPECT_EQ(Platform::VocabularyEncoding(), Platform::TextEncoding::Utf8);
    EXPECT_EQ(Vocabulary.size(), expected.size());
}
