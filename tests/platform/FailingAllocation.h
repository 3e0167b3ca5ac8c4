#pragma once
// Makes allocations of the test process fail with std::bad_alloc. One chosen allocation, so that
// a test can run an operation with each of its allocations failing in turn: the logic tests'
// operator new counts while armed (disarmed, it only allocates; not usable under
// AddressSanitizer, whose own operator new the sanitized build keeps). Or every big one, under
// an address-space limit.
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace FailingAllocation {

bool Usable();
// The `n`-th allocation from now (1: the next one) throws std::bad_alloc; the others succeed.
void FailAt(std::size_t n);
// Stops counting; true when the chosen allocation was reached (and failed).
bool Disarm();

// Runs `operation` with its first, second, third... allocation failing, calling `check` after
// each failed run, until a run reaches no chosen allocation. `prepare` runs before each run,
// unarmed. Returns how many runs failed.
template <class Prepare, class Operation, class Check>
std::size_t EachAllocationFailing(Prepare prepare, Operation operation, Check check) {
    for (std::size_t n = 1;; ++n) {
        prepare();
        FailAt(n);
        operation();
        if (!Disarm()) return n - 1;
        check(n);
    }
}

// While alive, no block of `size` bytes or more can be had: what is left of the address space
// under a limit (EngineTest::AddressSpaceLimit) and the heap's free room, which a process that
// ran other tests may hold by the megabyte, are taken in blocks of `size`. Smaller blocks can
// still be had from what remains, less than `size` twice.
class BigBlocksTaken {
  public:
    explicit BigBlocksTaken(std::size_t size) {
        taken_.reserve(16384);
        while (taken_.size() < taken_.capacity()) {
            void* block = std::malloc(size);
            if (!block) break;
            taken_.push_back(block);
        }
    }
    ~BigBlocksTaken() {
        for (void* block : taken_) std::free(block);
    }
    BigBlocksTaken(const BigBlocksTaken&) = delete;
    BigBlocksTaken& operator=(const BigBlocksTaken&) = delete;

  private:
    std::vector<void*> taken_;
};

}  // namespace FailingAllocation
