// The answer history: its bytes, the files it will not take, and the side file it keeps beside
// the vocabulary in use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/VocEngine.h"
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/SyncState.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/AnswerHistory.h"

namespace {

using namespace AnswerHistory;

// Checks a binary log of given answers on two levels. The byte tests turn records into bytes and
// back and feed damaged variants to the parser; the fixture tests drive the saved file through
// RecordAnswer, Answers and State, and compare what lands on disk with HistoryBytes. BadBytes
// supplies damaged input to both levels. The history, the current day and the vocabulary name
// outlive a single test, so the fixture sets them up again each time, and ClearAnswerHistory plays
// the restart after which the file is read anew.
const int Day = Platform::DayNumber(2026, 12, 15);

TEST(AnswerHistoryBytes, ReadBackAsWrittenInTheirFixedLayout) {
    const TAnswers answers = {
        {Day, 1, 100, true},
        {Day, -7, 0, false},
        {0, 2147483647, 99, false},
        {Platform::DayNumber(9999, 12, 31), 0x12345678, 100, true},
        {Day, 3, 100, true, TMode::Flashcard, 4},
        {Day, 4, 0, false, TMode::Choice, 1},
    };
    const std::string bytes = HistoryBytes(answers);
    ASSERT_EQ(bytes.size(), HeaderSize + answers.size() * RecordSize);
    // The header, then the first record: day 46371 (0000B523), id 1, 100 %, exact.
    EXPECT_EQ(bytes.substr(0, HeaderSize + RecordSize),
              "TOLVANE-ANSWERS" + Hex("01 06000000 23B50000 01000000 64 01"));
    // An Easy flashcard: exact, mode 1, grade 4; a wrong choice: mode 2, grade Again.
    EXPECT_EQ(bytes.substr(HeaderSize + 4 * RecordSize),
              Hex("23B50000 03000000 64 23 23B50000 04000000 00 0C"));
    TAnswers read = {{1, 1, 1, false}};
    EXPECT_EQ(ParseHistory(bytes, read), TProblem::None);
    EXPECT_EQ(read, answers);
    EXPECT_EQ(ParseHistory(HistoryBytes({}), read), TProblem::None);
    EXPECT_TRUE(read.empty());
}

// Bytes that are no history of this program; each leaves the answers as they were.
struct TBadBytes {
    const char* what;
    std::string bytes;
    TProblem problem;
};

std::vector<TBadBytes> BadBytes() {
    const std::string two = HistoryBytes({{Day, 1, 100, true}, {Day, 2, 40, false}});
    std::string hugeCount = two;
    hugeCount.replace(16, 4, Hex("FFFFFFFF"));
    std::string newer = two;
    newer[15] = '\x02';
    const auto withRecord = [&two](const std::string& record) {
        return two.substr(0, 16) + Hex("03000000") + two.substr(HeaderSize) + Hex(record);
    };
    return {
        {"empty", "", TProblem::CutShort},
        {"cut in the header", two.substr(0, 12), TProblem::CutShort},
        {"cut in a record", two.substr(0, two.size() - 3), TProblem::CutShort},
        {"cut after a record", two.substr(0, two.size() - RecordSize), TProblem::CountWrong},
        {"a count far beyond the records", hugeCount, TProblem::CountWrong},
        {"a vocabulary",
         "Vocabulary v0.1\x01\x02house\x07"
         "1",
         TProblem::Foreign},
        {"a short foreign file", "hello", TProblem::Foreign},
        {"a newer version", newer, TProblem::OtherVersion},
        {"a match over 100", withRecord("23B50000 03000000 65 00"), TProblem::BadRecord},
        {"an unknown flag", withRecord("23B50000 03000000 10 40"), TProblem::BadRecord},
        {"an unknown mode", withRecord("23B50000 03000000 10 06"), TProblem::BadRecord},
        {"a grade past Easy", withRecord("23B50000 03000000 10 28"), TProblem::BadRecord},
        {"exact but not whole", withRecord("23B50000 03000000 5A 01"), TProblem::BadRecord},
        {"a day before the calendar", withRecord("FFFFFFFF 03000000 10 00"), TProblem::BadRecord},
    };
}

// The history is appended to, then its count raised: answers past the count, and a part of
// one, are what a crash between the two left. The whole ones are the learner's answers.
TEST(AnswerHistoryBytes, AnAppendACrashCutOffKeepsItsWholeAnswers) {
    const TAnswers two = {{Day, 1, 100, true}, {Day, 2, 40, false}};
    std::string uncounted = HistoryBytes(two);
    uncounted.replace(16, 4, Hex("01000000"));
    for (const std::string& bytes :
         {uncounted, uncounted + "\x23\xB5\x00", HistoryBytes(two) + "\x01"}) {
        TAnswers read;
        EXPECT_EQ(ParseHistory(bytes, read), TProblem::None) << bytes.size();
        EXPECT_EQ(read, two);
    }
}

TEST(AnswerHistoryBytes, AreRefusedWhenCutForeignOfAnotherVersionOrImpossible) {
    for (const TBadBytes& bad : BadBytes()) {
        // Id 9 occurs in none of the bad inputs, so a parser that filled its result before it had
        // checked the whole input would show here.
        TAnswers answers = {{Day, 9, 50, false}};
        EXPECT_EQ(ParseHistory(bad.bytes, answers), bad.problem) << bad.what;
        EXPECT_EQ(answers, (TAnswers{{Day, 9, 50, false}})) << bad.what;
    }
}

// The vocabulary "words.voc" in a fresh working folder, today fixed, nothing read yet.
class HistoryFile : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform::SetTodayForTests(Day);
        VocEngine::VocSettings.SetVocFileName("words.voc");
        ClearAnswerHistory();
    }
    void TearDown() override {
        ClearAnswerHistory();
        Platform::SetTodayForTests(std::nullopt);
    }
    std::string File() const { return dir.PathOf("words.voc.history"); }

    TempDir dir;
    ScriptedUser user;
};

