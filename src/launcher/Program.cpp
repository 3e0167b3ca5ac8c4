#include "launcher/Program.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Changes.h"
#include "engine/Collation.h"
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "exchange/SyncMerge.h"
#include "launcher/CommandLine.h"
#include "launcher/LauncherPictures.h"
#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Backups.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/LearnerFiles.h"
#include "platform/Memory.h"
#include "platform/ProgramPath.h"
#include "platform/QtDialogs.h"
#include "platform/Random.h"
#include "platform/Speech.h"
#include "platform/SyncState.h"
#include "platform/TextEncoding.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskStore.h"
#include "tasks/Warning.h"
#include "teacher/AnswerHistory.h"
#include "teacher/EqulsView.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/StatisticsU.h"
#include "teacher/StudyOptions.h"
#include "teacher/Teacher.h"
#include "teacher/Voices.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ExportU.h"
#include "vocabulary/ImportU.h"
#include "vocabulary/MergeU.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/RestoreU.h"
#include "vocabulary/StudyU.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/VoicesU.h"
#include "vocabulary/WelcomeU.h"

namespace Program {
namespace {
bool quitRequested = false;
// The start found no voc.ini: the Welcome window may follow its boxes.
bool firstStart = false;
// Set by the run (not by a test that starts the windows): the Welcome is still to be offered.
bool welcomeWanted = false;
}  // namespace

void OfferWelcome() {
    if (!welcomeWanted || quitRequested) return;
    welcomeWanted = false;
    WelcomeForm->OfferOnStart();
}

namespace {

using LearnerFiles::TFile;
using LearnerFiles::TKind;

// The loader refuses a vocabulary file beyond this before reading it.
constexpr std::int64_t LargestVocabulary = std::int64_t{1} << 30;
constexpr std::size_t VocabularyHeadSize = 16;

// The engine's own check of the header, on the first bytes of a file.
bool VocabularyHead(std::string_view head) {
    VocEngine::TVocabulary none;
    return VocEngine::ParseVocabulary(head.substr(0, VocabularyHeadSize), none);
}

bool ReadsAsVocabulary(const std::string& path) {
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size || *size > LargestVocabulary) return false;
    std::string head;
    const bool read = Platform::ReadFileInPieces(path, 64, [&head](std::string_view piece) {
        head.assign(piece);
        return false;
    });
    return read && VocabularyHead(head);
}

bool ReadsAsRecord(const std::string& path, std::size_t size) {
    const std::optional<std::string> bytes =
        Platform::ReadSmallFile(path, static_cast<std::int64_t>(size));
    return bytes && bytes->size() == size;
}

bool ReadsAsLangSet(const std::string& path) {
    const std::optional<std::string> bytes =
        Platform::ReadSmallFile(path, static_cast<std::int64_t>(VocEngine::TLangSet::Size));
    VocEngine::TLangSet set;
    return bytes && set.Assign(*bytes) && set.HasMagic();
}

// Any bytes make tasks (a cut last record included); a thousand years of a task a day is far
// less than this.
bool ReadsAsTasks(const std::string& path) {
    return Platform::ReadSmallFile(path, std::int64_t{64} << 20).has_value();
}

bool ReadsAsText(const std::string& path) {
    return Platform::ReadSmallFile(path, std::int64_t{64} << 20).has_value();
}

bool ReadsAsLearningOptions(const std::string& path) {
    const std::optional<std::string> bytes = Platform::ReadSmallFile(path, 64 * 1024);
    return bytes && LearningOptions::Parse(*bytes);
}

bool ReadsAsStudyOptions(const std::string& path) {
    const std::optional<std::string> bytes = Platform::ReadSmallFile(path, 64 * 1024);
    return bytes && StudyOptions::Parse(*bytes);
}

bool ReadsAsVoices(const std::string& path) {
    const std::optional<std::string> bytes = Platform::ReadSmallFile(path, 64 * 1024);
    return bytes && Voices::Parse(*bytes);
}

bool ReadsAsSchedule(const std::string& path) {
    const std::optional<std::string> bytes = Platform::ReadSmallFile(path, std::int64_t{1} << 30);
    return bytes && Schedule::Parse(*bytes);
}

bool ReadsAsHistory(const std::string& path) {
    const std::optional<std::string> bytes = Platform::ReadSmallFile(path, std::int64_t{1} << 28);
    AnswerHistory::TAnswers answers;
    return bytes && (bytes->empty() ||
                     AnswerHistory::ParseHistory(*bytes, answers) == AnswerHistory::TProblem::None);
}

// The words a vocabulary file holds as the loader reads it: every record byte begins a word,
// and no byte before the first record is one. Read a chunk at a time, so that a large version
// is never held whole, and without touching the table in memory.
std::optional<std::int64_t> WordsIn(const std::string& path) {
    // No version the loader refuses is read to be counted.
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size || *size > LargestVocabulary) return std::nullopt;
    std::string head;
    std::int64_t records = 0;
    bool foreign = false;
    const bool read =
        Platform::ReadFileInPieces(path, std::size_t{1} << 20, [&](std::string_view chunk) {
            if (head.size() < VocabularyHeadSize) {
                head.append(chunk.substr(0, VocabularyHeadSize - head.size()));
                if (head.size() == VocabularyHeadSize && !VocabularyHead(head)) {
                    foreign = true;
                    return false;
                }
            }
            records += std::count(chunk.begin(), chunk.end(), '\x01');
            return true;
        });
    if (!read || foreign || !VocabularyHead(head)) return std::nullopt;
    return records;
}

