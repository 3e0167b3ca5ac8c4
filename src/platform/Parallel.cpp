#include "platform/Parallel.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