// Another writer's version of the file (a second copy appended, a sync tool brought another
// device's) loses nothing at the next answer: its answers first, then those it lacks.
TEST_F(HistoryFile, AnotherWritersAnswersAreKeptBesideThisRunsOwn) {
    const TAnswer mine = {Day, 1, 100, true};
    const TAnswer theirs = {Day - 3, 7, 50, false}, next = {Day, 3, 100, true};
    const struct {
        const char* what;
        TAnswers onDisk;
        TAnswers expected;
    } cases[] = {
        {"appended to", {mine, theirs}, {mine, theirs, next}},
        {"replaced without mine", {theirs}, {theirs, mine, next}},
        {"replaced, mine twice there once", {theirs, mine}, {theirs, mine, mine, next}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAnswerHistory();
        std::filesystem::remove(File());
        RecordAnswer(mine.WordId, mine.Exact, mine.Match);
        if (std::string(c.what).find("twice") != std::string::npos)
            RecordAnswer(mine.WordId, mine.Exact, mine.Match);
        TempDir::Write(File(), HistoryBytes(c.onDisk));
        RecordAnswer(next.WordId, next.Exact, next.Match);
        EXPECT_EQ(Answers(), c.expected);
        TAnswers read;
        ASSERT_EQ(ParseHistory(TempDir::Read(File()), read), TProblem::None);
        EXPECT_EQ(read, c.expected);
    }
}

// An answer taken back in the Study window leaves the file as it was before it; one that is no
// longer the last record (another writer's came after it) stays.
TEST_F(HistoryFile, TheLastAnswerTakenBackLeavesTheFileWithoutItAndOnlyTheLast) {
    const TAnswer first = {Day, 1, 100, true, TMode::Flashcard, 3};
    const TAnswer second = {Day, 2, 0, false, TMode::Choice, 1};
    RecordAnswer(first.WordId, first.Exact, first.Match, first.Mode, first.Grade);
    RecordAnswer(second.WordId, second.Exact, second.Match, second.Mode, second.Grade);
    EXPECT_FALSE(TakeBackLastAnswer(first)) << "not the last";
    EXPECT_TRUE(TakeBackLastAnswer(second));
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({first}));
    RecordAnswer(second.WordId, second.Exact, second.Match, second.Mode, second.Grade);
    const TAnswer theirs = {Day, 9, 40, false};
    TempDir::Write(File(), HistoryBytes({first, second, theirs}));
    EXPECT_FALSE(TakeBackLastAnswer(second)) << "another writer's answer came after it";
    EXPECT_EQ(Answers(), (TAnswers{first, second, theirs}));
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({first, second, theirs}));
}