bool VocabularyUnsaved() {
    return Teacher::ScoreChanged || (VocabularyForm && VocabularyForm->HoldsUnsavedMarks());
}

// The restored table replaces the one in memory, changes and all.
void ReloadVocabulary() {
    VocEngine::LoadVocabulary();
    Teacher::ScoreChanged = false;
    if (VocabularyForm) VocabularyForm->ForgetUnsavedMarks();
    VocEngine::AnnounceTableChange();
}

// The vocabulary file a voc.ini version names.
std::optional<std::string> VocabularyNamedIn(const std::string& vocIniPath) {
    std::string bytes;
    const bool read = Platform::ReadFileInPieces(vocIniPath, VocEngine::TVocSettings::Size,
                                                 [&bytes](std::string_view chunk) {
                                                     bytes.assign(chunk);
                                                     return false;
                                                 });
    VocEngine::TVocSettings settings;
    if (!read || !settings.Assign(bytes)) return std::nullopt;
    return settings.VocFileName();
}

// The folder of the files kept beside the program, ending in a separator, whether or not the
// task list has set it yet.
std::string ProgramFolder() {
    const std::string program = Platform::ExecutablePath();
    return program.substr(0, program.find_last_of('/') + 1);
}

}  // namespace

void RegisterLearnersFiles() {
    LearnerFiles::ClearRegistry();
    // An import writes its target without asking: a vocabulary, never another of the files.
    Exchange::SetImportTargetVetting([](const std::string& path) -> std::optional<std::string> {
        const std::optional<TFile> own = LearnerFiles::OwnFileAt(path);
        if (!own || own->Kind == TKind::Vocabulary) return std::nullopt;
        return LearnerFiles::RefusalText(
            *own, Platform::NameInMessage(QFile::decodeName(QByteArray::fromStdString(path))));
    });
    // The listers run in the order the Restore window offers the files.
    // The vocabulary in use follows voc.ini.
    LearnerFiles::Register([](std::vector<TFile>& files) {
        const std::string vocabulary = VocEngine::VocSettings.VocFileName();
        if (vocabulary.empty()) return;
        const std::string native = Platform::NativeName(vocabulary);
        TFile file{TKind::Vocabulary, native, vocabulary, ReadsAsVocabulary,
                   [native](const std::string& copy) {
                       bool differs = false;
                       if (!SyncMerge::MergeIntoTable(native, copy, differs)) return false;
                       // The copy stays where it is until its words are on disk.
                       return VocEngine::SaveVocabulary();
                   }};
        file.CountName = "Words";
        file.Count = WordsIn;
        file.TakeIn = ReloadVocabulary;
        file.LosesUnsaved = [](const std::string&) { return VocabularyUnsaved(); };
        files.push_back(std::move(file));
    });
    LearnerFiles::Register([](std::vector<TFile>& files) {
        TFile vocIni{TKind::Settings, "voc.ini", "voc.ini", [](const std::string& path) {
                         return ReadsAsRecord(path, VocEngine::TVocSettings::Size);
                     }};
        // The table in memory belongs to the file named now: after a version naming another
        // one a save would put it over that file.
        vocIni.TakeIn = [before = VocEngine::VocSettings.VocFileName()] {
            VocEngine::LoadVocIni();
            if (VocEngine::VocSettings.VocFileName() != before) ReloadVocabulary();
            VocEngine::AnnounceLanguagesChange();
        };
        vocIni.LosesUnsaved = [](const std::string& version) {
            if (!VocabularyUnsaved()) return false;
            const std::optional<std::string> named = VocabularyNamedIn(version);
            return named && *named != VocEngine::VocSettings.VocFileName();
        };
        files.push_back(std::move(vocIni));

        TFile langSet{TKind::Settings, "langset.cfg", "langset.cfg", ReadsAsLangSet,
                      SyncMerge::MergeLangSetCopy};
        langSet.TakeIn = [] {
            VocEngine::LoadLangSet();
            VocEngine::AnnounceLanguagesChange();
        };
        files.push_back(std::move(langSet));

        TFile launch{TKind::Settings, "setup.ini", "setup.ini",
                     [](const std::string& path) { return ReadsAsRecord(path, 1); }};
        launch.TakeIn = TTolvaneSetup::LoadLaunchSettings;
        files.push_back(std::move(launch));

        TFile tasks{TKind::Settings, ProgramFolder() + "dovaziva.dat", "dovaziva.dat", ReadsAsTasks,
                    Dovaziva::MergeTaskCopy};
        tasks.CountName = "Tasks";
        tasks.Count = Dovaziva::CountTasksIn;
        tasks.TakeIn = [] {
            if (!VodirazuForm) return;
            VodirazuForm->LoadTasks();
            VodirazuForm->RefreshTaskList();
        };
        files.push_back(std::move(tasks));

        const std::string notes = ProgramFolder() + "notebook.txt";
        TFile notebook{TKind::Settings, notes, "notebook.txt", ReadsAsText,
                       TNotebookForm::MergeCopy};
        // A closed notebook reads its file when it opens.
        notebook.TakeIn = [] {
            if (NotebookForm && NotebookForm->isVisible()) NotebookForm->ReadNotes();
        };
        notebook.LosesUnsaved = [notes](const std::string&) {
            if (!NotebookForm || !NotebookForm->isVisible()) return false;
            std::string kept;
            return !Platform::ReadWholeFile(notes, kept) || kept != NotebookForm->NoteText();
        };
        files.push_back(std::move(notebook));

        TFile learning{TKind::Settings, LearningOptions::FileName, LearningOptions::FileName,
                       ReadsAsLearningOptions};
        learning.TakeIn = [] {
            LearningOptions::LoadLearningOptions();
            if (VocabularyForm) VocabularyForm->ShowLearningFiles();
        };
        files.push_back(std::move(learning));
    });
    // The files beside the vocabulary in use.
    LearnerFiles::Register([](std::vector<TFile>& files) {
        const std::string vocabulary = VocEngine::VocSettings.VocFileName();
        if (vocabulary.empty()) return;
        TFile schedule{TKind::SideFile, Schedule::FileName(), Schedule::ShownName(),
                       ReadsAsSchedule, SyncMerge::MergeScheduleCopy};
        schedule.TakeIn = [] {
            Schedule::Follow();
            if (VocabularyForm) VocabularyForm->ShowLearningFiles();
        };
        schedule.LosesUnsaved = [](const std::string&) { return Schedule::HoldsUnsavedEntries(); };
        files.push_back(std::move(schedule));

        const std::string native = Platform::NativeName(vocabulary);
        const auto mergeHistory = [](const std::string& file) {
            return [file](const std::string& copy) {
                return AnswerHistory::MergeHistoryCopy(file, copy);
            };
        };
        // Only the history this device writes is put back: the single file, or in a folder kept
        // in sync this device's own, which the single one then no longer follows.
        const std::string inUse = AnswerHistory::FileName();
        const auto history = [&](const std::string& path, const std::string& label) {
            TFile file{TKind::SideFile, path, label, ReadsAsHistory, mergeHistory(path)};
            if (path == inUse) {
                file.TakeIn = AnswerHistory::ReadAgain;
                file.LosesUnsaved = [](const std::string&) {
                    return AnswerHistory::HoldsUnsavedAnswers();
                };
            }
            return file;
        };
        files.push_back(history(AnswerHistory::FileNameOf(native), vocabulary + ".history"));
        // In a folder kept in sync, this device's own history and its renumberings.
        const std::string device = Platform::DeviceId();
        if (!device.empty()) {
            files.push_back(history(AnswerHistory::DeviceFileNameOf(native, device),
                                    vocabulary + ".history." + device));
            files.push_back({TKind::SideFile, AnswerHistory::RenumberedFileNameOf(native, device),
                             vocabulary + ".renumbered." + device, ReadsAsText});
        }
    });
    // Options the windows read each time they open.
    LearnerFiles::Register([](std::vector<TFile>& files) {
        TFile voices{TKind::Settings, Voices::FileName, Voices::FileName, ReadsAsVoices};
        voices.TakeIn = Voices::LoadVoices;
        files.push_back(std::move(voices));
        TFile study{TKind::Settings, StudyOptions::FileName, StudyOptions::FileName,
                    ReadsAsStudyOptions};
        study.TakeIn = StudyOptions::LoadStudyOptions;
        files.push_back(std::move(study));
    });
    // Any other vocabulary, and the files beside it.
    LearnerFiles::Register([](std::vector<TFile>& files) {
        files.push_back({TKind::Vocabulary, "*.voc", "", ReadsAsVocabulary});
        files.push_back({TKind::SideFile, "*.voc.schedule", "", ReadsAsSchedule});
        files.push_back({TKind::SideFile, "*.voc.history", "", ReadsAsHistory});
        // Each device's history and renumberings ("?" one letter of a device id).
        files.push_back({TKind::SideFile, "*.voc.history.???????", "", ReadsAsHistory});
        files.push_back({TKind::SideFile, "*.voc.renumbered.???????", "", ReadsAsText});
        // Earlier versions kept a big vocabulary's order beside it; such a file is left alone.
        files.push_back({TKind::SideFile, "*.voc.order", "", {}});
    });
    LearnerFiles::Register([](std::vector<TFile>& files) {
        for (const QString& folder : LearnersFolders())
            files.push_back(
                {TKind::Temporary,
                 QFile::encodeName(folder + QStringLiteral("/.tolvane.lock")).toStdString(),
                 ".tolvane.lock",
                 {}});
    });
}

