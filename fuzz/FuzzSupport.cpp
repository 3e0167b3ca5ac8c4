/*
 * Keeps the state the fuzz targets share for a whole process: one recorder of boxes and one
 * scratch folder, each set up on first use. PutFile, FileBytes and TakeKeptAside get the folder
 * through ScratchFolder, so whichever runs first also changes the working directory. From then on
 * a bare name such as "words.voc" means a file in that folder.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Fuzz {

bool replaying = false;

bool ThroughFile(const std::uint8_t* data, std::size_t size) {
    if (replaying) return true;
    // FNV-1a with 32-bit wraparound; the remainder by 64 is its low six bits. Empty input keeps
    // the starting value, whose remainder is 5, so it skips the file route unless replaying.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash % 64 == 0;
}

RecordedDialogs& Boxes() {
    static RecordedDialogs dialogs;
    // The comma expression makes the installation a static initializer, so it runs on the first
    // call only.
    static const bool installed = (Platform::SetDialogs(&dialogs), true);
    (void)installed;
    dialogs.boxes.clear();
    return dialogs;
}

namespace {
std::string scratch;
void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}
}  // namespace

const std::string& ScratchFolder() {
    if (scratch.empty()) {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
        std::string templ = std::string(base) + "/tolvane-fuzz.XXXXXX";
        // mkdtemp replaces the X's inside templ itself, so chdir gets the finished name.
        if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) {
            std::perror("tolvane fuzz: scratch folder");
            std::abort();
        }
        // Set only after both calls succeeded, because a non-empty path marks the folder as ready.
        scratch = templ + "/";
        std::atexit(RemoveScratch);
    }
    return scratch;
}

void PutFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(ScratchFolder() + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string FileBytes(const std::string& name) {
    std::ifstream in(ScratchFolder() + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SaysKeptAside(const std::string& box, const std::string& name) {
    const std::string start =
        "\"" + name + "\" could not be read, so Tolvane kept it as \"" + name + ".unreadable-";
    // Only the start is compared, since the copy's name goes on after the dash.
    return box.compare(0, start.size(), start) == 0;
}

bool SaysKeptIncomplete(const std::string& box, const std::string& name) {
    const std::string start = "The last record of \"" + name +
                              "\" was incomplete and was not read, so Tolvane kept the file as \"" +
                              name + ".incomplete-";
    return box.compare(0, start.size(), start) == 0;
}

std::optional<std::string> TakeKeptAside(const std::string& name, const char* tag) {
    std::vector<std::filesystem::path> copies;
    const std::string prefix = name + "." + tag + "-";
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(entry.path());
    // With two or more matches nothing is removed.
    if (copies.size() != 1) return std::nullopt;
    std::ifstream in(copies.front(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(copies.front());
    return bytes;
}

void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace Fuzz
