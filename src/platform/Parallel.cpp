#include "platform/Parallel.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace Platform {

std::size_t Cores() {
    // More than a few threads buy nothing for jobs of this size and cost their stacks.
    static const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return cores;
}

void ForRangesOnCores(std::size_t count, std::size_t least,
                      const std::function<void(std::size_t begin, std::size_t end)>& piece) {
    const std::size_t pieces =
        std::min(Cores(), std::max<std::size_t>(count / std::max<std::size_t>(least, 1), 1));
    if (pieces < 2) {
        if (count > 0) piece(0, count);
        return;
    }
    std::vector<std::future<void>> others;
    others.reserve(pieces - 1);
    std::exception_ptr failed;
    try {
        for (std::size_t k = 1; k < pieces; ++k) {
            const std::size_t begin = count * k / pieces, end = count * (k + 1) / pieces;
            try {
                others.push_back(std::async(std::launch::async, piece, begin, end));
            } catch (const std::system_error&) {
                piece(begin, end);  // no thread to be had: done here
            }
        }
        piece(0, count / pieces);
    } catch (...) {
        failed = std::current_exception();
    }
    // Every piece has ended before anything it uses goes away.
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}

}  // namespace Platform
