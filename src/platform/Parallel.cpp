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

bool MakeAlongside(const TMakePiecesFn& make, const TGivePieceFn& take) {
    constexpr std::size_t Ahead = 3;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> made;
    std::vector<std::string> spare;  // taken pieces' buffers, used again: no fresh memory
    bool finished = false;
    bool stop = false;
    const auto give = [&](std::string_view piece) {
        std::string buffer;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || made.size() < Ahead; });
            if (stop) return false;
            if (!spare.empty()) {
                buffer = std::move(spare.back());
                spare.pop_back();
            }
        }
        buffer.assign(piece);
        {
            const std::lock_guard lock(mutex);
            made.push_back(std::move(buffer));
        }
        changed.notify_all();
        return true;
    };
    const auto maker = [&] {
        struct TFinish {
            std::mutex& mutex;
            std::condition_variable& changed;
            bool& finished;
            ~TFinish() {
                {
                    const std::lock_guard lock(mutex);
                    finished = true;
                }
                changed.notify_all();
            }
        } finish{mutex, changed, finished};
        return make(give);
    };
    std::future<bool> making;
    try {
        making = std::async(std::launch::async, maker);
    } catch (const std::system_error&) {
        return make(take);
    }
    bool taken = true;
    for (;;) {
        std::string piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return finished || !made.empty(); });
            if (made.empty()) break;
            piece = std::move(made.front());
            made.pop_front();
        }
        changed.notify_all();
        bool ok = false;
        try {
            ok = take(piece);
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            making.wait();
            throw;
        }
        if (!ok) {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            taken = false;
            break;
        }
        const std::lock_guard lock(mutex);
        spare.push_back(std::move(piece));
    }
    const bool madeAll = making.get();
    return taken && madeAll;
}

}  // namespace Platform
