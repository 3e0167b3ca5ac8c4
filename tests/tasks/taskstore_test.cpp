/*
 * Exercises the global task table, its file of 56-byte records and the choice of tasks due today.
 * File tests run in a temporary folder: the fixture derives ProgramDir from a test executable
 * path, a test writes raw bytes or fills Tasks, then loads or saves and compares bytes, texts and
 * messages. Expected messages are announced to the scripted user before the call that raises them.
 * Tasks, ProgramDir, the executable path and today's date are shared by the whole process, so the
 * tests set what they need and reset the overrides they made.
 */
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "platform/Clock.h"
#include "platform/ProgramPath.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

using namespace Dovaziva;
using Platform::ProgramDir;
using Platform::SetProgramDir;

namespace {

const std::string kNotFound = "File of \"Dovaziva\" not found!, I make new...\"dovaziva.dat\"";
const std::string kCantWrite = "Can't write on hdd! \"dovaziva.dat\"";

// A program directory of its own, an empty table, and a scripted user for the messages.
class TaskFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path must be set before SetProgramDir, which cuts it after its last separator. The
        // name "tolvane" falls away and leaves the temporary folder; no such program has to exist.
        Platform::SetExecutablePathForTests(dir.Path() + "tolvane");
        SetProgramDir();
        Tasks.clear();
    }
    void TearDown() override {
        Tasks.clear();
        // Without this the test path would outlast the temporary folder and reach later tests.
        Platform::SetExecutablePathForTests(std::nullopt);
    }
    std::string File() const { return dir.PathOf("dovaziva.dat"); }

    TempDir dir;
    ScriptedUser user;
};

TTask MakeTask(const std::string& text, double date, std::uint8_t days) {
    TTask task;
    task.SetTaskText(text);
    task.SetTaskDate(date);
    task.SetPreWarning(days);
    return task;
}

// The 56 bytes of a task exactly as they stand in the file, unused ones included, so a comparison
// also covers what the getters don't show.
std::string Record(const TTask& task) {
    return std::string(reinterpret_cast<const char*>(task.Bytes().data()), TTask::Size);
}

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const TTask& t : Tasks) texts.push_back(t.TaskText());
    return texts;
}

}  // namespace

TEST(ProgramDirTest, IsTheExecutablesPathUpToItsLastSeparator) {
    // The separator stays in the result because the file name is appended directly. Slash and
    // backslash both count, and a bare name gives an empty directory, which makes the task file's
    // path relative.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Tolvane/tolvane", "/home/ann/Tolvane/"},
        {"C:\\Tolvane\\Tolvane.exe", "C:\\Tolvane\\"},
        {"/tolvane", "/"},
        {"tolvane", ""},
    };
    for (const auto& [path, dir] : cases) {
        Platform::SetExecutablePathForTests(path);
        SetProgramDir();
        EXPECT_EQ(ProgramDir, dir) << path;
        EXPECT_EQ(TaskFileName(), dir + "dovaziva.dat");
    }
    Platform::SetExecutablePathForTests(std::nullopt);
}

TEST_F(TaskFile, MissingFileIsReportedAndCreatedEmpty) {
    user.ExpectInformation(kNotFound);
    LoadTasks();
    EXPECT_TRUE(Tasks.empty());
    ASSERT_TRUE(TempDir::Exists(File()));
    EXPECT_EQ(TempDir::Read(File()), "");
}

TEST_F(TaskFile, MissingFileInADirectoryThatCannotBeWrittenGivesBothMessages) {
    // Overwrites the derived directory with one that doesn't exist: loading finds no file, and
    // creating the empty one fails too, hence two messages.
    ProgramDir = dir.PathOf("no such dir/");
    user.ExpectInformation(kNotFound).ExpectInformation(kCantWrite);
    LoadTasks();
    EXPECT_TRUE(Tasks.empty());
}

TEST_F(TaskFile, EmptyFileMeansNoTasksAndNoMessage) {
    TempDir::Write(File(), "");
    LoadTasks();
    EXPECT_TRUE(Tasks.empty());
    EXPECT_TRUE(user.Log().empty());
}

// The task is listed, so the box says what was not read instead of "could not be read".
TEST_F(TaskFile, BytesAfterTheLastWholeRecordAreIgnoredAndKeptAsideByTheNextSave) {
    // 100 bytes are one whole record of 56 and 44 left over. Byte i holds i + 1, so each offset
    // can be told by its value: the warning days at offset 52 read as 53.
    std::string bytes(100, '\0');
    for (int i = 0; i < 100; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i + 1);
    bytes[0] = 3;  // length of the text "\2\3\4"
    TempDir::Write(File(), bytes);
    LoadTasks();
    ASSERT_EQ(Tasks.size(), 1u);
    EXPECT_EQ(Tasks[0].TaskText(), std::string("\2\3\4"));
    EXPECT_EQ(Tasks[0].PreWarning(), 53);
    user.ExpectKeptIncomplete(File());
    SaveTasks();
    EXPECT_EQ(TempDir::Read(File()), bytes.substr(0, 56));
    EXPECT_EQ(TempDir::KeptAside(File(), "incomplete"), bytes);
    SaveTasks();  // kept once: the file now ends with its last whole record
    EXPECT_TRUE(user.Done());
}

