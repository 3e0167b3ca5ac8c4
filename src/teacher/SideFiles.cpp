/*
 * Reports side files that could not be read or written, remembering for the length of the run what
 * was already said so that repeated failures stay quiet.
 */
#include "teacher/SideFiles.h"

#include <map>
#include <optional>
#include <set>

#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace SideFiles {

namespace {

// Holds the stamp each file had when reported, so that a bad file which has changed since is
// reported again.
std::map<std::string, std::optional<Platform::FileStamp>> reportedBad;
std::set<std::string> reportedUnsaved;

}  // namespace

void SetAside(const std::string& path, const std::string& shown, const std::string& what) {
    const auto told = reportedBad.find(path);
    if (told != reportedBad.end() && told->second == Platform::StampOf(path)) return;
    const std::string suffix = Platform::FreeAsideSuffix(path, "unreadable");
    const bool kept = Platform::KeepAside(path, suffix);
    // Taken after the copy, whose link changes the file's stamp.
    reportedBad[path] = Platform::StampOf(path);
    if (kept) {
        Platform::ShowMessage("\"" + shown + "\" could not be read, so Tolvane kept it as \"" +
                              shown + suffix + "\" and starts " + what + " afresh.");
        return;
    }
    // With no copy made, the file is marked instead, and the message promises that it is kept
    // before a new one is written.
    Platform::MarkUnreadable(path);
    Platform::ShowMessage("\"" + shown + "\" could not be read; Tolvane starts " + what +
                          " afresh and keeps the file before it writes a new one.");
}

void TellNotSaved(const std::string& shown, const std::string& reason) {
    // The insertion fails for a name already in the set, which makes it both the test and the
    // record.
    if (!reportedUnsaved.insert(shown).second) return;
    Platform::ShowMessage("\"" + shown + "\" could not be saved. " + reason);
}

void ForgetTold() {
    reportedBad.clear();
    reportedUnsaved.clear();
}

}  // namespace SideFiles
