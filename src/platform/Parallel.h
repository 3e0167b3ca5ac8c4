#pragma once
// Work on a million words split over the machine's cores. The pieces run at once, each on its
// own thread, and the call returns when all are done; an exception of any piece (running out
// of memory) reaches the caller after all have ended. The pieces share nothing but what the
// caller hands them, and call nothing of the windows.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace Platform {

// How many pieces a big job is split into: the cores the system gives the program (1 or more).
std::size_t Cores();

// Calls `piece(begin, end)` for consecutive ranges that cover 0 .. count, up to Cores() of them
// at once; a count below `least` per piece is done in one piece on the calling thread.
void ForRangesOnCores(std::size_t count, std::size_t least,
                      const std::function<void(std::size_t begin, std::size_t end)>& piece);

// std::sort over all cores: the halves (quarters ...) sorted at once, then merged. Small ranges
// are sorted in place at once.
template <class T, class Less>
void SortOnCores(std::vector<T>& items, Less less) {
    constexpr std::size_t Least = 1u << 15;
    const std::size_t pieces = std::min(Cores(), std::max<std::size_t>(items.size() / Least, 1));
    if (pieces < 2) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<std::size_t> bounds;
    for (std::size_t k = 0; k <= pieces; ++k) bounds.push_back(items.size() * k / pieces);
    ForRangesOnCores(pieces, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[k]),
                      items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]), less);
    });
    // Neighbours merged pairwise until one run is left.
    for (std::size_t width = 1; width < pieces; width *= 2)
        for (std::size_t k = 0; k + width < pieces; k += 2 * width) {
            const auto at = [&](std::size_t b) {
                return items.begin() + static_cast<std::ptrdiff_t>(bounds[std::min(b, pieces)]);
            };
            std::inplace_merge(at(k), at(k + width), at(k + 2 * width), less);
        }
}

}  // namespace Platform