TEST_F(TaskFile, RecordLayoutAndUnusedBytesSurviveAChange) {
    // Text "Hi", 24.12.2003 (day 37979), 2 days; the unused bytes hold what an older
    // program left there.
    const std::string record =
        Hex("02 48 69 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41"
            "   41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41"
            "EE EE EE  00 00 00 00 60 8B E2 40  02  DD DD DD");
    // The layout is a length byte, 40 bytes of text, 3 unused bytes, the date as an 8-byte
    // little-endian double at offset 44, the warning days at 52 and 3 unused bytes.
    ASSERT_EQ(record.size(), 56u);
    TempDir::Write(File(), record);
    LoadTasks();
    ASSERT_EQ(Tasks.size(), 1u);
    EXPECT_EQ(Tasks[0].TaskText(), "Hi");
    EXPECT_EQ(Tasks[0].TaskDate(), 37979.0);
    EXPECT_EQ(Tasks[0].PreWarning(), 2);

    Tasks[0].SetTaskText("Ok!");
    Tasks[0].SetTaskDate(37980);
    Tasks[0].SetPreWarning(255);
    SaveTasks();
    std::string expected = record;
    // Only the length and three characters change; the 41 bytes behind them stay. The second
    // replacement covers the date at 44 to 51 and the days at 52, so the EE and DD bytes must come
    // back untouched.
    expected.replace(0, 4, Hex("03 4F 6B 21"));
    expected.replace(44, 9, Hex("00 00 00 00 80 8B E2 40 FF"));
    EXPECT_EQ(TempDir::Read(File()), expected);
}

