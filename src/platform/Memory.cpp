#include "platform/Memory.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/Dialogs.h"

namespace Platform {

std::size_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
               : 0;
}

const char* const OutOfMemoryMessage = "Out of memory";

namespace {

// Enough for a message box with its window, fonts already loaded, and its painting; mapped
// directly rather than taken from the heap, so that giving it back returns the address space
// and the pages to the system, for the heap and for the toolkit's own mappings alike.
constexpr std::size_t ReserveSize = std::size_t{8} << 20;

void* reserve = nullptr;
bool wanted = false;

bool TakeReserve() noexcept {
    if (reserve) return true;
    void* block =
        ::mmap(nullptr, ReserveSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    std::memset(block, 0xA5, ReserveSize);  // every page written, so every page is there
    reserve = block;
    return true;
}

void GiveReserveBack() noexcept {
    if (!reserve) return;
    ::munmap(reserve, ReserveSize);
    reserve = nullptr;
}

void WriteToStandardError(const char* text) noexcept {
    const std::size_t size = std::strlen(text);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, size);
}

}  // namespace

void PreferLargePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the block; smaller blocks are not worth a system call.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    if (size < 2 * Large) return;
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (first + Large - 1) & ~(Large - 1);
    const std::uintptr_t end = (first + size) & ~(Large - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void UseSmallThreadStacks() {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return;
    if (::pthread_attr_setstacksize(&attributes, std::size_t{512} << 10) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

void GiveFreedMemoryBack() { ::malloc_trim(0); }

void ReserveEmergencyMemory() {
    wanted = true;
    TakeReserve();
}

void FreeEmergencyMemory() {
    wanted = false;
    GiveReserveBack();
}

void RestoreEmergencyMemory() {
    if (wanted) TakeReserve();
}

bool EmergencyMemoryHeld() { return reserve != nullptr; }

void ShowOutOfMemory() {
    GiveReserveBack();
    try {
        // Short enough to stay inside the string object: building it allocates nothing.
        const std::string text = OutOfMemoryMessage;
        dialogs().Information(text);
    } catch (const std::bad_alloc&) {
        WriteToStandardError("Tolvane: Out of memory\n");
    }
    RestoreEmergencyMemory();
}

}  // namespace Platform
