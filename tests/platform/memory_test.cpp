// Running out of memory: the emergency reserve, the "Out of memory" box, and the way a handler
// that runs out is abandoned. Also the test binary's failing operator new (FailingAllocation.h).
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FailingAllocation.h"
#include "platform/Guard.h"
#include "support/ScriptedUser.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature, so both are
// asked. With either one, the replacement operators below are left out and the sanitizer keeps its
// own.
#define MEMORY_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORY_TEST_SANITIZED 1
#endif
#endif

namespace FailingAllocation {
namespace {
// The number of allocations left up to and including the one that fails. It is atomic because
// operator new may be called from more than one thread.
std::atomic<std::size_t> countdown{0};  // 0: disarmed
std::atomic<bool> reached{false};
}  // namespace

bool Usable() {
#ifdef MEMORY_TEST_SANITIZED
    return false;
#else
    return true;
#endif
}

// The old result is cleared before the countdown is armed, so a failure that comes at once is not
// wiped out. FailAt(1) fails the next allocation; FailAt(3) lets two through and fails the third.
void FailAt(std::size_t n) {
    reached = false;
    countdown = n;
}

// Stops the countdown and tells whether the chosen allocation was ever asked for. Reading the flag
// also clears it, so a second call returns false.
bool Disarm() {
    countdown = 0;
    return reached.exchange(false);
}

}  // namespace FailingAllocation

#ifndef MEMORY_TEST_SANITIZED
// Replaces the global operator for the whole test binary. Nothing in it may allocate through new,
// or it would call itself and use up the countdown.
void* operator new(std::size_t size) {
    using namespace FailingAllocation;
    std::size_t left = countdown.load();
    // A failed exchange reloads left, and the loop tries again. Two threads therefore cannot take
    // the same number, and the countdown stops at 0 instead of wrapping round.
    while (left > 0 && !countdown.compare_exchange_weak(left, left - 1)) {
    }
    // left still holds the value from before the decrement, so 1 marks the allocation that is to
    // fail. The countdown is then 0, and later allocations succeed again.
    if (left == 1) {
        reached = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would be taken for a failure here, so a request for zero
    // bytes asks for one.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Goes through the throwing form, so these allocations are counted once as well; the failure
// becomes a null pointer because this form must not throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// The blocks come from malloc, so the matching delete forms must hand them to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
#endif

namespace {

// The scripted user, noting for each box whether the reserve was held while it was shown.
class WatchingUser : public ScriptedUser {
  public:
    // The state is noted before the scripted box is handled, while the caller is still in the
    // middle of showing it.
    void Information(const std::string& text) override {
        heldDuringBox.push_back(Platform::EmergencyMemoryHeld());
        ScriptedUser::Information(text);
    }
    void GeneralError(const std::string& message) override {
        heldDuringBox.push_back(Platform::EmergencyMemoryHeld());
        ScriptedUser::GeneralError(message);
    }
    std::vector<bool> heldDuringBox;
};

// The reserve is taken for each test and given back after it, so tests that expect none find none.
// The user member is built before the constructor's body runs and destroyed after the
// destructor's.
class OutOfMemory : public ::testing::Test {
  protected:
    OutOfMemory() { Platform::ReserveEmergencyMemory(); }
    ~OutOfMemory() override { Platform::FreeEmergencyMemory(); }
    WatchingUser user;
};

TEST_F(OutOfMemory, AHandlerThatRunsOutIsAbandonedWithTheBoxShownOnTheReserve) {
    struct Case {
        const char* name;
        std::function<void()> handler;
        bool abandoned;    // the handler's further steps are left out
        const char* kind;  // of the box shown
        const char* text;
        bool heldDuringBox;
    };
    // The two ShowMessage cases differ in their text alone: "Out of memory" gives the reserve back
    // for the box, "Out of paper" keeps it. In both the handler carries on, as no exception is
    // thrown.
    const Case cases[] = {
        {"an allocation fails", [] { throw std::bad_alloc(); }, true, "information",
         "Out of memory", false},
        // The engine reports a load that ran out itself, with the same box.
        {"an operation reports it", [] { Platform::ShowMessage("Out of memory"); }, false,
         "information", "Out of memory", false},
        {"another error", [] { throw std::runtime_error("Disk on fire"); }, true, "error",
         "Disk on fire.", true},
        {"another message", [] { Platform::ShowMessage("Out of paper"); }, false, "information",
         "Out of paper", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One user serves all the cases, so what the previous case noted has to go first.
        user.heldDuringBox.clear();
        if (std::string(c.kind) == "error")
            user.ExpectError(c.text);
        else
            user.ExpectInformation(c.text);
        bool furtherSteps = false;
        Platform::Guarded([&] {
            c.handler();
            furtherSteps = true;
        })();
        EXPECT_EQ(furtherSteps, !c.abandoned);
        EXPECT_TRUE(user.Done());
        // Comparing with a list of one element also proves that exactly one box was shown.
        EXPECT_EQ(user.heldDuringBox, std::vector<bool>{c.heldDuringBox});
        EXPECT_TRUE(Platform::EmergencyMemoryHeld()) << "taken again after the box";
    }
}

TEST_F(OutOfMemory, AnErrorWhoseMessageCannotBeBuiltIsShownAsOutOfMemory) {
    if (!FailingAllocation::Usable()) GTEST_SKIP() << "operator new kept by the sanitizer";
    // The general error box's text is built with a period added: that allocation fails.
    const std::string message(100, 'x');
    user.ExpectInformation("Out of memory");
    // Armed after the expectation is set, so that the allocations made by ExpectInformation are
    // not the ones that fail.
    FailingAllocation::FailAt(1);
    Platform::Guarded([&] { throw std::runtime_error(message); })();
    // Without this check the test could pass with no allocation having failed. It also stops the
    // countdown before the checks that follow allocate.
    EXPECT_TRUE(FailingAllocation::Disarm());
    EXPECT_EQ(user.heldDuringBox, std::vector<bool>{false});
    EXPECT_TRUE(Platform::EmergencyMemoryHeld());
}

// A box that cannot be built either: the learner cannot be told, but the program goes on.
TEST_F(OutOfMemory, ABoxThatCannotBeShownEndsInTheStandardError) {
    class NoMemoryForBoxes final : public ScriptedUser {
        void Information(const std::string&) override { throw std::bad_alloc(); }
    } broken;
    // Both ways to the box are tried, an exception leaving a handler and a direct message, and
    // each must leave its own line in the standard error.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Platform::Guarded([] { throw std::bad_alloc(); })());
    EXPECT_NO_THROW(Platform::ShowMessage("Out of memory"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tolvane: Out of memory\nTolvane: Out of memory\n");
    EXPECT_TRUE(Platform::EmergencyMemoryHeld());
}

// Uses no fixture, so it starts without a reserve. Restoring takes memory again only between
// reserving and freeing: called before the one or after the other, it does nothing.
TEST(EmergencyMemory, IsHeldOnlyWhileTheProgramAsksForIt) {
    EXPECT_FALSE(Platform::EmergencyMemoryHeld()) << "nothing before the program reserves";
    Platform::RestoreEmergencyMemory();
    EXPECT_FALSE(Platform::EmergencyMemoryHeld()) << "nothing to restore";
    Platform::ReserveEmergencyMemory();
    EXPECT_TRUE(Platform::EmergencyMemoryHeld());
    Platform::FreeEmergencyMemory();
    EXPECT_FALSE(Platform::EmergencyMemoryHeld());
    Platform::RestoreEmergencyMemory();
    EXPECT_FALSE(Platform::EmergencyMemoryHeld()) << "given back for good";
}

}  // namespace
