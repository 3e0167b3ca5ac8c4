#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace Platform {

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

}  // namespace Platform
