#pragma once
// Hints to the system about large blocks of memory.
#include <cstddef>

namespace Platform {

// Asks for the block to be backed by large pages where the system gives them on request
// (Linux transparent huge pages): a block of many megabytes is then first touched in a few
// hundred steps instead of one per 4 KiB page. Only a hint; nothing changes when it is refused.
void PreferLargePages(const void* data, std::size_t size);

}  // namespace Platform
