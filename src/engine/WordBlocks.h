#pragma once
// The small blocks of the words' lists and long texts. A load of a million words makes hundreds
// of thousands of them, of 20 to 60 bytes, and each allocation of its own took 8 to 23 bytes more
// for the heap's bookkeeping and rounding. They are cut instead from chunks of 256 KiB, one
// being filled on each thread, 8 bytes apart. A chunk counts the blocks it holds and goes back
// to the heap once the last is given back; the room of a block given back is not reused
// before.
#include <cstddef>

namespace VocEngine::WordBlocks {

// Room for `bytes` bytes, aligned to 8; throws std::bad_alloc. Larger blocks come from the
// heap alone.
void* Take(std::size_t bytes);
// Gives back a block that Take made for the same number of bytes; from any thread.
void Give(void* block, std::size_t bytes) noexcept;

// For tests that make the heap's allocations fail one after the other: while on, each Take
// first asks the heap for a byte, so that it fails where an allocation of its own would.
void AskTheHeapAtEachTake(bool ask) noexcept;

}  // namespace VocEngine::WordBlocks