void StartUnits() {
    RegisterLearnersFiles();
    VocEngine::ClearVocabulary();
    Teacher::ClearTeacher();
    AnswerHistory::ClearAnswerHistory();
    Voices::ForgetTold();
    Platform::SeedRandomFromTime();
    SyncMerge::StartSyncMerges();
    quitRequested = false;
}

namespace {

// The program owns its windows, in the order they were constructed; the design's globals
// (VocabularyForm ...) alias them.
struct OwnedWindow {
    std::unique_ptr<TForm> window;
    std::function<void()> forget;  // sets the window's global to null
};
std::vector<OwnedWindow> windows;

template <class T>
void Construct(T*& global) {
    auto window = std::make_unique<T>();
    T* constructed = window.get();
    // The global names the window only once the list owns it: a failed push_back frees it.
    windows.push_back({std::move(window), [&global] { global = nullptr; }});
    global = constructed;
}

}  // namespace

void CreateWindows() {
    // The application's title, for the task bar: Qt's display name would be appended to every
    // window's title ("Dynamic Vocabulary — Tolvane!"), so the name carries it instead.
    QApplication::setApplicationName(QStringLiteral("Tolvane!"));
    Platform::UseProgramFont();
    // A first start: the launcher is about to say that voc.ini is missing.
    firstStart = !QFileInfo::exists(QStringLiteral("voc.ini"));
    Construct(Tolvane);
    // The launcher read the table: its order and id map are built while the other windows are
    // constructed.
    Collation::BeginWordOrder();
    Construct(VocabularyForm);
    Construct(VodirazuForm);
    Construct(AddTask);
    Construct(EditTask);
    Construct(SetupForm);
    Construct(AddNew_Form);
    Construct(ModifyForm);
    Construct(WarningForm);
    Construct(TolvaneSetup);
    Construct(NotebookForm);
    Construct(EqulsListForm);
    // The windows added to the twelve come after them, and go before them.
    Construct(RestoreForm);
    Construct(ImportForm);
    Construct(ExportForm);
    Construct(StatisticsForm);
    Construct(StudyForm);
    Construct(VoicesForm);
    Construct(WelcomeForm);
    Construct(MergeForm);
    VocEngine::WaitForTableWork();
}

