#include "teacher/SideFiles.h"

#include <map>
#include <optional>
#include <set>

#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace SideFiles {

namespace {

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
    Platform::MarkUnreadable(path);
    Platform::ShowMessage("\"" + shown + "\" could not be read; Tolvane starts " + what +
                          " afresh and keeps the file before it writes a new one.");
}

void TellNotSaved(const std::string& shown, const std::string& reason) {
    if (!reportedUnsaved.insert(shown).second) return;
    Platform::ShowMessage("\"" + shown + "\" could not be saved. " + reason);
}

std::string_view NextLine(std::string_view bytes, std::size_t& at) {
    const std::size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void ForgetTold() {
    reportedBad.clear();
    reportedUnsaved.clear();
}

}  // namespace SideFiles
