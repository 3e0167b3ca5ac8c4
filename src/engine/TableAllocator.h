#pragma once
// The word table's allocator. A table made for a load of a million words is sized first and
// its words then made on every core (MakeWordsOnCores): a resize made them all on one core,
// which took the load a sixth of its time.
#include <memory>
#include <utility>
#include <vector>

namespace VocEngine {

struct TVocWord;

template <class T>
struct TTableAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TTableAllocator<U>;
    };
    TTableAllocator() noexcept = default;
    template <class U>
    TTableAllocator(const TTableAllocator<U>&) noexcept {}  // NOLINT: as std::allocator

    // Set only by MakeWordsOnCores around its resize: the words it adds are left unmade there,
    // and made on every core before anything else sees them.
    static inline thread_local bool leaveUnmade = false;

    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            if (leaveUnmade) return;
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using TVocabulary = std::vector<TVocWord, TTableAllocator<TVocWord>>;

}  // namespace VocEngine
