// A damaged, hostile or unreadable file of each kind at start: the program says so in its own
// words (or, where the file is merely odd, says nothing), goes on to the launcher, and the
// failed read changes no file.
#include <QDir>
#include <QListWidget>
#include <QTest>

#include "engine/VocEngine.h"
#include "launcher/TolvaneU.h"
#include "notebook/notebook.h"
#include "platform/Controls.h"
#include "platform/Records.h"
#include "support/ProgramFixture.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskStore.h"

namespace {

const std::string kHeader = "Vocabulary v0.1";

// A task record of 56 bytes whose date is any double, NaN and infinities included.
std::string Task(const std::string& text, double date, std::uint8_t days, std::uint8_t textLength) {
    std::uint8_t raw[56] = {};
    raw[0] = textLength;
    for (std::size_t i = 0; i < text.size() && i < 40; ++i) raw[1 + i] = static_cast<std::uint8_t>(text[i]);
    Records::SetDoubleLE(raw + 44, date);
    raw[52] = days;
    return std::string(reinterpret_cast<const char*>(raw), 56);
}

struct BadFile {
    const char* label;
    const char* file;
    bool besideProgram;  // in the program's folder, not the working directory
    // The bad file's bytes; a folder in the file's place when `folder` is set.
    std::string bytes;
    bool folder;
    std::vector<std::string> startMessages;  // the information boxes of the start, in order
    bool openNotebook;                       // the file is read when the notebook opens
    std::string notebookError;               // the error box that opening then shows
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

const BadFile kCases[] = {
    {"VocabularyOfAnotherVersion", "words.voc", false,
     "Vocabulary v0.2\x01\x02word\x07\x31\x05\x45\x08\x30\x30", false,
     {"File Header Error...(vocabulary)"}, false, ""},
    {"EmptyVocabulary", "words.voc", false, "", false, {"File Header Error...(vocabulary)"}, false, ""},
    {"VocabularyThatIsAFolder", "words.voc", false, "", true, {"Vocabulary file not exist"}, false, ""},
    // Nothing here is an error to the reader: every record loads as what it says.
    {"VocabularyOfHostileRecords", "words.voc", false,
     kHeader + std::string("\x00\x09junk\x01\x01\x01\x02\x05\x01\x08Z\x01\x04\x06\x04", 18) +
         "FFFFFFFFF\x06" + std::string(3000, '\xFF') + "\x01\x02w\x08",
     false, {}, false, ""},
    {"EmptySetup", "setup.ini", false, "", false, {"Setup file not found"}, false, ""},
    {"SetupOfNoTool", "setup.ini", false, "\x07\x00\x01", false, {}, false, ""},
    // A folder is no task file: the empty file that would replace it cannot be written.
    {"TaskFileThatIsAFolder", "dovaziva.dat", true, "", true,
     {Dovaziva::NotFoundMessage, Dovaziva::WriteFailedMessage}, false, ""},
    // Odd dates and lengths are shown as they can be, and nothing is due from them.
    {"TasksOfOddDatesAndLengths", "dovaziva.dat", true,
     Task("not a number", std::numeric_limits<double>::quiet_NaN(), 255, 12) +
         Task("infinity", std::numeric_limits<double>::infinity(), 9, 8) +
         Task("minus infinity", -std::numeric_limits<double>::infinity(), 9, 14) +
         Task("far future", 1e300, 255, 10) + Task("length past the room", 46400, 0, 200) +
         Task("before year 1", -700000, 0, 13) + "a tail shorter than a record",
     false, {}, false, ""},
    {"NotebookThatIsAFolder", "notebook.txt", true, "", true, {}, true, "Cannot open file"},
    {"NotebookOfEveryByte", "notebook.txt", true,
     [] {
         std::string all;
         for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
         return all + all;
     }(),
     false, {}, true, ""},
};

class BadFiles : public ProgramFixture, public ::testing::WithParamInterface<BadFile> {
protected:
    std::string PathOf(const BadFile& c) const {
        return c.besideProgram ? ProgramPath(c.file) : WorkPath(c.file);
    }
    // What a file or folder holds, to compare before and after.
    static std::string Snapshot(const std::string& path) {
        const QDir dir(QString::fromStdString(path));
        if (dir.exists()) return "folder: " + dir.entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
        return TempDir::Exists(path) ? "file: " + TempDir::Read(path) : "missing";
    }
};

TEST_P(BadFiles, AreReportedAndLeftAsTheyWere) {
    const BadFile& c = GetParam();
    WriteQuietStartFiles();
    const std::string path = PathOf(c);
    QFile::remove(QString::fromStdString(path));
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        TempDir::Write(path + "/keep", "the learner's");
    } else {
        TempDir::Write(path, c.bytes);
    }
    const std::string before = Snapshot(path);

    for (const std::string& message : c.startMessages) user.ExpectInformation(message);
    StartProgram();
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Tolvane->isVisible()) << "the program goes on to the launcher";
    EXPECT_EQ(Snapshot(path), before);

    if (c.openNotebook) {
        if (!c.notebookError.empty()) user.ExpectError(c.notebookError + " \"" + path + "\"");
        PressKey(Tolvane, Qt::Key_F7);
        EXPECT_TRUE(user.Done());
        EXPECT_TRUE(NotebookForm->isVisible());
        if (!c.folder) {
            // Every byte comes back as it was, but for a lone CR or LF, which ends a line.
            std::string expected;
            for (std::size_t i = 0; i < c.bytes.size(); ++i) {
                const char b = c.bytes[i];
                if (b == '\r' && i + 1 < c.bytes.size() && c.bytes[i + 1] == '\n') continue;
                expected += b == '\r' || b == '\n' ? std::string("\r\n") : std::string(1, b);
            }
            EXPECT_EQ(NotebookForm->NoteText(), expected);
        }
        EXPECT_EQ(Snapshot(path), before);
    }

    // The task list and its due check take the odd tasks as they come.
    PressKey(Tolvane, Qt::Key_F6);
    EXPECT_TRUE(VodirazuForm->isVisible());
    EndProgram();
    EXPECT_EQ(Snapshot(path), before) << "nothing at the end writes this file";
}

INSTANTIATE_TEST_SUITE_P(EachKind, BadFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