void ShowMainWindow() { Tolvane->ShowWindow(); }

void DestroyWindows() {
    // What the last minute's answers changed in a big schedule, before anything goes.
    Schedule::SaveIfPending();
    // In the reverse order of construction; a window's global names it until it is freed.
    while (!windows.empty()) {
        windows.back().window.reset();
        windows.back().forget();
        windows.pop_back();
    }
}

const char* const StudyNotSavedQuestion =
    "The vocabulary could not be saved after studying. End Tolvane all the same, and lose the "
    "scores of the answers since it was last saved?";

const char* const NotesNotKeptQuestion =
    "The notes could not be kept. End Tolvane all the same, and lose what was typed since they "
    "were last kept?";

bool CloseTools() {
    // The tools that hold the learner's unsaved work are closed as the learner would close
    // them: the vocabulary asks its save questions, the notebook keeps its text. No other
    // window is asked.
    // The study window saves its scores when it closes; one still open could not, and the
    // learner decides before anything else is closed.
    if (StudyForm && StudyForm->isVisible()) {
        StudyForm->CloseWindow();
        if (StudyForm->isVisible() && !Platform::dialogs().Question(StudyNotSavedQuestion))
            return false;
    }
    for (TForm* tool : {static_cast<TForm*>(VocabularyForm), static_cast<TForm*>(NotebookForm)})
        if (tool && tool->isVisible()) tool->CloseWindow();
    // A notebook still open could not keep its text (the box said why): the learner decides.
    return !NotebookForm || !NotebookForm->isVisible() ||
           Platform::dialogs().Question(NotesNotKeptQuestion);
}

