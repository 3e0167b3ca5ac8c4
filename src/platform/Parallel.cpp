#include "platform/Parallel.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

std::size_t Cores() {
    // More than a few threads buy nothing for jobs of this size and cost their stacks.
    static const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return cores;
}

namespace {

// Threads kept for the pieces of ForRangesOnCores: a start runs it a few dozen times, and a new
// thread for every piece of every call cost its stack's mapping each time, which holds up the
// other threads' page faults. One caller at a time has them; another caller, or a piece that
// splits its own work again, makes threads of its own.
class TPool {
  public:
    ~TPool() {
        {
            std::lock_guard<std::mutex> held(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Runs piece(0) .. piece(count - 1) here and on the pool's threads; false, having run
    // nothing, when the pool is taken or has no threads. An exception of a piece reaches the
    // caller after all pieces have ended.
    bool TryRun(std::size_t count, const std::function<void(std::size_t)>& piece) {
        {
            std::lock_guard<std::mutex> held(lock_);
            if (busy_ || onPoolThread || !Started()) return false;
            busy_ = true;
            job_ = &piece;
            next_ = 0;
            count_ = count;
            left_ = count;
            failed_ = nullptr;
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> held(lock_);
        RunPieces(held);
        done_.wait(held, [this] { return left_ == 0; });
        busy_ = false;
        job_ = nullptr;
        if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
        return true;
    }

  private:
    bool Started() {
        if (!threads_.empty() || tried_) return !threads_.empty();
        tried_ = true;
        for (std::size_t k = 1; k < Cores(); ++k) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;  // as many as could be had
            }
        }
        return !threads_.empty();
    }

    // Takes the pieces nobody has begun until there are none; `held` is locked around it.
    void RunPieces(std::unique_lock<std::mutex>& held) {
        while (job_ && next_ < count_) {
            const std::size_t k = next_++;
            const std::function<void(std::size_t)>& piece = *job_;
            held.unlock();
            std::exception_ptr thrown;
            try {
                piece(k);
            } catch (...) {
                thrown = std::current_exception();
            }
            held.lock();
            if (thrown && !failed_) failed_ = thrown;
            if (--left_ == 0) done_.notify_all();
        }
    }

    void Serve() {
        onPoolThread = true;
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            wake_.wait(held, [this] { return stop_ || (job_ && next_ < count_); });
            if (stop_) return;
            RunPieces(held);
        }
    }

    static thread_local bool onPoolThread;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    bool tried_ = false, busy_ = false, stop_ = false;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t next_ = 0, count_ = 0, left_ = 0;
    std::exception_ptr failed_;
};

thread_local bool TPool::onPoolThread = false;

TPool& Pool() {
    static TPool pool;
    return pool;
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
    if (Pool().TryRun(pieces,
                      [&](std::size_t k) { piece(count * k / pieces, count * (k + 1) / pieces); }))
        return;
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

namespace {

// The pieces of MakeInOrderOnCores between its threads, all under `lock`.
struct TOrderedPieces {
    enum class TState : std::uint8_t { Waiting, Making, Made, Failed };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TState> states;
    std::vector<std::string> pieces;
    std::vector<std::string> spare;  // the memory of pieces taken, for the next ones
    std::size_t next = 0;            // the first piece nobody has begun
    std::size_t taken = 0;           // pieces handed over so far
    std::size_t ahead = 0;           // how far beyond `taken` a piece may be begun
    bool stop = false;
    std::exception_ptr failure;

    // Makes piece k, begun by the caller.
    void MakeOne(std::size_t k, const std::function<bool(std::size_t, std::string&)>& make,
                 std::unique_lock<std::mutex>& held) {
        std::string into;
        if (!spare.empty()) {
            into = std::move(spare.back());
            spare.pop_back();
        }
        into.clear();
        held.unlock();
        bool made = false;
        std::exception_ptr thrown;
        try {
            made = make(k, into);
        } catch (...) {
            thrown = std::current_exception();
        }
        held.lock();
        pieces[k] = std::move(into);
        states[k] = made ? TState::Made : TState::Failed;
        if (thrown && !failure) failure = thrown;
        if (!made) stop = true;
        changed.notify_all();
    }
};

}  // namespace

bool MakeInOrderOnCores(std::size_t count,
                        const std::function<bool(std::size_t k, std::string& into)>& make,
                        const std::function<bool(std::string_view piece)>& take) {
    TOrderedPieces shared;
    shared.states.assign(count, TOrderedPieces::TState::Waiting);
    shared.pieces.resize(count);
    const std::size_t helpers = count > 1 ? Cores() - 1 : 0;
    shared.ahead = 2 * (helpers + 1);
    const auto help = [&shared, &make] {
        std::unique_lock<std::mutex> held(shared.lock);
        for (;;) {
            shared.changed.wait(held, [&] {
                return shared.stop || shared.next >= shared.states.size() ||
                       shared.next < shared.taken + shared.ahead;
            });
            if (shared.stop || shared.next >= shared.states.size()) return;
            const std::size_t k = shared.next++;
            shared.states[k] = TOrderedPieces::TState::Making;
            shared.MakeOne(k, make, held);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    // Every helper has ended before anything it uses goes away, however this ends.
    struct TEndHelpers {
        TOrderedPieces& shared;
        std::vector<std::thread>& threads;
        void End() {
            {
                const std::lock_guard<std::mutex> held(shared.lock);
                shared.stop = true;
            }
            shared.changed.notify_all();
            for (std::thread& thread : threads)
                if (thread.joinable()) thread.join();
        }
        ~TEndHelpers() { End(); }
    } endHelpers{shared, threads};
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            threads.emplace_back(help);
        } catch (const std::system_error&) {
            break;  // no thread to be had: fewer hands
        }
    }
    bool whole = true;
    {
        std::unique_lock<std::mutex> held(shared.lock);
        for (std::size_t k = 0; k < count && whole; ++k) {
            const auto ready = [&] {
                return shared.states[k] == TOrderedPieces::TState::Made ||
                       shared.states[k] == TOrderedPieces::TState::Failed;
            };
            // Until piece k is ready, this thread makes the next one nobody has begun (piece k
            // itself, when nobody has), so that a core slow with piece k (taken by another
            // program) holds nothing up; it waits only with the pieces ahead all begun.
            while (!ready()) {
                const bool begun = shared.next > k;
                if (begun &&
                    (shared.stop || shared.next >= count || shared.next >= k + shared.ahead)) {
                    shared.changed.wait(held, ready);
                    break;
                }
                const std::size_t j = shared.next++;
                shared.states[j] = TOrderedPieces::TState::Making;
                shared.MakeOne(j, make, held);
            }
            if (shared.states[k] == TOrderedPieces::TState::Failed) {
                whole = false;
                break;
            }
            std::string piece = std::move(shared.pieces[k]);
            held.unlock();
            const bool handed = take(piece);
            held.lock();
            shared.spare.push_back(std::move(piece));
            shared.taken = k + 1;
            if (!handed) {
                whole = false;
                shared.stop = true;
            }
            shared.changed.notify_all();
        }
    }
    // A helper's exception is read once all have ended.
    endHelpers.End();
    if (shared.failure) std::rethrow_exception(shared.failure);
    return whole;
}

}  // namespace Platform
