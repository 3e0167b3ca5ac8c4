#include "platform/Parallel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

namespace Platform {

std::size_t Cores() {
    // More than a few threads buy nothing for jobs of this size.
    static const std::size_t cores =
        std::clamp<std::size_t>(static_cast<std::size_t>(QThread::idealThreadCount()), 1, 8);
    return cores;
}

namespace {

// The helpers' pool. Where a thread cannot be made (no memory for its stack) QThreadPool hands the
// task to a thread that never runs and counts that thread as busy for good: a QFuture of the task
// would wait for ever, and so would the pool's destructor. So nothing waits for a helper to start,
// the pool is never destroyed, and it keeps its threads (none made again later, when memory may
// be short).
QThreadPool& Pool() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(static_cast<int>(Cores()) - 1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// Runs job(0) .. job(count - 1) on the calling thread and on the pool's. Each thread claims the
// next chunk nobody has begun, the calling thread too: a helper that never starts holds nothing
// up, and a chunk may split its own work again. An exception of a chunk reaches the caller as
// itself once every chunk begun has ended; the chunks not begun by then are left out.
void RunPieces(std::size_t count, const std::function<void(std::size_t)>& job) {
    struct TShared {
        std::atomic<std::size_t> next = 0;
        std::size_t count = 0;
        const std::function<void(std::size_t)>* job = nullptr;
        std::mutex lock;
        std::condition_variable ended;
        std::size_t done = 0;  // chunks claimed and ended, under lock
        std::atomic<bool> failing = false;
        std::exception_ptr failure;

        // Claims chunks until none is left; a helper that starts after the call ended finds none
        // and never touches the job.
        void Serve() {
            for (std::size_t k; (k = next.fetch_add(1)) < count;) {
                std::exception_ptr thrown;
                if (!failing) {
                    try {
                        (*job)(k);
                    } catch (...) {
                        thrown = std::current_exception();
                        failing = true;
                    }
                }
                const std::lock_guard<std::mutex> held(lock);
                if (thrown && !failure) failure = thrown;
                if (++done == count) ended.notify_all();
            }
        }
    };
    const auto shared = std::make_shared<TShared>();
    shared->count = count;
    shared->job = &job;
    for (std::size_t h = 1; h < count; ++h) {
        try {
            // Queued when the threads are still ending the last call's chunks: they take it next.
            Pool().start([shared] { shared->Serve(); });
        } catch (const std::bad_alloc&) {
            break;  // fewer hands: the calling thread takes what is left
        }
    }
    shared->Serve();
    std::unique_lock<std::mutex> held(shared->lock);
    shared->ended.wait(held, [&] { return shared->done == count; });
    if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace

void ForRangesOnCores(std::size_t count, std::size_t least,
                      const std::function<void(std::size_t begin, std::size_t end)>& piece) {
    const std::size_t pieces =
        std::min(Cores(), std::max<std::size_t>(count / std::max<std::size_t>(least, 1), 1));
    if (pieces < 2) {
        if (count > 0) piece(0, count);
        return;
    }
    RunPieces(pieces, [&](std::size_t k) { piece(count * k / pieces, count * (k + 1) / pieces); });
}

void TouchOnCores(void* memory, std::size_t bytes) {
    auto* const at = static_cast<unsigned char*>(memory);
    ForRangesOnCores(bytes, std::size_t{4} << 20, [at](std::size_t begin, std::size_t end) {
        auto* const from = at + begin;
        auto* const to = at + end;
#ifdef MADV_POPULATE_WRITE
        // The whole pages of the range in one call, without a fault for each page; a system that
        // does not know the call (Linux before 5.14) has the pages touched one by one instead.
        static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const std::uintptr_t first =
            (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
        const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
        if (last > first &&
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) {
            std::memset(from, 0, first - reinterpret_cast<std::uintptr_t>(from));
            std::memset(reinterpret_cast<void*>(last), 0,
                        reinterpret_cast<std::uintptr_t>(to) - last);
            return;
        }
#endif
        std::memset(from, 0, static_cast<std::size_t>(to - from));
    });
}

bool MakeInOrderOnCores(std::size_t count,
                        const std::function<bool(std::size_t k, std::string& into)>& make,
                        const std::function<bool(std::string_view piece)>& take) {
    // Two chunks a core at a time, made at once, then taken in order.
    const std::size_t batch = 2 * Cores();
    std::vector<std::string> pieces(std::min(batch, count));
    std::vector<char> made(pieces.size());
    for (std::size_t first = 0; first < count; first += batch) {
        const std::size_t n = std::min(batch, count - first);
        RunPieces(n, [&](std::size_t k) {
            pieces[k].clear();
            made[k] = make(first + k, pieces[k]);
        });
        for (std::size_t k = 0; k < n; ++k)
            if (!made[k] || !take(pieces[k])) return false;
    }
    return true;
}

}  // namespace Platform
