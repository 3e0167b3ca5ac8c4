#pragma once
// Where the program is, and so where the files kept beside it live. Two modes, chosen at start:
// portable (the program's own folder is writable, as `make run` installs it), where the
// working directory and the program's folder hold the learner's files; and installed (the
// program's folder is not writable, as in /usr/bin), where the learner's Tolvane folder serves
// as both.
#include <optional>
#include <string>

namespace Platform {

// The full path of the program as the files kept beside it see it (a native file name, see
// Files.h): the running executable's path, or a name in the learner's Tolvane folder once the
// program has settled there (installed mode).
std::string ExecutablePath();
void SetExecutablePathForTests(std::optional<std::string> path);

// The real path of the running executable, whatever the mode.
std::string RunningExecutablePath();

// The directory of the program's executable, ending in a separator: where the task file and
// the notebook live.
extern std::string ProgramDir;
// The executable's path with characters removed from its end until the last is '/' or '\'.
void SetProgramDir();

// True when the folder can take new files of this user; false for one that is missing.
bool FolderIsWritable(const std::string& folder);
// Installed mode: the running executable's folder is not writable.
bool RunsInstalled();

// The learner's Tolvane folder of the installed mode: $TOLVANE_HOME, else "Tolvane" in the
// home folder.
std::string LearnersHome();

// Installed mode only (portable changes nothing): creates the learner's Tolvane folder when
// missing, makes it the working directory and the folder of the files kept beside the program.
// The system's reason when that cannot be done.
std::optional<std::string> SettleInLearnersHome();

}  // namespace Platform
