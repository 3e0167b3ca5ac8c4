#pragma once
// The command line: --help and --version, and the commands that run without a window (each
// with its options and the function that carries it out). Read before any application object
// exists, so that none of them needs a display.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CommandLine {

// A command that runs without a window, named by its first option (`--restore`), which takes
// a value as any of its further options may. The function gets the parsed line and the raw
// arguments (names given as bytes in no encoding are exact only there); it returns the exit
// code and checks the shape of its own options.
struct THeadlessCommand {
    QCommandLineOption Name;
    std::vector<QCommandLineOption> Options;
    QString Synopsis;  // "--restore FILE --from BACKUP"
    QString Description;
    std::function<int(const QCommandLineParser&, int argc, char** argv)> Run;
};
const std::vector<THeadlessCommand>& HeadlessCommands();

// The program's version, "x.y.z".
QString Version();
// The text of --help: the usage, the options and the commands.
QString HelpText();

// Carries out a command line that needs no window: the exit code, or nothing when the
// windows are to open (no option, or only the toolkit's own such as -platform). A command line
// of one file (`tolvane FILE`, as a file manager opens a file) opens the windows too, with the
// file's absolute native name in `fileToOpen`; a name that is no regular file is a wrong
// command line.
std::optional<int> RunWithoutWindows(int argc, char** argv, std::string* fileToOpen = nullptr);

}  // namespace CommandLine
