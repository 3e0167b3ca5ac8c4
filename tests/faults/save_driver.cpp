// One real save of one of the program's files, through the program's own code, for the fault
// tests. Runs in the folder it is started in, which is both the working directory and the
// program's directory. Prints every box the program shows ("information: <text>" or
// "error: <text>"), then "done" once the save has returned.
//
//   save_driver <kind> <a|b>   one save of state a or b
//   save_driver <kind> loop    saves b, a, b, a ... until killed; prints "looping" first
//   save_driver kinds          lists the kinds and the message each shows on failure
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "launcher/tolvane_setup.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace {

// Boxes go to stdout, one line each, unbuffered so a killed driver has printed what it showed.
class PrintedDialogs final : public Platform::Dialogs {
public:
    void Information(const std::string& text) override { Print("information", text); }
    bool Question(const std::string& text) override {
        Print("question", text);
        return true;
    }
    bool InputQuery(const std::string& caption, const std::string&, std::string&) override {
        Print("input", caption);
        return false;
    }
    void GeneralError(const std::string& message) override { Print("error", message); }
    bool SaveFileName(const Platform::SaveFileRequest& request, std::string& fileName) override {
        Print("savefile", request.title);
        fileName = saveAsTarget;
        return true;
    }
    std::string saveAsTarget;

private:
    static void Print(const char* kind, const std::string& text) {
        std::printf("%s: %s\n", kind, text.c_str());
        std::fflush(stdout);
    }
};

PrintedDialogs printed;

// A file kind: sets the program's state a or b, and saves it the program's way.
struct Kind {
    const char* file;            // the file written, relative to the folder
    const char* failureMessage;  // the box the program shows when the save fails
    std::function<void(char)> prepare;
    std::function<void()> save;
};

// A deterministic text of `size` bytes that differs between the two states.
std::string Filler(char state, std::size_t size) {
    std::string text;
    text.reserve(size);
    unsigned x = state == 'a' ? 12345u : 54321u;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text.push_back(static_cast<char>('a' + (x >> 16) % 26));
    }
    return text;
}

std::string rawBytes;

std::map<std::string, Kind> Kinds() {
    std::map<std::string, Kind> kinds;
    // The one save routine on its own, with a file large enough for a sweep in steps.
    kinds["raw"] = {"raw.bin", "Cannot ",
                    [](char state) { rawBytes = Filler(state, state == 'a' ? 40000 : 48000); },
                    [] {
                        std::string error;
                        if (!Platform::ReplaceFile("raw.bin", rawBytes, &error))
                            Platform::ShowMessage(error);
                    }};
    kinds["setup"] = {"setup.ini", "can't write on hdd!",
                      [](char state) { TTolvaneSetup::LaunchChoice = state == 'a' ? 1 : 2; },
                      [] { TTolvaneSetup::SaveLaunchSettings(); }};
    return kinds;
}

int Usage() {
    std::fprintf(stderr, "usage: save_driver <kind> <a|b|loop> | save_driver kinds\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Platform::SetDialogs(&printed);
    const std::map<std::string, Kind> kinds = Kinds();
    if (argc == 2 && std::strcmp(argv[1], "kinds") == 0) {
        for (const auto& [name, kind] : kinds)
            std::printf("%s\t%s\t%s\n", name.c_str(), kind.file, kind.failureMessage);
        return 0;
    }
    if (argc != 3) return Usage();
    const auto found = kinds.find(argv[1]);
    if (found == kinds.end()) return Usage();
    const Kind& kind = found->second;
    const std::string mode = argv[2];

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 2;
    printed.saveAsTarget = std::string(cwd) + "/" + kind.file;

    if (mode == "loop") {
        std::printf("looping\n");
        std::fflush(stdout);
        for (char state = 'b';; state = state == 'a' ? 'b' : 'a') {
            kind.prepare(state);
            kind.save();
        }
    }
    if (mode != "a" && mode != "b") return Usage();
    kind.prepare(mode[0]);
    kind.save();
    std::printf("done\n");
    return 0;
}