void TakeInOtherDevices() {
    // A sync tool's work: the vocabulary in use replaced, conflict copies beside a file.
    SyncMerge::TakeChangedVocabulary();
    if (SyncMerge::MergeConflictCopies() > 0 && VodirazuForm) VodirazuForm->RefreshTaskList();
    if (MergeForm && !SyncMerge::PendingConflicts().empty()) MergeForm->ShowConflicts();
}

void Quit() {
    quitRequested = true;
    QCoreApplication::exit(0);
}

bool QuitRequested() { return quitRequested; }

namespace {
std::string fileGiven;
}

void OpenAfterStart(const std::string& path) { fileGiven = path; }

void OpenGivenFile() {
    // Once: the launcher is activated again each time the learner comes back to it.
    const std::string path = std::exchange(fileGiven, std::string());
    if (!path.empty() && VocabularyForm) VocabularyForm->OpenGivenFile(path);
}

std::vector<QString> LearnersFolders() {
    std::vector<QString> folders{QDir::currentPath()};
    const auto add = [&folders](const QString& folder) {
        for (const QString& known : folders)
            if (QFileInfo(folder).canonicalFilePath() == QFileInfo(known).canonicalFilePath())
                return;
        folders.push_back(folder);
    };
    add(QFileInfo(QFile::decodeName(QByteArray::fromStdString(Platform::ExecutablePath())))
            .absolutePath());
    // Installed, a command run from a shell elsewhere still meets a Tolvane running in the
    // learner's folder (once the windows settled there, it is the working directory).
    if (Platform::RunsInstalled())
        add(QFile::decodeName(QByteArray::fromStdString(Platform::LearnersHome())));
    return folders;
}

