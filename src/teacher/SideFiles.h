#pragma once
// What the files beside voc.ini, the vocabulary and the task file share: the learning options
// and the schedule are the program's own additions, read with the same care as those. A bad one
// never stops the program: it is kept aside as the learner had it, said once, and a fresh one is
// used.
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace SideFiles {

// A side file larger than this is no file the program wrote: it is not read.
constexpr long long LargestFile = 1LL << 30;

// Keeps the unusable file `path` (a native name; `shown` is its name in the code page) aside
// under "<path>.unreadable-<date>-<time>" and tells the learner that `what` starts afresh. A
// file already reported in this run, unchanged since, is not reported again. Where it cannot
// be kept aside, its next save keeps it first.
void SetAside(const std::string& path, const std::string& shown, const std::string& what);

// Tells the learner that the file `shown` could not be written, with the system's reason; once
// per file in a run, so that a full disk does not bring a box after every answer.
void TellNotSaved(const std::string& shown, const std::string& reason);

// A small settings file `path` (a name in the working folder, shown as it is): read whole when
// it holds at most `largest` bytes, and given to `parse`, which returns nothing for a text it
// cannot take. A file that is there but unread or untaken (or whose reading ran out of memory)
// is set aside as SetAside says, and nothing is returned.
template <class Parse>
auto ReadOrSetAside(const std::string& path, std::int64_t largest, Parse parse,
                    const std::string& what) -> decltype(parse(std::string_view())) {
    decltype(parse(std::string_view())) read;
    try {
        if (const std::optional<std::string> bytes = Platform::ReadSmallFile(path, largest))
            read = parse(*bytes);
    } catch (const std::bad_alloc&) {
        read.reset();
    }
    if (!read) SetAside(path, path, what);
    return read;
}

// Saves `bytes` as the settings file `path` through the save routine; false, told once per run
// as TellNotSaved tells it, when it could not.
bool SaveOrTell(const std::string& path, std::string_view bytes);

// Hands the "name=value" lines of a side file's text under its first line, `section`, to
// `take` in order; blank lines, "\r\n" endings and an editor's byte-order mark are passed over.
// False when the text is of another form (another first line, a line without "=") or `take`
// refuses a line; an empty text holds no line and is read.
bool ReadSettings(std::string_view bytes, std::string_view section,
                  const std::function<bool(std::string_view name, std::string_view value)>& take);

// Forgets what was told, for tests that run the program again in one process.
void ForgetTold();

}  // namespace SideFiles
