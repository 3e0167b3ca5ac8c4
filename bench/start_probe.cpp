// A child process for what can only be measured from a fresh start:
//   start_probe start <t0-ns> <dir>  the program's start in <dir> (working and program
//       directory), then the vocabulary window shown, as F5 shows it. Prints the time from
//       <t0-ns> (taken by the parent just before it spawned this process) until the launcher
//       was first painted, the time the vocabulary window then took until it was painted, the
//       lines of both word lists and the peak resident memory. When setup.ini opens the
//       vocabulary window by itself, that showing is timed instead of F5's; either way the
//       time from <t0-ns> until the vocabulary window was painted is printed too.
//   start_probe read <t0-ns> <file>  the yardstick of a start: reads <file> and counts its
//       records with nothing else, and prints the time from <t0-ns>.
//   start_probe load <file>          LoadVocabulary of <file> in a fresh process. Prints its
//       time and the resident memory before, at the peak and after.
// Every box is answered at once; the boxes seen are printed, so a start that was not quiet shows.
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "PaintWatch.h"
#include "engine/VocEngine.h"
#include "launcher/Program.h"
#include "launcher/TolvaneU.h"
#include "platform/ProgramPath.h"
#include "vocabulary/Collation.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/WordListBox.h"

namespace {

using BenchSupport::NowNs;

void PrintBoxes(const BenchSupport::AnsweringUser& user) {
    std::printf("boxes %zu\n", user.Seen.size());
    for (const std::string& text : user.Seen) std::printf("box %s\n", text.c_str());
}

int Start(std::uint64_t t0, const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) return 2;
    // Where "dovaziva.dat" and "notebook.txt" are looked for: beside a program in <dir>.
    Platform::SetExecutablePathForTests(dir + "/tolvane");
    BenchSupport::AnsweringUser user;

    // As Program::Run does it, with the answering user in place of the boxes.
    Program::StartUnits();
    int argc = 1;
    char name[] = "tolvane";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Platform::SetDialogs(&user);
    Program::CreateWindows();
    TPaintWatch launcherPaint(Tolvane);
    // A setup.ini that opens the vocabulary window shows it as the launcher is activated.
    TPaintWatch vocabularyPaint(VocabularyForm);
    QTimer::singleShot(0, [] { Program::ShowMainWindow(); });
    if (!launcherPaint.Wait()) return 3;
    const std::uint64_t launcherShown = NowNs();

    // Everything the launcher's showing set off (its activation) runs first, as it would
    // before the learner's F5 arrives.
    QApplication::processEvents();
    std::printf("launcher_ms %.3f\n", static_cast<double>(launcherShown - t0) / 1e6);
    if (VocabularyForm->isVisible()) {
        if (!vocabularyPaint.Wait()) return 3;
    } else {
        const std::uint64_t vocabularyAsked = NowNs();
        TPaintWatch askedPaint(VocabularyForm);
        VocabularyForm->ShowWindow();
        if (!askedPaint.Wait()) return 3;
        std::printf("vocabulary_ms %.3f\n", static_cast<double>(NowNs() - vocabularyAsked) / 1e6);
    }
    // From the start until the learner sees the vocabulary window with its lists filled.
    std::printf("start_vocabulary_ms %.3f\n", static_cast<double>(NowNs() - t0) / 1e6);
    std::printf("words %d\n", VocEngine::WordCount);
    std::printf("list1 %d\nlist2 %d\n",
                VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"))->Count(),
                VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List2"))->Count());
    // Whatever the first drawing set off runs first: the memory is read half a second later.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("peak_kib %ld\n", BenchSupport::PeakRssKiB());
    PrintBoxes(user);
    std::fflush(stdout);

    Program::DestroyWindows();
    Platform::SetDialogs(nullptr);
    return 0;
}

// The yardstick of a start: a fresh process that reads the file and counts its records.
int PlainRead(std::uint64_t t0, const std::string& file) {
    const std::size_t records = BenchSupport::ReadAndScan(file);
    std::printf("read_ms %.3f\nrecords %zu\n", static_cast<double>(NowNs() - t0) / 1e6, records);
    return 0;
}

int Load(const std::string& file) {
    BenchSupport::AnsweringUser user;
    Platform::SetDialogs(&user);
    VocEngine::ClearVocabulary();
    VocEngine::VocSettings.SetVocFileName(file);
    const long before = BenchSupport::CurrentRssKiB();
    const long peakBefore = BenchSupport::PeakRssKiB();
    const std::uint64_t t0 = NowNs();
    VocEngine::LoadVocabulary();
    const std::uint64_t t1 = NowNs();
    std::printf("load_ms %.3f\n", static_cast<double>(t1 - t0) / 1e6);
    std::printf("words %d\n", VocEngine::WordCount);
    std::printf("rss_before_kib %ld\npeak_before_kib %ld\n", before, peakBefore);
    std::printf("peak_kib %ld\nrss_after_kib %ld\n", BenchSupport::PeakRssKiB(),
                BenchSupport::CurrentRssKiB());
    PrintBoxes(user);
    Platform::SetDialogs(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchSupport::QuietQtNoise();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "start" && argc == 4) return Start(std::strtoull(argv[2], nullptr, 10), argv[3]);
    if (mode == "load" && argc == 3) return Load(argv[2]);
    if (mode == "read" && argc == 4) return PlainRead(std::strtoull(argv[2], nullptr, 10), argv[3]);
    std::fprintf(stderr,
                 "usage: start_probe start <t0-ns> <dir> | read <t0-ns> <file> | load <file>\n");
    return 2;
}
