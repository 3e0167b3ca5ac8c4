#pragma once
// What the fuzz targets share: boxes recorded instead of shown, a scratch working folder in
// memory for the readers that take a file by name, and property checks that stop the run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace Fuzz {

// Records every box; questions are answered No and input boxes cancelled.
class RecordedDialogs final : public Platform::Dialogs {
  public:
    void Information(const std::string& text) override { boxes.push_back(text); }
    bool Question(const std::string& text) override {
        boxes.push_back(text);
        return false;
    }
    bool InputQuery(const std::string& caption, const std::string&, std::string&) override {
        boxes.push_back(caption);
        return false;
    }
    void GeneralError(const std::string& message) override { boxes.push_back(message); }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }

    std::vector<std::string> boxes;
};

// Installs the recorded dialogs (once) and empties their record.
RecordedDialogs& Boxes();

// Makes a fresh folder in /dev/shm (or the temporary folder) the working directory, once per
// process; returns its path ending in "/". It is removed when the process ends.
const std::string& ScratchFolder();

// Set by the replay main: every input of a corpus takes every route.
extern bool replaying;

// Whether this input also goes through the reader that takes the file by name. That route
// costs a hundred times the parse, so while fuzzing it is taken for one input in 64 (chosen by
// the input's bytes, so a finding repeats), and always in a replay.
bool ThroughFile(const std::uint8_t* data, std::size_t size);

// The input as the bytes of a file in the scratch folder.
void PutFile(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string FileBytes(const std::string& name);

// Whether the box says that the file `name` was kept aside before a save; and the bytes of
// that copy, which is removed so that copies do not pile up over a run (nothing when there is
// not exactly one).
bool SaysKeptAside(const std::string& box, const std::string& name);
std::optional<std::string> TakeKeptAside(const std::string& name, const char* tag = "unreadable");
// The box of a file kept aside for its incomplete last record.
bool SaysKeptIncomplete(const std::string& box, const std::string& name);

// A property that does not hold: prints what and stops, so the fuzzer keeps the input.
[[noreturn]] void Broken(const char* what, const char* file, int line);

}  // namespace Fuzz

#define FUZZ_REQUIRE(condition) \
    ((condition) ? void(0) : ::Fuzz::Broken(#condition, __FILE__, __LINE__))