TEST_F(HistoryFile, EveryAnswerIsSavedAtOnceAndReadAgainAfterARestart) {
    EXPECT_EQ(FileName(), "words.voc.history");
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(State(), TState::NoFile);
    EXPECT_FALSE(TempDir::Exists(File())) << "nothing answered, nothing written";

    RecordAnswer(5, true, 40);  // an exact answer matched whole, whatever the others
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({{Day, 5, 100, true}}));
    // The day is taken when an answer is recorded: the second record gets Day + 1 and the first
    // keeps its own.
    Platform::SetTodayForTests(Day + 1);
    RecordAnswer(6, false, 67);
    const TAnswers both = {{Day, 5, 100, true}, {Day + 1, 6, 67, false}};
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes(both));
    EXPECT_FALSE(Platform::BackupsOf(File()).empty()) << "the one save routine keeps versions";

    ClearAnswerHistory();
    EXPECT_EQ(Answers(), both);
    EXPECT_EQ(State(), TState::Read);
}

// The file name follows the vocabulary name at the time of each call, so a switch needs no
// explicit reload and the two histories must not mix.
TEST_F(HistoryFile, FollowsTheVocabularyInUse) {
    RecordAnswer(1, true, 100);
    VocEngine::VocSettings.SetVocFileName("other.voc");
    EXPECT_TRUE(Answers().empty());
    RecordAnswer(2, false, 10);
    VocEngine::VocSettings.SetVocFileName("words.voc");
    EXPECT_EQ(Answers(), (TAnswers{{Day, 1, 100, true}}));
    EXPECT_EQ(TempDir::Read(dir.PathOf("other.voc.history")), HistoryBytes({{Day, 2, 10, false}}));
}

TEST_F(HistoryFile, ThatCannotBeUsedIsKeptAsideAtTheNextAnswerAndANewOneStarts) {
    for (const TBadBytes& bad : BadBytes()) {
        if (bad.bytes.empty()) continue;  // an empty file holds nothing to keep
        SCOPED_TRACE(bad.what);
        TempDir::Write(File(), bad.bytes);
        // Has to come after the write: it drops what the last round left in memory, so that the
        // next use reads the new bytes.
        ClearAnswerHistory();
        EXPECT_TRUE(Answers().empty());
        EXPECT_EQ(State(), TState::Unreadable);
        EXPECT_EQ(TempDir::Read(File()), bad.bytes) << "reading changes nothing";
        user.ExpectKeptAside("words.voc.history");
        RecordAnswer(3, true, 100);
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(TempDir::KeptAside(File()), bad.bytes);
        EXPECT_EQ(TempDir::Read(File()), HistoryBytes({{Day, 3, 100, true}}));
        // Removes this round's copy, so that KeptAside in the next round cannot find an older one.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                std::filesystem::remove(entry.path());
    }
}

TEST_F(HistoryFile, BeyondAnyLearnersSizeIsNotReadButKeptAside) {
    {
        TempDir::Write(File(), HistoryBytes({{Day, 1, 100, true}}));
        // Grows a valid one-record file to 268435456 + 10 bytes; the added part reads as zeros.
        // The start still looks like a good history, so the size has to be noticed.
        std::filesystem::resize_file(File(), (std::uintmax_t{1} << 28) + RecordSize);
    }
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(State(), TState::Unreadable);
    user.ExpectKeptAside("words.voc.history");
    RecordAnswer(3, false, 0);
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({{Day, 3, 0, false}}));
}

// The history is the program's own file: a link in its place (here to an endless device) is
// moved aside, never read, written or copied through.
TEST_F(HistoryFile, ALinkInItsPlaceIsMovedAsideAndNeverFollowed) {
    std::filesystem::create_symlink("/dev/zero", File());
    user.ExpectInformationStarting(
        "\"words.voc.history\" was a link, which Tolvane does not "
        "follow for its own files: it is kept as \"words.voc.history.link-");
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(State(), TState::NoFile);
    RecordAnswer(1, true, 100);
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({{Day, 1, 100, true}}));
    std::size_t links = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(File()).parent_path()))
        links += e.is_symlink() && std::filesystem::read_symlink(e.path()) == "/dev/zero";
    EXPECT_EQ(links, 1u);
}