// A lock written on another computer (a folder on a stick, a shared home) cannot be judged
// stale from here: the learner says whether Tolvane still runs there.
bool TakeForeignLock(QLockFile& lock, const QString& folder) {
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || host.isEmpty() ||
        host == QSysInfo::machineHostName())
        return false;
    const bool notRunning = Platform::dialogs().Question(
        "Tolvane may be running in this folder on the computer \"" + Platform::NameInMessage(host) +
        "\":\r" + Platform::NameInMessage(QDir::toNativeSeparators(folder)) +
        "\rYes: it is not running there (it ended without tidying up), start here.\rNo: end this "
        "start.");
    return notRunning && lock.removeStaleLockFile() && lock.tryLock(0);
}

// A lock file that names no program (empty, zeros, garbage: what a power cut at the start of a
// run leaves) is held by nobody when no process holds its file lock; one just created by a copy
// that is starting is given a moment to get its contents.
bool TakeBrokenLock(QLockFile& lock, const QString& path) {
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application)) return false;
    const QFileInfo info(path);
    if (!info.exists() || info.lastModified().secsTo(QDateTime::currentDateTime()) < 2)
        return false;
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

std::optional<QString> LockLearnersFolders(std::vector<std::unique_ptr<QLockFile>>& locks) {
    for (const QString& folder : LearnersFolders()) {
        const QString path = folder + QStringLiteral("/.tolvane.lock");
        auto lock = std::make_unique<QLockFile>(path);
        // Held for the whole run, however long: only a lock whose program is gone is stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0) || (lock->error() == QLockFile::LockFailedError &&
                                 (TakeBrokenLock(*lock, path) || TakeForeignLock(*lock, folder)))) {
            locks.push_back(std::move(lock));
        } else if (lock->error() == QLockFile::LockFailedError) {
            return folder;
        }
        // A folder where no lock can be created (read-only) is one where nothing can be saved
        // either: the start with windows ends before anything else (UnwritableLearnersFolder).
    }
    return std::nullopt;
}

std::optional<QString> UnwritableLearnersFolder() {
    for (const QString& folder : LearnersFolders())
        if (!Platform::FolderIsWritable(QFile::encodeName(folder).toStdString())) return folder;
    return std::nullopt;
}

namespace {

// Without a display, a box's text is a line on the standard error, and a question is answered
// No: nothing is started that the learner did not ask for on the command line.
class ConsoleDialogs final : public Platform::Dialogs {
  public:
    void Information(const std::string& text) override { Print(text); }
    bool Question(const std::string&) override { return false; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void GeneralError(const std::string& message) override { Print(message); }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }
    static void Print(const std::string& text) {
        QString line = Platform::MessageText(text);
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::fprintf(stderr, "tolvane: %s\n", line.toLocal8Bit().constData());
    }
};

}  // namespace

