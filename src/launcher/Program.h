#pragma once
// The program's start and end: the units' start-up steps, the twelve windows created in
// their order, the event loop, and their destruction in reverse order.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace Program {

// Tells the registry of the learner's files (LearnerFiles.h) how each owner names its files.
void RegisterLearnersFiles();
// The start-up steps of the units, before any window exists.
void StartUnits();
// Sets the application's title and creates the twelve windows in the program's order.
void CreateWindows();
// Shows the main window, as the event loop does when it starts.
void ShowMainWindow();
// At a first start, once, after the launcher's first activation has opened the tool chosen
// for the start: the Welcome window (only in a real run).
void OfferWelcome();
// Destroys the windows in the reverse order of their creation.
void DestroyWindows();
// Closes the tools that hold the learner's work, as the end of the program does; false when
// the notebook could not keep its text and the learner chose to go on with it open.
bool CloseTools();
extern const char* const NotesNotKeptQuestion;
// Ends the event loop: the launcher was closed.
void Quit();
bool QuitRequested();

// The learner's folders: the working directory, and the program's folder when it is another.
std::vector<QString> LearnersFolders();
// The first learner's folder where this user can write nothing, if any.
std::optional<QString> UnwritableLearnersFolder();
// Locks every learner's folder for this run; the folder that another running copy holds, if
// any. A lock file that names no program and that no process holds is taken over.
std::optional<QString> LockLearnersFolders(std::vector<std::unique_ptr<QLockFile>>& locks);

// `tolvane --restore FILE --from BACKUP`, in the learner's folder, with no display: puts a kept
// version back as a save of the program would. The exit code: 0 restored, 1 failed, 2 usage.
int RestoreFromBackup(int argc, char** argv);

// A command that changes the learner's files without a window (an import): run in a console
// application with the learner's folders locked, so that no running Tolvane writes them
// meanwhile. Exit 1, with a line on the standard error naming the folder, when one is taken.
int RunWithFoldersLocked(int argc, char** argv, const std::function<int()>& command);

// The whole run, as main() starts it: the command line first, then the windows.
int Run(int argc, char** argv);

}  // namespace Program
