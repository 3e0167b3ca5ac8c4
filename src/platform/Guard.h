#pragma once
// No exception crosses into Qt's event loop: every handler runs through Guarded, which shows
// an escaped error in the general error box and lets the program go on. Running out of memory
// abandons the handler with the information box "Out of memory".
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Memory.h"

namespace Platform {

// A signal's arguments reach a handler that takes them; others are called bare. A template of
// its own, so that the call not taken is never compiled (clang checks it otherwise).
template <class F, class... Args>
void CallHandler(const F& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<const F&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

template <class F>
auto Guarded(F&& handler) {
    // Constrained, so that Qt's connect, probing which of a signal's arguments the handler
    // takes, sees a call that cannot be made fail softly.
    return [h = std::forward<F>(handler)](auto&&... args) requires(
        std::is_invocable_v<const std::decay_t<F>&, decltype(args)...> ||
        std::is_invocable_v<const std::decay_t<F>&>) {
        try {
            CallHandler(h, std::forward<decltype(args)>(args)...);
        } catch (const std::bad_alloc&) {
            ShowOutOfMemory();
        } catch (const std::exception& e) {
            ReportError(e.what());
        }
        // A reserve spent on an earlier box comes back once memory does.
        RestoreEmergencyMemory();
    };
}

}  // namespace Platform