TEST_F(HistoryFile, ThatCannotBeSavedIsToldOnceAndKeepsTheAnswersForTheNextSave) {
    VocEngine::VocSettings.SetVocFileName("later/words.voc");
    user.ExpectInformation("The answer history could not be saved: Cannot create file \"" +
                           dir.PathOf("later/words.voc.history") +
                           "\". No such file or directory. Tolvane keeps this run's answers and "
                           "saves them with the next one it can; this is said only once.");
    RecordAnswer(1, true, 100);
    RecordAnswer(2, false, 20);  // told already
    EXPECT_TRUE(user.Done());
    // With the folder in place the next save succeeds, and it must write the two answers held in
    // memory as well as the new one.
    std::filesystem::create_directory(dir.PathOf("later"));
    RecordAnswer(3, false, 30);
    EXPECT_EQ(TempDir::Read(dir.PathOf("later/words.voc.history")),
              HistoryBytes({{Day, 1, 100, true}, {Day, 2, 20, false}, {Day, 3, 30, false}}));
}

TEST_F(HistoryFile, OfAVocabularyMadeNewUnderTheSameNameStartsEmpty) {
    StartNewHistory();
    EXPECT_FALSE(TempDir::Exists(File())) << "no history, none made";
    RecordAnswer(1, true, 100);
    RecordAnswer(2, true, 100);
    const std::string old = TempDir::Read(File());
    StartNewHistory();
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({}));
    const std::vector<Platform::TBackup> versions = Platform::BackupsOf(File());
    ASSERT_FALSE(versions.empty());
    // The front entry must be the newest version, because an earlier save held just the first
    // answer.
    EXPECT_EQ(TempDir::Read(versions.front().Path), old) << "the old history is in backups/";
}

}  // namespace

