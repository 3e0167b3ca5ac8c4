#include "engine/WordBlocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ASAN 1
#endif
#endif
#ifdef TOLVANE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace VocEngine::WordBlocks {
namespace {

constexpr std::size_t ChunkBytes = std::size_t{256} << 10;
constexpr std::size_t Largest = 1024;  // blocks beyond it come from the heap alone
constexpr std::size_t HeaderBytes = 64;

// Under AddressSanitizer the room outside the blocks taken counts as unusable, so that a word
// reading past its block, or one given back, is still caught.
void Unusable([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef TOLVANE_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#endif
}
void Usable([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef TOLVANE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#endif
}

struct TChunk {
    std::atomic<std::uint32_t> live;  // its blocks not given back, and one while it is filled
};
static_assert(sizeof(TChunk) <= HeaderBytes);

std::size_t Rounded(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }

TChunk* ChunkOf(void* block) noexcept {
    return reinterpret_cast<TChunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(ChunkBytes - 1));
}

void Drop(TChunk* chunk) noexcept {
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    chunk->~TChunk();
    Usable(chunk, ChunkBytes);
    std::free(chunk);
}

// The chunk this thread cuts its blocks from.
struct TFilling {
    TChunk* chunk = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    ~TFilling() {
        if (chunk) Drop(chunk);
        // A block taken later on this thread (by a destructor at its end) starts a chunk anew.
        chunk = nullptr;
        next = end = nullptr;
    }
};
thread_local TFilling filling;
std::atomic<bool> askTheHeap = false;

void StartChunk(TFilling& f) {
    void* fresh = std::aligned_alloc(ChunkBytes, ChunkBytes);
    if (!fresh) throw std::bad_alloc();
    auto* chunk = new (fresh) TChunk{1};
    Unusable(static_cast<char*>(fresh) + HeaderBytes, ChunkBytes - HeaderBytes);
    if (f.chunk) Drop(f.chunk);
    f.chunk = chunk;
    f.next = static_cast<char*>(fresh) + HeaderBytes;
    f.end = static_cast<char*>(fresh) + ChunkBytes;
}

}  // namespace

void* Take(std::size_t bytes) {
    if (askTheHeap.load(std::memory_order_relaxed)) ::operator delete(::operator new(1));
    bytes = Rounded(bytes);
    if (bytes > Largest) return ::operator new(bytes);
    TFilling& f = filling;
    if (static_cast<std::size_t>(f.end - f.next) < bytes) StartChunk(f);
    void* block = f.next;
    f.next += bytes;
    f.chunk->live.fetch_add(1, std::memory_order_relaxed);
    Usable(block, bytes);
    return block;
}

void Give(void* block, std::size_t bytes) noexcept {
    bytes = Rounded(bytes);
    if (bytes > Largest) {
        ::operator delete(block);
        return;
    }
    Unusable(block, bytes);
    Drop(ChunkOf(block));
}

void AskTheHeapAtEachTake(bool ask) noexcept { askTheHeap = ask; }

}  // namespace VocEngine::WordBlocks