// The names are taken as the bytes given (not through Qt's argument list), so a name in no
// encoding still names its file.
int RestoreFromBackup(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::optional<std::string> file, backup;
    bool wrong = argc != 5;
    for (int i = 1; !wrong && i + 1 < argc; i += 2) {
        const bool isFile = std::strcmp(argv[i], "--restore") == 0;
        std::optional<std::string>& value = isFile ? file : backup;
        wrong = (!isFile && std::strcmp(argv[i], "--from") != 0) || value || !*argv[i + 1];
        value = argv[i + 1];
    }
    if (wrong || !file || !backup) {
        std::fprintf(stderr,
                     "usage: tolvane --restore FILE --from BACKUP\n"
                     "Puts BACKUP, a kept version of FILE from the folder \"backups\" beside it, "
                     "back as FILE;\nthe version it replaces is kept there first.\n");
        return 2;
    }
    ConsoleDialogs console;
    Platform::SetDialogs(&console);
    std::vector<std::unique_ptr<QLockFile>> locks;
    if (const std::optional<QString> taken = LockLearnersFolders(locks)) {
        std::fprintf(stderr,
                     "tolvane: Tolvane is running in the folder %s; nothing was restored.\n",
                     QDir::toNativeSeparators(*taken).toLocal8Bit().constData());
        Platform::SetDialogs(nullptr);
        return 1;
    }
    // Only a file Tolvane keeps has versions to put back, and it says which bytes are one.
    const std::optional<TFile> own = LearnerFiles::OwnFileAt(*file);
    if (!own || !own->Reads) {
        std::fprintf(stderr,
                     "tolvane: \"%s\" is not one of the files Tolvane keeps; nothing was "
                     "restored.\n",
                     file->c_str());
        Platform::SetDialogs(nullptr);
        return 1;
    }
    // A bare version name is looked for where the versions are.
    std::string from = *backup;
    if (from.find('/') == std::string::npos && !Platform::FileExists(from))
        from = Platform::BackupFolderOf(*file) + "/" + from;
    const bool wasThere = Platform::FileExists(*file);
    std::set<std::string> before;
    for (const Platform::TBackup& kept : Platform::BackupsOf(*file)) before.insert(kept.Path);
    std::string error;
    bool restored = false;
    try {
        restored = Platform::RestoreBackup(*file, from, &error);
    } catch (const std::exception& failure) {
        // Out of memory, say: the save routine has left the file as it was.
        error = failure.what();
    }
    Platform::SetDialogs(nullptr);
    if (!restored) {
        ConsoleDialogs::Print(error);
        return 1;
    }
    // A restore keeps the version it replaces or fails: a version with the same bytes was
    // already kept when no new one was created.
    std::string replaced = "there was no version of it to keep.";
    const std::vector<Platform::TBackup> after = Platform::BackupsOf(*file);
    if (wasThere && !after.empty())
        replaced = "the version it replaced is kept as \"" + after.front().Path + "\".";
    for (const Platform::TBackup& kept : after)
        if (!before.count(kept.Path))
            replaced = "the version it replaced is kept as \"" + kept.Path + "\".";
    std::printf("Restored \"%s\" from \"%s\"; %s\n", file->c_str(), from.c_str(), replaced.c_str());
    return 0;
}

int RunWithFoldersLocked(int argc, char** argv, const std::function<int()>& command) {
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<QLockFile>> locks;
    if (const std::optional<QString> taken = LockLearnersFolders(locks)) {
        std::fprintf(stderr, "tolvane: Tolvane is running in the folder %s; nothing was changed.\n",
                     QDir::toNativeSeparators(*taken).toLocal8Bit().constData());
        return 1;
    }
    return command();
}

