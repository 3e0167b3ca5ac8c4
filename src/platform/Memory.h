#pragma once
// Large blocks of memory, and what the program does when memory runs out.
#include <cstddef>

namespace Platform {

// Asks for the block to be backed by large pages where the system gives them on request
// (Linux transparent huge pages): a block of many megabytes is then first touched in a few
// hundred steps instead of one per 4 KiB page. Only a hint; nothing changes when it is refused.
void PreferLargePages(const void* data, std::size_t size);

// The machine's physical memory in bytes (0 when the system does not say).
std::size_t PhysicalMemory();

// The text of the information box shown when an operation ran out of memory.
extern const char* const OutOfMemoryMessage;  // "Out of memory"

// The emergency reserve: a few MiB taken once at program start and kept (touched, so that they
// are really the program's), freed just before the "Out of memory" box so
// that the box itself can be built when memory is exhausted, and taken again once memory
// returns. None of these throws.
void ReserveEmergencyMemory();
// Frees the reserve for good (the end of the program).
void FreeEmergencyMemory();
// Takes the reserve again after it was spent, when memory allows; nothing when the program
// holds one already or never reserved one.
void RestoreEmergencyMemory();
bool EmergencyMemoryHeld();

// Threads started after this get stacks of 512 KiB instead of the system's 8 MiB. The toolkit
// paints large windows on a pool of threads, one per few cores, and waits for ever on a thread
// it could not start; where the address space is limited, a thread with a small stack is
// one that can still be started once memory has run out.
void UseSmallThreadStacks();

// Returns the memory freed inside the heap to the system (malloc_trim): the C library keeps freed
// blocks for its next allocations, each thread's in an arena of its own, so that the read buffers
// of a big load's threads would stay resident for the whole run. Takes a millisecond or two for a
// heap of a million words.
void GiveFreedMemoryBack();

// The information box "Out of memory", shown with the reserve freed. The operation that
// ran out has been abandoned by then; this never throws std::bad_alloc, even when the box
// cannot be built (the message then goes to the standard error).
void ShowOutOfMemory();

}  // namespace Platform
