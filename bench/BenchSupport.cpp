/*
 * Supplies the benchmarks with generated input files, plain file transfers to compare against, a
 * clock and memory readings. Generated vocabularies pass through the engine's global vocabulary
 * and settings and come back as a path; a later call for the same kind and size finds the file on
 * disk and leaves the engine alone. Failed opens, reads and writes are thrown as exceptions, so a
 * benchmark does not go on with a partial file.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "VocGenerator.h"
#include "engine/VocEngine.h"
#include "platform/Files.h"

namespace BenchSupport {

void SortOnePerId(Schedule::TEntries& entries) {
    const auto byId = [](const Schedule::TEntry& a, const Schedule::TEntry& b) {
        return a.Id < b.Id;
    };
    std::sort(entries.begin(), entries.end(), byId);
    // std::unique drops only neighbouring duplicates, hence the sort first: ids 3, 1, 3 become 1,
    // 3, 3 and then 1, 3. std::sort is not stable, so which of several entries with one id
    // survives is unspecified.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Schedule::TEntry& a, const Schedule::TEntry& b) {
                                  return a.Id == b.Id;
                              }),
                  entries.end());
}
namespace {

// Bump when the generator changes, so that older files are not taken for new ones.
constexpr int GeneratorVersion = 1;

void WriteFile(const std::string& path, const std::string& bytes) {
    if (!Platform::ReplaceFile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

// Takes its reason from errno, so call it straight after the failed system call, before another
// call can overwrite it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::string ExecutableDir() {
    std::error_code error;
    // The link names the running binary whatever the working directory is; only when it cannot be
    // read does the result depend on that directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return exe.parent_path().string() + "/";
}

void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }
void RemoveTree(const std::string& path) { std::filesystem::remove_all(path); }
std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

std::uint64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005. The
    // clock's starting point is arbitrary, so only differences between readings mean anything.
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

namespace {

// The name carries everything that tells files apart: "words" with 1000 words gives
// data/words-g1-1000.voc. `generate` must leave its words in the engine's global vocabulary, since
// the save takes them from there.
std::string GeneratedFile(const char* kind, std::int32_t words,
                          void (*generate)(std::int32_t words)) {
    const std::string dir = ExecutableDir() + "data/";
    const std::string path =
        dir + kind + "-g" + std::to_string(GeneratorVersion) + "-" + std::to_string(words) + ".voc";
    // Existence alone decides; the content of a file already there is not examined.
    if (std::filesystem::exists(path)) return path;
    MakeDir(dir);
    generate(words);
    // The program's own writer, through its own save.
    VocEngine::VocSettings.SetVocFileName(path);
    VocEngine::SaveVocabulary();
    // Otherwise the generated words would stay in the global vocabulary for whatever runs next.
    VocEngine::ClearVocabulary();
    if (!std::filesystem::exists(path)) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace

std::string VocabularyFile(std::int32_t words) {
    return GeneratedFile("words", words, BenchData::GenerateVocabulary);
}

std::string TwoLanguageFile(std::int32_t words) {
    return GeneratedFile("pairs", words, BenchData::GenerateTwoLanguageVocabulary);
}

void WriteQuietStartFiles(const std::string& dir, const std::string& vocFile, bool openVocabulary) {
    VocEngine::TVocSettings settings;
    settings.SetVocFileName(vocFile);
    settings.SetLang1Name(BenchData::Languages[0].Name);
    settings.SetLang2Name(BenchData::Languages[1].Name);
    settings.SetStartPage(1);
    WriteFile(dir + "voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
    VocEngine::TLangSet langs;
    langs.SetMagic();
    int slot = 1;
    for (const BenchData::TLanguage& lang : BenchData::Languages) {
        langs.SetId(slot, lang.Id);
        langs.SetName(slot, lang.Name);
        ++slot;
    }
    // After the loop `slot` is one past the last language, slots counting from 1: two languages
    // fill 1 and 2, and the universal one takes 3.
    langs.SetId(slot, VocEngine::UniversalLang);
    langs.SetName(slot, "Universal");
    WriteFile(dir + "langset.cfg", std::string(langs.Bytes.begin(), langs.Bytes.end()));
    // The count-and-character constructor keeps the zero byte as content; a "\x00" literal would
    // give an empty string and so an empty file.
    WriteFile(dir + "setup.ini", std::string(1, openVocabulary ? '\x00' : '\x03'));
    WriteFile(dir + "dovaziva.dat", "");
}

std::size_t ReadAndScan(const std::string& path, std::string* reused) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail("stat " + path);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> fresh;
    char* buffer = nullptr;
    if (reused) {
        // The buffer only grows, so it may hold older bytes past `size`; the scan below therefore
        // stops at `size`, not at the buffer's end.
        if (reused->size() < size) reused->resize(size);
        buffer = reused->data();
    } else {
        // Plain new[] leaves the bytes uninitialised, so no time goes into zeroing memory that
        // read() fills anyway.
        fresh.reset(new char[size]);
        buffer = fresh.get();
    }
    std::size_t got = 0;
    // read() may deliver less than asked, so it repeats from where it stopped. An empty file skips
    // the loop and counts 0 records.
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0) Fail("read " + path);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::size_t records = 0;
    const char* p = buffer;
    const char* end = p + size;
    // Each search resumes one past the last hit: bytes 01 05 01 count 2. After a hit on the final
    // byte the remaining length is 0, and memchr returns null.
    while (
        (p = static_cast<const char*>(std::memchr(p, 0x01, static_cast<std::size_t>(end - p))))) {
        ++records;
        ++p;
    }
    return records;
}

void WriteAndSync(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("create " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) Fail("write " + path);
        done += static_cast<std::size_t>(n);
    }
    // Waits until the data has reached the storage device, so the time measured covers more than a
    // copy into the page cache.
    if (::fdatasync(fd) != 0) Fail("sync " + path);
    ::close(fd);
}

namespace {

// The colon and the match at position 0 make the whole field name count. From "VmRSS:    5120 kB"
// std::stol skips the blanks, stops at the unit and gives 5120; an absent field gives 0.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

}  // namespace

void QuietQtNoise() {
    // Installing null is just a way to get the current handler back. Being static, this is fetched
    // on the first call only, so a second call cannot take the filter below for its own
    // predecessor and recurse without end.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains(QLatin1String("does not support raise()")) ||
                text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
                return;
            if (previous) previous(type, context, text);
        });
}

// VmHWM, not getrusage's ru_maxrss: a process spawned with vfork (as posix_spawn does) starts
// with its parent's ru_maxrss, while VmHWM belongs to its own address space.
long PeakRssKiB() { return StatusKiB("VmHWM"); }
long CurrentRssKiB() { return StatusKiB("VmRSS"); }

}  // namespace BenchSupport
