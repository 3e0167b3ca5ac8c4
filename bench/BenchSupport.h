#pragma once
// What the benchmark and its start probe share: where the generated files live, the files of
// a learner who has used the program before, a user who answers every box at once, and the
// plain file transfers every figure is compared with.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "teacher/Schedule.h"

namespace BenchSupport {

// The entries as the schedule holds them: sorted by id, one of each id kept.
void SortOnePerId(Schedule::TEntries& entries);

// The directory of the running executable, ending in "/".
std::string ExecutableDir();
void MakeDir(const std::string& path);
void RemoveTree(const std::string& path);
std::uint64_t FileSize(const std::string& path);
std::uint64_t NowNs();  // CLOCK_MONOTONIC, shared by parent and child processes

// The generated vocabulary of `words` words: made once, kept beside the executable.
std::string VocabularyFile(std::int32_t words);

// The generated two-language vocabulary of `words` words (GenerateTwoLanguageVocabulary).
std::string TwoLanguageFile(std::int32_t words);

// voc.ini naming `vocFile` (English to German, the "My Vocabulary" page first), langset.cfg with
// the generated languages and the universal one, setup.ini opening no tool, and an empty
// dovaziva.dat, all in `dir`: the start shows no box. With `openVocabulary` setup.ini opens
// the vocabulary window by itself at start.
void WriteQuietStartFiles(const std::string& dir, const std::string& vocFile,
                          bool openVocabulary = false);

// Answers every box at once, as a learner pressing Enter would, and remembers what it saw.
class AnsweringUser final : public Platform::Dialogs {
  public:
    void Information(const std::string& text) override { Seen.push_back(text); }
    bool Question(const std::string& text) override {
        Seen.push_back(text);
        return false;
    }
    bool InputQuery(const std::string&, const std::string& prompt, std::string&) override {
        Seen.push_back(prompt);
        return false;
    }
    void GeneralError(const std::string& message) override { Seen.push_back(message); }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }

    std::vector<std::string> Seen;
};

// The yardsticks. ReadAndScan reads the whole file with one read() into fresh memory (or into
// `reused`, memory touched before) and counts its record bytes (01); WriteAndSync writes the
// bytes to `path` with one write(), fdatasync()s and closes it.
std::size_t ReadAndScan(const std::string& path, std::string* reused = nullptr);
void WriteAndSync(const std::string& path, const std::string& bytes);

// Drops Qt's two harmless complaints of an offscreen run (no raise(), no XDG_RUNTIME_DIR), so
// that the progress stays readable; every other message passes.
void QuietQtNoise();

// Peak (VmHWM) and current (VmRSS) resident memory of this process, in KiB.
long PeakRssKiB();
long CurrentRssKiB();

}  // namespace BenchSupport
