// The "Out of memory" box on the screen when memory is exhausted: Qt's own message box, built
// and shown on the emergency reserve. Each case runs in a child process of its own, whose
// address space is limited to what it has mapped and then filled up to the last small block.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/EngineTestUtil.h"
#include "platform/Memory.h"
#include "platform/QtDialogs.h"

namespace {

// What the child saw, kept where noting it needs no memory.
bool watching = false;
bool boxShown = false;
bool boxSaidOutOfMemory = false;
bool reserveHeldDuringBox = true;

// Closes every modal box as a learner would, noting what the one being watched said.
void AnswerBoxes() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (watching) {
        boxShown = true;
        boxSaidOutOfMemory = box->text() == QLatin1String("Out of memory");
        reserveHeldDuringBox = Platform::EmergencyMemoryHeld();
    }
    box->done(QMessageBox::Ok);
}

using EngineTest::MappedBytes;

// The stack the box will need is there before the address space is closed.
[[gnu::noinline]] void GrowStack() {
    volatile char room[1 << 20];
    std::memset(const_cast<char*>(room), 0, sizeof room);
}

// Exit status: 0 when the box said "Out of memory" with the reserve given back and the program
// went on to take the reserve again once memory returned; otherwise which of these failed.
[[noreturn]] void ShowTheBoxWithMemoryExhausted(bool reserve) {
    alarm(20);  // a box that cannot be shown or closed ends the child, not the test run
    Platform::QtDialogs dialogs;
    Platform::SetDialogs(&dialogs);
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, &AnswerBoxes);
    answerer.start(5);
    // A program that has run a while: its windows' fonts are loaded, a box has been shown.
    Platform::ReserveEmergencyMemory();
    Platform::ShowOutOfMemory();
    if (!reserve) Platform::FreeEmergencyMemory();
    GrowStack();

    constexpr std::size_t Slots = std::size_t{1} << 20;
    void** taken = static_cast<void**>(std::calloc(Slots, sizeof(void*)));
    std::size_t count = 0;
    rlimit previous{};
    getrlimit(RLIMIT_AS, &previous);
    rlimit limit = previous;
    limit.rlim_cur = MappedBytes();
    setrlimit(RLIMIT_AS, &limit);
    for (std::size_t size = std::size_t{1} << 20; size >= 16; size /= 2)
        while (count < Slots)
            if (void* block = std::malloc(size))
                taken[count++] = block;
            else
                break;

    watching = true;
    Platform::ShowOutOfMemory();
    watching = false;

    for (std::size_t i = 0; i < count; ++i) std::free(taken[i]);
    setrlimit(RLIMIT_AS, &previous);
    Platform::RestoreEmergencyMemory();
    const bool restored = Platform::EmergencyMemoryHeld() == reserve;
    std::_Exit((boxShown ? 0 : 1) | (boxSaidOutOfMemory ? 0 : 2) | (reserveHeldDuringBox ? 4 : 0) |
               (restored ? 0 : 8));
}

bool ExitedWithoutTheBox(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST(OutOfMemoryBox, IsShownOnTheReserveWhenNothingElseIsLeft) {
#ifdef ENGINE_TEST_SANITIZED
    GTEST_SKIP() << "address space reserved by the sanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShowTheBoxWithMemoryExhausted(true), testing::ExitedWithCode(0), "");
    // Without the reserve the same box cannot be built: the memory was really exhausted.
    EXPECT_EXIT(ShowTheBoxWithMemoryExhausted(false), ExitedWithoutTheBox, "");
}

}  // namespace