TEST_F(TaskFile, AddedTasksAreWrittenInTheOrderOfAdding) {
    TempDir::Write(File(), "");
    LoadTasks();
    for (const char* text : {"first", "second", "third"}) {
        // The reference is used only until the next AppendTask, since growing the table may move
        // its tasks.
        TTask& task = AppendTask();
        EXPECT_EQ(Record(task), std::string(56, '\0'));
        task.SetTaskText(text);
        task.SetTaskDate(40000);
        task.SetPreWarning(2);
        SaveTasks();
    }
    const std::string bytes = TempDir::Read(File());
    ASSERT_EQ(bytes.size(), 168u);
    EXPECT_EQ(bytes.substr(0, 56), Record(MakeTask("first", 40000, 2)));
    EXPECT_EQ(bytes.substr(56, 56), Record(MakeTask("second", 40000, 2)));
    EXPECT_EQ(bytes.substr(112, 56), Record(MakeTask("third", 40000, 2)));

    // Emptied first, so that the texts compared below can only come from the file.
    Tasks.clear();
    LoadTasks();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(TaskFile, AFileThatCannotBeReadLeavesTasksAndTheFileAsTheyWere) {
    // Opening succeeds, reading fails: /proc/self/mem cannot be read at offset 0.
    ASSERT_EQ(symlink("/proc/self/mem", File().c_str()), 0);
    // A task already in the table shows that a failed read doesn't clear it.
    Tasks.push_back(MakeTask("kept", 40000, 1));
    user.ExpectInformation(
        "Can't read \"dovaziva.dat\"! Its tasks are not loaded; the file stays as it is "
        "until the task list is changed.");
    LoadTasks();
    EXPECT_EQ(Texts(), std::vector<std::string>{"kept"});
    char target[64] = {};
    // readlink writes no terminating zero. The zeroed array and the one byte held back supply it
    // for the string comparison.
    ASSERT_GT(readlink(File().c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/proc/self/mem");
}

TEST_F(TaskFile, AFailedSaveIsReportedAndKeepsTheTableAndTheOldFile) {
    TempDir::Write(File(), Record(MakeTask("old", 1, 0)));
    LoadTasks();
    Tasks.push_back(MakeTask("new", 2, 0));
    const std::string good = ProgramDir;
    // Points saving at a missing folder while File() still names the good one, so the old record
    // can be checked after the failure. Once the directory is restored, the same table saves as 2
    // records, 112 bytes.
    ProgramDir = dir.PathOf("gone/");
    user.ExpectInformation(kCantWrite);
    SaveTasks();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(TempDir::Read(File()), Record(MakeTask("old", 1, 0)));
    ProgramDir = good;
    SaveTasks();
    EXPECT_EQ(TempDir::Read(File()).size(), 112u);
}

TEST_F(TaskFile, DeleteTaskKeepsTheOrderOfTheOthers) {
    struct Case {
        int index;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {0, {"b", "c"}},
        {1, {"a", "c"}},
        {2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        Tasks = {MakeTask("a", 1, 0), MakeTask("b", 2, 0), MakeTask("c", 3, 0)};
        DeleteTask(c.index);
        EXPECT_EQ(Texts(), c.left) << "deleting " << c.index;
    }
    Tasks = {MakeTask("a", 1, 0), MakeTask("b", 2, 0), MakeTask("c", 3, 0)};
    // Index 3 is one past the last of three tasks. Both bad indexes must throw before anything is
    // removed.
    EXPECT_THROW(DeleteTask(3), std::out_of_range);
    EXPECT_THROW(DeleteTask(-1), std::out_of_range);
    EXPECT_EQ(Tasks.size(), 3u);
}

TEST_F(TaskFile, DeletingTheOnlyTaskSavesAnEmptyFile) {
    TempDir::Write(File(), Record(MakeTask("only", 40000, 3)));
    LoadTasks();
    DeleteTask(0);
    EXPECT_TRUE(Tasks.empty());
    SaveTasks();
    // The file has no header, so an empty table is saved as zero bytes.
    EXPECT_EQ(TempDir::Read(File()), "");
}

TEST(TaskText, IsCutToFortyCharactersAndAShorterTextLeavesTheOlderTail) {
    TTask task;
    task.SetTaskText(std::string(40, 'x'));
    EXPECT_EQ(task.Bytes()[0], 40);
    // 45 characters: the 40 digits fit and ABCDE is dropped. Offset 41, the first byte behind the
    // text's room, must stay 0.
    task.SetTaskText("0123456789012345678901234567890123456789ABCDE");
    EXPECT_EQ(task.TaskText(), "0123456789012345678901234567890123456789");
    EXPECT_EQ(task.Bytes()[0], 40);
    EXPECT_EQ(task.Bytes()[41], 0);  // nothing spills past the room

    task.SetTaskText("eighteen chars ok!");
    // The 18 characters before filled offsets 1 to 18. "four" overwrites 1 to 4 and sets the
    // length to 4, so 14 old characters remain from offset 5, and TaskText stops before them.
    task.SetTaskText("four");
    const std::string raw = Record(task);
    EXPECT_EQ(raw[0], 4);
    EXPECT_EQ(raw.substr(1, 4), "four");
    EXPECT_EQ(raw.substr(5, 14), "teen chars ok!");
    EXPECT_EQ(task.TaskText(), "four");
}

namespace {

struct DueCase {
    const char* text;
    double daysAhead;  // from today; NaN for day 0
    int preWarning;
    bool due;
};

}  // namespace

TEST(CheckDueTasks, AnnouncesTasksFromTheirDaysOfWarningToTheirDateInListOrder) {
    const int today = Platform::DayNumber(2024, 6, 15);
    Platform::SetTodayForTests(today);
    const double dayZero = std::numeric_limits<double>::quiet_NaN();
    // A task is due while its date is today or later and at most its warning days ahead. With 2
    // days of warning, a task 3 days ahead isn't due until tomorrow; 255 is the most the byte can
    // hold.
    const DueCase cases[] = {
        {"today, no warning days", 0, 0, true},  {"yesterday", -1, 5, false},
        {"two ahead, two days", 2, 2, true},     {"three ahead, two days", 3, 2, false},
        {"255 ahead, 255 days", 255, 255, true}, {"256 ahead, 255 days", 256, 255, false},
        {"day zero", dayZero, 255, false},       {"today again", 0, 7, true},
    };
    Tasks.clear();
    std::vector<std::string> expected;
    for (const DueCase& c : cases) {
        TTask& task = AppendTask();
        task.SetTaskText(c.text);
        // NaN marks day 0 because every ordinary number, 0 included, is a valid offset from today.
        // It needs isnan, as NaN doesn't equal even itself.
        task.SetTaskDate(std::isnan(c.daysAhead) ? 0.0 : today + c.daysAhead);
        task.SetPreWarning(static_cast<std::uint8_t>(c.preWarning));
        if (c.due) expected.push_back(c.text);
    }
    for (int check = 0; check < 2; ++check) {  // nothing records an announcement
        std::vector<std::string> due;
        for (const TTask& task : CheckDueTasks()) due.push_back(task.TaskText());
        EXPECT_EQ(due, expected);
    }
    EXPECT_EQ(Tasks.size(), std::size(cases));  // passed tasks stay
    // This test has no fixture to clean up after it, so it empties the table and releases the
    // fixed date itself.
    Tasks.clear();
    Platform::SetTodayForTests(std::nullopt);
}
