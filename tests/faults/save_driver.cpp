// One real save of one of the program's files, through the program's own code, for the fault
// tests. Runs in the folder it is started in, which is both the working directory and the
// program's directory. Prints every box the program shows ("information: <text>" or
// "error: <text>"), then "done" once the save has returned.
//
//   save_driver <kind> <a|b>   one save of state a or b
//   save_driver <kind> loop    saves b, a, b, a ... until killed; prints "looping" first
//   save_driver kinds          lists the kinds and the message each shows on failure
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/VocEngine.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Backups.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tasks/TaskStore.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"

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
    // The save-file dialog is no message: it answers with the kind's file, silently.
    bool SaveFileName(const Platform::SaveFileRequest&, std::string& fileName) override {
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
    bool window = false;  // the save is a window's, which needs the widgets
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

// A learner's vocabulary of a few hundred words, linked in pairs, with pronunciations, notes
// and scores; state b has more words and other scores, so its file is larger.
void MakeWords(char state, int words) {
    using namespace VocEngine;
    ClearVocabulary();
    const std::string letters = Filler(state, static_cast<std::size_t>(words) * 8);
    for (int i = 0; i < words; ++i) {
        TVocWord w;
        w.Word = letters.substr(static_cast<std::size_t>(i) * 8, 3 + i % 6);
        if (i % 3 == 0) w.Pron = "[" + w.Word + "]";
        w.Id = i + 1;
        w.Lang = i % 2 ? 'G' : 'E';
        w.Score = static_cast<std::uint8_t>(i % 7 == 0 ? HiddenScore : (i + state) % 9);
        w.Equls = {i % 2 ? i : i + 2};
        if (i % 4 == 0) SetNote(w, 0, "note " + std::to_string(i));
        Vocabulary.push_back(std::move(w));
    }
    WordCount = words;
    NextId = words;
    TableReplaced();
    VocSettings.SetVocFileName("words.voc");
}

void MakeVocabulary(char state) { MakeWords(state, state == 'a' ? 1500 : 1650); }
// Large enough to be written in two pieces of a mebibyte.
void MakeBigVocabulary(char state) { MakeWords(state, state == 'a' ? 45000 : 50000); }

void MakeVocIni(char state) {
    using VocEngine::VocSettings;
    VocSettings = {};
    VocSettings.SetVocFileName(state == 'a' ? "words.voc"
                                            : "/home/learner/Tolvane/all my words.voc");
    VocSettings.SetLang1Name(state == 'a' ? "English" : "Czech");
    VocSettings.SetLang2Name(state == 'a' ? "German" : "Esperanto");
    VocSettings.SetStartPage(state == 'a' ? 0 : 1);
}

void MakeLangSet(char state) {
    using VocEngine::LangSet;
    LangSet = {};
    LangSet.SetMagic();
    const char* const names[] = {"English", "German", "Czech", "French", "Polish", "Esperanto"};
    const int count = state == 'a' ? 3 : 6;
    for (int slot = 1; slot <= count; ++slot) {
        LangSet.SetId(slot, static_cast<std::uint8_t>(names[slot - 1][0]));
        LangSet.SetName(slot, names[slot - 1]);
    }
}

void MakeTasks(char state) {
    Dovaziva::Tasks.clear();
    const int count = state == 'a' ? 4 : 6;
    for (int i = 0; i < count; ++i) {
        Dovaziva::TTask& task = Dovaziva::AppendTask();
        task.SetTaskText("task " + std::to_string(i) + (state == 'a' ? " to do" : " done soon"));
        task.SetTaskDate(45000 + i * 7);
        task.SetPreWarning(static_cast<std::uint8_t>(i + 1));
    }
}

// The notebook's text, some hundred lines; the window saves it the way its buttons do.
void MakeNotes(char state) {
    if (!NotebookForm) NotebookForm = new TNotebookForm;
    const std::string words = Filler(state, state == 'a' ? 18000 : 21000);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < words.size(); at += 60) lines.push_back(words.substr(at, 60));
    NotebookForm->findChild<Platform::TMemo*>(QStringLiteral("NoteMemo"))->SetLines(lines);
}

void MakeLearningOptions(char state) {
    LearningOptions::Options = {};
    LearningOptions::Options.DueWordsFirst = state == 'b';
    LearningOptions::Options.IgnoreAccents = state == 'a';
    LearningOptions::Options.IgnoreCase = state == 'b';
}