int Run(int argc, char** argv) {
    // Under a limit on file sizes (ulimit -f) the write that crosses it fails, and the save
    // says so like any full disk, instead of the signal ending the program with unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    Platform::UseSmallThreadStacks();
    RegisterLearnersFiles();
    std::string fileToOpen;
    if (const std::optional<int> code = CommandLine::RunWithoutWindows(argc, argv, &fileToOpen))
        return *code;
    StartUnits();
    QApplication app(argc, argv);
    // The task bar's icon, and the desktop entry it belongs to (its icon and name on Wayland).
    QApplication::setWindowIcon(LauncherPictures::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tolvane.Tolvane"));
    Platform::QtDialogs dialogs;
    Platform::SetDialogs(&dialogs);
    // Held for the "Out of memory" box, which must be shown when nothing else can be had.
    Platform::ReserveEmergencyMemory();
    std::vector<std::unique_ptr<QLockFile>> locks;
    // The box below comes before the windows, and bears the program's title as every box does.
    QApplication::setApplicationName(QStringLiteral("Tolvane!"));
    // Installed where nothing can be written: the learner's Tolvane folder holds everything.
    if (const std::optional<std::string> reason = Platform::SettleInLearnersHome()) {
        Platform::ShowMessage("Tolvane cannot keep its files in the folder:\r" +
                              Platform::NameInMessage(QDir::toNativeSeparators(QFile::decodeName(
                                  QByteArray::fromStdString(Platform::LearnersHome())))) +
                              "\r" + CodePage::FromUnicode(QString::fromLocal8Bit(*reason)));
        Platform::SetDialogs(nullptr);
        return 1;
    }
    // Once, before anything else: every save would fail there, each with a box of its own.
    if (const std::optional<QString> folder = UnwritableLearnersFolder()) {
        Platform::ShowMessage("Tolvane cannot write in the folder:\r" +
                              Platform::NameInMessage(QDir::toNativeSeparators(*folder)) +
                              "\rNothing could be saved there, so Tolvane ends.");
        Platform::SetDialogs(nullptr);
        return 1;
    }
    if (const std::optional<QString> taken = LockLearnersFolders(locks)) {
        Platform::ShowMessage("Tolvane is already running in this folder:\r" +
                              Platform::NameInMessage(QDir::toNativeSeparators(*taken)));
        Platform::SetDialogs(nullptr);
        return 1;
    }
    // No other copy saves here now: a temporary file of a save is one a killed run left.
    for (const QString& folder : LearnersFolders())
        Platform::RemoveLeftoverSaves(QFile::encodeName(folder).toStdString());
    // The toolkit's own settings (the file dialogs' last folder and size) stay in the learner's
    // folder, as everything else does, instead of ~/.config.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::currentPath());
    OpenAfterStart(fileToOpen);
    CreateWindows();
    // The event loop shows the main window once it runs.
    welcomeWanted = firstStart;
    QTimer::singleShot(0, [] { ShowMainWindow(); });
    // A sync tool changes the folder while Tolvane runs: what it brought is taken in once it is
    // done (a burst of changes is one look), and once at the start.
    QFileSystemWatcher watcher;
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(500);
    const auto watch = [&watcher] {
        QStringList folders;
        for (const QString& folder : LearnersFolders()) folders << folder;
        const std::string vocabulary = VocEngine::VocSettings.VocFileName();
        if (!vocabulary.empty())
            folders << QFileInfo(QFile::decodeName(QByteArray::fromStdString(
                                     Platform::SavedFileOf(Platform::NativeName(vocabulary)))))
                           .absolutePath();
        folders.removeDuplicates();
        for (const QString& folder : folders)
            if (!watcher.directories().contains(folder)) watcher.addPath(folder);
    };
    Platform::Connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle,
                      [&settle] { settle.start(); });
    Platform::Connect(&settle, &QTimer::timeout, &settle, [watch] {
        TakeInOtherDevices();
        watch();
    });
    watch();
    settle.start();
    const int code = quitRequested ? 0 : app.exec();
    DestroyWindows();
    Platform::EndSpeech();
    Platform::SetDialogs(nullptr);
    return code;
}

}  // namespace Program