// A sync tool's conflict copy of the history: its answers beyond the file's are taken in, the
// records both hold once.
TEST_F(HistoryFile, AConflictCopyAddsTheAnswersTheFileLacks) {
    const TAnswer mine = {Day, 1, 100, true}, theirs = {Day - 1, 2, 30, false};
    const std::string copy = dir.PathOf("words.voc.sync-conflict-20270104-101010-ABCDEF7.history");
    const struct {
        const char* what;
        std::string bytes;
        bool merged;
        TAnswers expected;
    } cases[] = {
        {"the same answers", HistoryBytes({mine}), true, {mine}},
        {"one more, and one twice", HistoryBytes({mine, theirs, mine}), true, {mine, theirs, mine}},
        {"no history", "Vocabulary v0.1", false, {mine}},
        {"cut short", HistoryBytes({mine, theirs}).substr(0, 27), false, {mine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAnswerHistory();
        std::filesystem::remove(File());
        RecordAnswer(mine.WordId, mine.Exact, mine.Match);
        TempDir::Write(copy, c.bytes);
        EXPECT_EQ(MergeHistoryCopy("words.voc.history", copy), c.merged);
        EXPECT_EQ(Answers(), c.expected);
        EXPECT_EQ(TempDir::Read(File()), HistoryBytes(c.expected));
    }
    // Another vocabulary's history, and a copy that is a link, are not merged into this one.
    TempDir::Write(copy, HistoryBytes({theirs}));
    EXPECT_FALSE(MergeHistoryCopy("other.voc.history", copy));
    std::filesystem::remove(copy);
    TempDir::Write(dir.PathOf("elsewhere"), HistoryBytes({theirs}));
    std::filesystem::create_symlink(dir.PathOf("elsewhere"), copy);
    EXPECT_FALSE(MergeHistoryCopy("words.voc.history", copy));
    EXPECT_EQ(Answers(), (TAnswers{mine}));
}

// ---- One learner, several devices ----

// "words.voc" in a folder Syncthing keeps: this device writes its own history; the single file
// and each other device's are read, never written.
class DeviceHistories : public HistoryFile {
  protected:
    void SetUp() override {
        HistoryFile::SetUp();
        std::filesystem::create_directory(dir.PathOf(".stfolder"));
        ASSERT_FALSE(Platform::DeviceId().empty());
    }
    std::string Own() const { return dir.PathOf("words.voc.history." + Platform::DeviceId()); }
    std::string Other(const char* device) const {
        return dir.PathOf(std::string("words.voc.history.") + device);
    }
};

TEST_F(DeviceHistories, EachDeviceAppendsToItsOwnAndCountsTheUnionByDay) {
    const TAnswer old = {Day - 9, 1, 100, true};
    const TAnswer fromB = {Day - 2, 2, 40, false}, laterFromB = {Day, 3, 100, true};
    const TAnswer fromC = {Day - 1, 2, 100, true};
    TempDir::Write(File(), HistoryBytes({old}));
    TempDir::Write(Other("BBBBBBB"), HistoryBytes({fromB, laterFromB}));
    TempDir::Write(Other("CCCCCCC"), HistoryBytes({fromC}));
    EXPECT_EQ(FileName(), "words.voc.history." + Platform::DeviceId());
    RecordAnswer(4, false, 10);
    const TAnswer mine = {Day, 4, 10, false};
    EXPECT_EQ(TempDir::Read(Own()), HistoryBytes({mine}));
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({old})) << "the single file is only read";
    EXPECT_EQ(OtherFiles(), 3u);
    // By day; on one day the files in the order of their names, as every device counts them.
    const bool ownFirst = Platform::DeviceId() < "BBBBBBB";
    const TAnswers expected = ownFirst ? TAnswers{old, fromB, fromC, mine, laterFromB}
                                       : TAnswers{old, fromB, fromC, laterFromB, mine};
    EXPECT_EQ(Answers(), expected);

    // Another device's answers arrive while this one runs; the same record twice is two answers.
    const std::uint64_t before = OthersGeneration();
    TempDir::Write(Other("CCCCCCC"), HistoryBytes({fromC, laterFromB}));
    EXPECT_NE(OthersGeneration(), before);
    EXPECT_EQ(std::count(Answers().begin(), Answers().end(), laterFromB), 2);
    EXPECT_EQ(Answers().size(), 6u);

    // A restart reads it all again, and keeps writing its own.
    ClearAnswerHistory();
    EXPECT_EQ(Answers().size(), 6u);
    EXPECT_EQ(State(), TState::Read);
}

TEST_F(DeviceHistories, AFolderNotKeptInSyncKeepsTheSingleFileUntilAnotherDeviceWritesItsOwn) {
    std::filesystem::remove(dir.PathOf(".stfolder"));
    RecordAnswer(1, true, 100);
    EXPECT_EQ(TempDir::Read(File()), HistoryBytes({{Day, 1, 100, true}}));
    EXPECT_FALSE(TempDir::Exists(Own()));
    // Nextcloud's journal in a folder above marks it kept in sync.
    ClearAnswerHistory();
    std::filesystem::create_directory(dir.PathOf("sub"));
    TempDir::Write(dir.PathOf(".sync_0a1b2c.db"), "");
    VocEngine::VocSettings.SetVocFileName("sub/words.voc");
    RecordAnswer(2, true, 100);
    EXPECT_TRUE(TempDir::Exists(dir.PathOf("sub/words.voc.history." + Platform::DeviceId())));
    std::filesystem::remove(dir.PathOf(".sync_0a1b2c.db"));
    // Another device's own history beside the vocabulary says the same.
    ClearAnswerHistory();
    VocEngine::VocSettings.SetVocFileName("words.voc");
    TempDir::Write(Other("BBBBBBB"), HistoryBytes({{Day - 1, 7, 0, false}}));
    RecordAnswer(3, true, 100);
    EXPECT_EQ(TempDir::Read(Own()), HistoryBytes({{Day, 3, 100, true}}));
    EXPECT_EQ(Answers(),
              (TAnswers{{Day - 1, 7, 0, false}, {Day, 1, 100, true}, {Day, 3, 100, true}}));
}

// What lies where another device's history would be but is none is left out and left alone.
TEST_F(DeviceHistories, WhatIsNoOtherDevicesHistoryIsLeftOutAndNeverWritten) {
    const TAnswer good = {Day - 1, 5, 100, true};
    TempDir::Write(Other("BBBBBBB"), HistoryBytes({good}));
    RecordAnswer(1, true, 100);
    const std::string own = TempDir::Read(Own());
    const std::string foreign =
        "Vocabulary v0.1\x01\x02house\x07"
        "1";
    TempDir::Write(Other("CCCCCCC"), foreign);
    TempDir::Write(Other("DDDDDDD"), HistoryBytes({good}).substr(0, 25));
    // A link to this device's own file, and a hard link of it: its answers once.
    std::filesystem::create_symlink(Own(), Other("EEEEEEE"));
    std::filesystem::create_hard_link(Own(), Other("FFFFFFF"));
    // Beyond any learner's size (sparse), a pipe that never ends, a folder.
    {
        std::FILE* huge = std::fopen(Other("GGGGGGG").c_str(), "wb");
        ASSERT_NE(huge, nullptr);
        std::fputs("TOLVANE-ANSWERS", huge);
        std::fseek(huge, (long{1} << 28) + 10, SEEK_SET);
        std::fputc(0, huge);
        std::fclose(huge);
    }
    ASSERT_EQ(::mkfifo(Other("HHHHHHH").c_str(), 0600), 0);
    std::filesystem::create_directory(Other("JJJJJJJ"));
    // Names that are no device's: a conflict copy, control bytes, a backup.
    TempDir::Write(dir.PathOf("words.voc.history.sync-conflict-20270101-101010-ABCDEFG.BBBBBBB"),
                   HistoryBytes({good}));
    TempDir::Write(dir.PathOf("words.voc.history.BB\x01"
                              "BBBB"),
                   HistoryBytes({good}));
    TempDir::Write(dir.PathOf("words.voc.history.bbbbbbb"), HistoryBytes({good}));

    EXPECT_EQ(Answers(), (TAnswers{good, {Day, 1, 100, true}}));
    EXPECT_EQ(OtherFiles(), 1u);
    RecordAnswer(2, false, 0);
    EXPECT_EQ(Answers().size(), 3u);
    EXPECT_EQ(TempDir::Read(Other("CCCCCCC")), foreign);
    EXPECT_EQ(TempDir::Read(Other("DDDDDDD")), HistoryBytes({good}).substr(0, 25));
    EXPECT_TRUE(std::filesystem::is_symlink(Other("EEEEEEE")));
    EXPECT_NE(TempDir::Read(Own()), own) << "the own file took the new answer";
    EXPECT_TRUE(user.Done()) << "nothing of another device's is told";
}

TEST(AnswerHistoryUnion, RenumberedWordsTakeTheAnswersGivenBeforeTheMerge) {
    const TAnswers mine = {{Day, 10, 100, true}, {Day, 10, 0, false}, {Day + 1, 10, 100, true}};
    const TAnswers theirs = {{Day, 10, 50, false}, {Day, 11, 100, true}};
    const struct {
        const char* what;
        TRenumbers renumbers;
        std::vector<std::int32_t> ids;  // of the union, in order
    } cases[] = {
        {"none", {}, {10, 10, 10, 11, 10}},
        // Mine's first two answers were of the word now 12; the third came after the merge.
        {"mine before the merge", {{"AAAAAAA", 10, 12, 2}}, {12, 12, 10, 11, 10}},
        {"theirs, every answer", {{"BBBBBBB", 10, 12, 2}}, {10, 10, 12, 11, 10}},
        {"a line twice changes nothing more",
         {{"BBBBBBB", 10, 12, 2}, {"BBBBBBB", 10, 12, 2}},
         {10, 10, 12, 11, 10}},
        {"another file's line", {{"CCCCCCC", 10, 12, 2}, {"-", 10, 12, 9}}, {10, 10, 10, 11, 10}},
        {"a chain", {{"AAAAAAA", 10, 12, 1}, {"AAAAAAA", 12, 13, 3}}, {13, 10, 10, 11, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TAnswers merged = Union({{"AAAAAAA", &mine}, {"BBBBBBB", &theirs}}, c.renumbers);
        std::vector<std::int32_t> ids;
        for (const TAnswer& answer : merged) ids.push_back(answer.WordId);
        if (std::string(c.what) == "none") {
            EXPECT_EQ(merged, (TAnswers{mine[0], mine[1], theirs[0], theirs[1], mine[2]}));
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(AnswerHistoryUnion, RenumberedFilesReadBackAndLeaveOutWhatIsNoRenumbering) {
    const TRenumbers lines = {{"AAAAAAA", 10, 12, 2}, {"-", 0, 2147483647, 4294967295u}};
    const std::string bytes = RenumbersBytes(lines);
    EXPECT_EQ(bytes, "AAAAAAA 10 12 2\n- 0 2147483647 4294967295\n");
    const TRenumbers read = ParseRenumbers(bytes +
                                           "aaaaaaa 1 2 3\nAAAAAAA -1 2 3\nAAAAAAA 1 2\n"
                                           "AAAAAAA 1 2 3 4\n\x01\x02\n\nBBBBBBB 1 2 3");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].File, "AAAAAAA");
    EXPECT_EQ(read[1].Before, 4294967295u);
    EXPECT_EQ(read[2].File, "BBBBBBB");
    EXPECT_EQ(read[2].Before, 3u);
}

TEST_F(DeviceHistories, ARenumberingIsKeptForEveryDeviceAndTakenInWhenAnotherMadeIt) {
    TempDir::Write(Other("BBBBBBB"), HistoryBytes({{Day - 1, 10, 100, true}}));
    RecordAnswer(20, true, 100);
    // This device's word 20 became 21, the other side's 10 became 22.
    ASSERT_TRUE(NoteRenumbered({{20, 21}}, {{10, 22}}));
    RecordAnswer(20, false, 0);  // the word that has 20 now
    const TAnswers expected = {{Day - 1, 22, 100, true}, {Day, 21, 100, true}, {Day, 20, 0, false}};
    EXPECT_EQ(Answers(), expected);
    const std::string file = dir.PathOf("words.voc.renumbered." + Platform::DeviceId());
    EXPECT_EQ(TempDir::Read(file), Platform::DeviceId() + " 20 21 1\nBBBBBBB 10 22 1\n");
    ClearAnswerHistory();
    EXPECT_EQ(Answers(), expected) << "after a restart";

    // Another device's renumbering of this device's answers, brought by the sync tool.
    TempDir::Write(dir.PathOf("words.voc.renumbered.BBBBBBB"), Platform::DeviceId() + " 20 30 2\n");
    EXPECT_EQ(Answers()[2].WordId, 30);
    // A link in place of the own renumbered file is moved aside, never written through.
    const std::string target = dir.PathOf("elsewhere");
    TempDir::Write(target, "mine");
    std::filesystem::remove(file);
    std::filesystem::create_symlink(target, file);
    user.ExpectInformationStarting("\"words.voc.renumbered." + Platform::DeviceId() +
                                   "\" was a link, which Tolvane does not follow");
    NoteRenumbered({{1, 2}}, {});
    EXPECT_EQ(TempDir::Read(target), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
}

// A renumbering that cannot be kept (something that is no file in the way) is told, and counts
// for the rest of the run however the folder changes.
TEST_F(DeviceHistories, ARenumberingThatCannotBeKeptCountsForTheRun) {
    RecordAnswer(20, true, 100);
    std::filesystem::create_directory(dir.PathOf("words.voc.renumbered." + Platform::DeviceId()));
    user.ExpectInformationStarting("The new numbers of merged words could not be kept: ");
    EXPECT_FALSE(NoteRenumbered({{20, 21}}, {}));
    EXPECT_TRUE(user.Done());
    TempDir::Write(Other("BBBBBBB"), HistoryBytes({{Day - 1, 5, 0, false}}));
    EXPECT_EQ(Answers(), (TAnswers{{Day - 1, 5, 0, false}, {Day, 21, 100, true}}));
}

// A renumbering that would take the file past what every reader takes in is told and kept for
// the run, and the numbers the file holds stay readable.
TEST_F(DeviceHistories, ARenumberingThatWouldOutgrowTheFileIsToldAndTheFileKept) {
    RecordAnswer(20, true, 100);
    const std::string file = dir.PathOf("words.voc.renumbered." + Platform::DeviceId());
    const std::string line = Platform::DeviceId() + " 7 8 0\n";
    std::string full;
    while (full.size() + line.size() <= (std::size_t{4} << 20)) full += line;
    TempDir::Write(file, full);
    user.ExpectInformation(
        "The new numbers of merged words could not be kept: "
        "\"words.voc.renumbered." +
        Platform::DeviceId() +
        "\" would grow past 4 MiB. Their answers count for them in this run "
        "only.");
    EXPECT_FALSE(NoteRenumbered({{20, 21}}, {}));
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(TempDir::Read(file), full);
    EXPECT_EQ(Answers(), (TAnswers{{Day, 21, 100, true}}));
}
