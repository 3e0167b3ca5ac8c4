// A damaged, hostile or unreadable file of each kind at start: the program says so in its own
// words (or, where the file is merely odd, says nothing), goes on to the launcher, and the
// failed read changes no file.
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <limits>
#include <optional>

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
    for (std::size_t i = 0; i < text.size() && i < 40; ++i)
        raw[1 + i] = static_cast<std::uint8_t>(text[i]);
    Records::SetDoubleLE(raw + 44, date);
    raw[52] = days;
    return std::string(reinterpret_cast<const char*>(raw), 56);
}

// The record of a quiet start's voc.ini (naming "words.voc") and of an empty language set.
std::string QuietVocIni() {
    VocEngine::TVocSettings settings;
    settings.SetVocFileName("words.voc");
    return std::string(settings.Bytes.begin(), settings.Bytes.end());
}
std::string EmptyLangSet() { return std::string("\x03LFS", 4) + std::string(340, '\0'); }

struct BadFile {
    const char* label;
    const char* file;
    bool besideProgram = false;  // in the program's folder, not the working directory
    std::string bytes = {};      // the bad file's bytes
    bool folder = false;         // a folder in the file's place instead
    std::vector<std::string> startMessages = {};  // the information boxes of the start, in order
    // What the start leaves: nothing changed, unless the program rewrites the file at once.
    std::optional<std::string> rewrittenAtStart = std::nullopt;
    std::vector<std::string> endMessages = {};  // boxes of the writes at the program's end
    bool writtenAtEnd = false;                  // voc.ini and langset.cfg are, by design
    // The first write of the file keeps the learner's bytes aside first, and says so: at the
    // start (after the start messages) or at the end (before the end messages).
    bool keptAsideAtStart = false, keptAsideAtEnd = false;
    bool openNotebook = false;       // the file is read when the notebook opens
    std::string notebookError = {};  // the error box that opening then shows
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

const BadFile kCases[] = {
    {.label = "VocabularyOfAnotherVersion",
     .file = "words.voc",
     .bytes = "Vocabulary v0.2\x01\x02word\x07\x31\x05\x45\x08\x30\x30",
     .startMessages = {"File Header Error...(vocabulary)"}},
    {.label = "EmptyVocabulary",
     .file = "words.voc",
     .startMessages = {"File Header Error...(vocabulary)"}},
    {.label = "VocabularyThatIsAFolder",
     .file = "words.voc",
     .folder = true,
     .startMessages = {"Vocabulary file not exist"}},
    // Nothing here is an error to the reader: every record loads as what it says.
    {.label = "VocabularyOfHostileRecords",
     .file = "words.voc",
     .bytes = kHeader +
              std::string("\x00\x09junk\x01\x01\x01\x02\x05\x01\x08Z\x01\x04\x06\x04", 18) +
              "FFFFFFFFF\x06" + std::string(3000, '\xFF') + "\x01\x02w\x08",
     // Its last record stops at a score tag, as a file cut there does.
     .startMessages = {"The vocabulary file \"words.voc\" ends inside its last word, as a file "
                       "cut short does. Tolvane keeps this file under another name before it "
                       "next saves the vocabulary."}},
    // A short record is used as far as it goes and written out whole at once; the second
    // reading (the vocabulary window's) then finds it.
    {.label = "ShortVocIni",
     .file = "voc.ini",
     .bytes = QuietVocIni().substr(0, 100),
     .startMessages = {"voc.ini not found, I make new..."},
     .rewrittenAtStart = QuietVocIni(),
     .writtenAtEnd = true,
     .keptAsideAtStart = true},
    {.label = "VocIniThatIsAFolder",
     .file = "voc.ini",
     .folder = true,
     .startMessages = {"voc.ini not found, I make new...", "Can't write on hdd...",
                       "Vocabulary file not exist", "voc.ini not found, I make new...",
                       "Can't write on hdd..."},
     .endMessages = {"Can't write on hdd...", "Can't write on hdd..."}},
    {.label = "LangSetOfAnotherKind",
     .file = "langset.cfg",
     .bytes = "VOC1" + std::string(340, '\x07'),
     .startMessages = {"neplatny soubor jazykove sady"},
     .writtenAtEnd = true,
     .keptAsideAtEnd = true},
    {.label = "ShortLangSet",
     .file = "langset.cfg",
     .bytes = EmptyLangSet().substr(0, 100),
     .startMessages = {"soubor jazykove sady neexistuje"},
     .rewrittenAtStart = EmptyLangSet(),
     .writtenAtEnd = true,
     .keptAsideAtStart = true},
    {.label = "LangSetThatIsAFolder",
     .file = "langset.cfg",
     .folder = true,
     .startMessages = {"soubor jazykove sady neexistuje", "neda se ulozit soubor jazykove sady"},
     .endMessages = {"neda se ulozit soubor jazykove sady"}},
    {.label = "EmptySetup", .file = "setup.ini", .startMessages = {"Setup file not found"}},
    {.label = "SetupOfNoTool", .file = "setup.ini", .bytes = std::string("\x07\x00\x01", 3)},
    // A folder is no task file: the empty file that would replace it cannot be written.
    {.label = "TaskFileThatIsAFolder",
     .file = "dovaziva.dat",
     .besideProgram = true,
     .folder = true,
     .startMessages = {Dovaziva::NotFoundMessage, Dovaziva::WriteFailedMessage}},
    // Odd dates and lengths are shown as they can be, and nothing is due from them.
    {.label = "TasksOfOddDatesAndLengths",
     .file = "dovaziva.dat",
     .besideProgram = true,
     .bytes = Task("not a number", std::numeric_limits<double>::quiet_NaN(), 255, 12) +
              Task("infinity", std::numeric_limits<double>::infinity(), 9, 8) +
              Task("minus infinity", -std::numeric_limits<double>::infinity(), 9, 14) +
              Task("far future", 1e300, 255, 10) + Task("length past the room", 46400, 0, 200) +
              Task("before year 1", -700000, 0, 13) + "a tail shorter than a record"},
    // The answer history is no file of the start: a bad one is not even read, and stays as it
    // is until an answer is saved (the history's own tests follow it from there).
    {.label = "HistoryCutShort",
     .file = "words.voc.history",
     .bytes = std::string("TOLVANE-ANSWERS\x01\x05\x00\x00\x00", 20) + "cut"},
    {.label = "HistoryThatIsAFolder", .file = "words.voc.history", .folder = true},
    {.label = "NotebookThatIsAFolder",
     .file = "notebook.txt",
     .besideProgram = true,
     .folder = true,
     .openNotebook = true,
     .notebookError = "Cannot open file"},
    {.label = "NotebookOfEveryByte",
     .file = "notebook.txt",
     .besideProgram = true,
     .bytes =
         [] {
             std::string all;
             for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
             return all + all;
         }(),
     .openNotebook = true},
};

class BadFiles : public ProgramFixture, public ::testing::WithParamInterface<BadFile> {
  protected:
    std::string PathOf(const BadFile& c) const {
        return c.besideProgram ? ProgramPath(c.file) : WorkPath(c.file);
    }
    // What a file or folder holds, to compare before and after.
    static std::string Snapshot(const std::string& path) {
        const QDir dir(QString::fromStdString(path));
        if (dir.exists())
            return "folder: " +
                   dir.entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
        return TempDir::Exists(path) ? "file: " + TempDir::Read(path) : "missing";
    }
};

TEST_P(BadFiles, AreReportedAndLeftAsTheyWere) {
    const BadFile& c = GetParam();
    // The records are zero when the program starts; a test run before in this process may
    // have left them otherwise.
    VocEngine::VocSettings = {};
    VocEngine::LangSet = {};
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
    if (c.keptAsideAtStart) user.ExpectKeptAside(c.file);
    StartProgram();
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Tolvane->isVisible()) << "the program goes on to the launcher";
    EXPECT_EQ(Snapshot(path), c.rewrittenAtStart ? "file: " + *c.rewrittenAtStart : before);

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
    if (c.keptAsideAtEnd) user.ExpectKeptAside(c.file);
    for (const std::string& message : c.endMessages) user.ExpectInformation(message);
    EndProgram();
    if (!c.writtenAtEnd) {
        EXPECT_EQ(Snapshot(path), before) << "nothing at the end writes this file";
    }
    if (c.keptAsideAtStart || c.keptAsideAtEnd) {
        EXPECT_EQ(TempDir::KeptAside(path), c.bytes)
            << "the learner's file, kept before it was replaced";
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, BadFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
