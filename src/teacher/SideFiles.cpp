/*
 * Deals with side files that turned out unusable or could not be written, and splits small
 * settings texts into name and value pairs. Unusable files go through SetAside and failed saves
 * through TellNotSaved; each keeps its own record of what the learner was told, so a repeated
 * failure stays quiet until ForgetTold clears both.
 */
#include "teacher/SideFiles.h"

#include <map>
#include <optional>
#include <set>

#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace SideFiles {

namespace {

// The file's stamp when it was last reported, by path; a file changed since then compares unequal
// and is reported again.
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
    // No copy was made on this path, so the mark is what makes the next save keep the file first.
    Platform::MarkUnreadable(path);
    Platform::ShowMessage("\"" + shown + "\" could not be read; Tolvane starts " + what +
                          " afresh and keeps the file before it writes a new one.");
}

void TellNotSaved(const std::string& shown, const std::string& reason) {
    if (!reportedUnsaved.insert(shown).second) return;
    Platform::ShowMessage("\"" + shown + "\" could not be saved. " + reason);
}

namespace {

// Moves `at` past the newline, or to the end of the text when the last line has none, which is
// what ends the loop in ReadSettings.
std::string_view NextLine(std::string_view bytes, std::size_t& at) {
    const std::size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool ReadSettings(std::string_view bytes, std::string_view section,
                  const std::function<bool(std::string_view name, std::string_view value)>& take) {
    bool headed = false;
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < bytes.size()) {
        const std::string_view line = NextLine(bytes, at);
        if (line.empty()) continue;
        if (!headed) {
            if (line != section) return false;
            headed = true;
            continue;
        }
        // The split is at the first equals sign, so a value may hold others: "a=b=c" gives "a" and
        // "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            !take(line.substr(0, equals), line.substr(equals + 1)))
            return false;
    }
    return true;
}

bool SaveOrTell(const std::string& path, std::string_view bytes) {
    std::string error;
    if (Platform::ReplaceFile(path, bytes, &error)) return true;
    TellNotSaved(path, error);
    return false;
}

void ForgetTold() {
    reportedBad.clear();
    reportedUnsaved.clear();
}

}  // namespace SideFiles
