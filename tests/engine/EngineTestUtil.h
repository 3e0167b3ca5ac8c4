#pragma once
// Helpers of the engine's tests: words described as one readable line, and the limits that
// make the next allocation or write fail.
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "engine/VocEngine.h"

namespace EngineTest {

// "Word/Pron/id/lang/score" then " id:note" per link; bytes below 0x20 as \xNN.
inline std::string Describe(const VocEngine::TVocWord& w) {
    auto text = [](std::string_view s) {
        std::string out;
        for (unsigned char c : s) {
            if (c < 0x20) {
                static const char* hex = "0123456789ABCDEF";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    };
    std::string d = text(w.Word) + "/" + text(w.Pron) + "/" + std::to_string(w.Id) + "/" +
                    std::to_string(w.Lang) + "/" + std::to_string(w.Score);
    for (std::size_t k = 0; k < w.Equls.size(); ++k)
        d += " " + std::to_string(w.Equls[k]) + ":" + text(VocEngine::NoteOf(w, k));
    return d;
}

inline std::vector<std::string> DescribeTable() {
    std::vector<std::string> all;
    for (const VocEngine::TVocWord& w : VocEngine::Vocabulary) all.push_back(Describe(w));
    return all;
}

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_TEST_SANITIZED 1
#endif
#endif

// The bytes of address space the process has mapped (VmSize).
inline std::size_t MappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// While alive, the process may map only `headroom` more bytes, so a big allocation fails
// with std::bad_alloc. Not usable under AddressSanitizer, which reserves address space.
class AddressSpaceLimit {
  public:
    static bool Usable() {
#ifdef ENGINE_TEST_SANITIZED
        return false;
#else
        return true;
#endif
    }
    explicit AddressSpaceLimit(std::size_t headroom) {
        getrlimit(RLIMIT_AS, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = CurrentSize() + headroom;
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &previous_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    static std::size_t CurrentSize() { return MappedBytes(); }
    rlimit previous_{};
};

// While alive, no file of this process may grow past `bytes`: a write beyond fails as on a
// full disk (SIGXFSZ is ignored, so the write returns an error instead).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
};

}  // namespace EngineTest