// The schedule of a vocabulary whose words were answered many times: more than a mebibyte, so
// that it is written in two pieces.
Schedule::TEntries scheduleEntries;
void MakeSchedule(char state) {
    VocEngine::VocSettings = {};
    VocEngine::VocSettings.SetVocFileName("words.voc");
    const int count = state == 'a' ? 90000 : 100000;
    scheduleEntries.clear();
    for (int i = 0; i < count; ++i)
        scheduleEntries.push_back({i * 3 + (state == 'a' ? 1 : 2), 46000 + i % 400,
                                   0.5f + static_cast<float>(i % 900), 1.0f + (i % 9),
                                   2166136261u * i});
}

// A history of some thousand answers over a year; state b has more, so its file is larger.
void MakeHistory(char state) {
    VocEngine::VocSettings.SetVocFileName("words.voc");
    AnswerHistory::TAnswers answers;
    const int count = state == 'a' ? 2000 : 2200;
    for (int i = 0; i < count; ++i) {
        const bool exact = (i + state) % 3 != 0;
        answers.push_back({46000 + i / 6, 1 + (i * 37 + state) % 1500,
                           static_cast<std::uint8_t>(exact ? 100 : (i * 7) % 100), exact});
    }
    AnswerHistory::ReplaceAnswers(std::move(answers));
}

// A restore puts back the version the fault runner keeps as this backup (state b's bytes);
// state a, and state b where no version is kept (the runner's reference runs), are saved.
constexpr char KeptVersion[] = "backups/words.voc.20000101-000000";
char restoreState = 'a';

void SaveOrRestore() {
    std::string error;
    if (restoreState == 'b' && Platform::FileExists(KeptVersion)) {
        // Refused or failed: the reason after a fixed start, which the judge knows.
        if (!Platform::RestoreBackup("words.voc", KeptVersion, &error))
            printed.GeneralError("Cannot restore: " + error);
    } else if (!Platform::ReplaceFile("words.voc", Filler(restoreState, 30000), &error)) {
        printed.GeneralError(error);
    }
}

std::map<std::string, Kind> Kinds() {
    std::map<std::string, Kind> kinds;
    kinds["setup"] = {"setup.ini", "can't write on hdd!",
                      [](char state) { TTolvaneSetup::LaunchChoice = state == 'a' ? 1 : 2; },
                      [] { TTolvaneSetup::SaveLaunchSettings(); }};
    kinds["vocabulary"] = {"words.voc", "Voc. file can't be created", MakeVocabulary,
                           [] { VocEngine::SaveVocabulary(); }};
    kinds["bigvocabulary"] = {"words.voc", "Voc. file can't be created", MakeBigVocabulary,
                              [] { VocEngine::SaveVocabulary(); }};
    kinds["vocini"] = {"voc.ini", "Can't write on hdd...", MakeVocIni,
                       [] { VocEngine::SaveVocIni(); }};
    kinds["langset"] = {"langset.cfg", "neda se ulozit soubor jazykove sady", MakeLangSet,
                        [] { VocEngine::SaveLangSet(); }};
    kinds["tasks"] = {"dovaziva.dat", "Can't write on hdd! \"dovaziva.dat\"", MakeTasks,
                      [] { Dovaziva::SaveTasks(); }};
    // The notebook reports a failed save in the general error box, with the system's message.
    kinds["notebook"] = {
        "notebook.txt", "Cannot ", MakeNotes,
        [] { NotebookForm->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); }, true};
    kinds["saveas"] = {
        "notes-saved-as.txt", "Cannot ", MakeNotes,
        [] { NotebookForm->findChild<QPushButton*>(QStringLiteral("SaveAsBtn"))->click(); }, true};
    kinds["learning"] = {"learning.ini", "\"learning.ini\" could not be saved. ",
                         MakeLearningOptions, [] { LearningOptions::SaveLearningOptions(); }};
    kinds["schedule"] = {"words.voc.schedule", "\"words.voc.schedule\" could not be saved. ",
                         MakeSchedule, [] { Schedule::ReplaceEntries(scheduleEntries); }};
    kinds["history"] = {"words.voc.history", "The answer history could not be saved", MakeHistory,
                        [] { AnswerHistory::SaveHistory(); }};
    kinds["restore"] = {"words.voc", "Cannot ", [](char state) { restoreState = state; },
                        SaveOrRestore};
    return kinds;
}

int Usage() {
    std::fprintf(stderr, "usage: save_driver <kind> <a|b|loop> | save_driver kinds\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
    std::unique_ptr<QCoreApplication> app;
    if (kind.window) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    Platform::SetDialogs(&printed);

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 2;
    printed.saveAsTarget = std::string(cwd) + "/" + kind.file;
    Dovaziva::ProgramDir = std::string(cwd) + "/";

    if (mode == "loop") {
        // Everything a save needs exists before "looping", so a kill soon after finds saves.
        kind.prepare('a');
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
