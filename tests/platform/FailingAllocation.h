#pragma once
// Makes one chosen allocation of the test process fail with std::bad_alloc, so that a test can
// run an operation with each of its allocations failing in turn. The test binary's operator new
// counts while armed; disarmed, it only allocates. Not usable under AddressSanitizer, whose own
// operator new the sanitized build keeps.
#include <cstddef>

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

}  // namespace FailingAllocation
