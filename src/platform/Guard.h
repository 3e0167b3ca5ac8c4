#pragma once
// No exception crosses into Qt's event loop: every handler runs through Guarded, which shows
// an escaped error in the general error box and lets the program go on.
#include <concepts>
#include <exception>
#include <new>
#include <utility>

#include "platform/Dialogs.h"

namespace Platform {

template <class F>
auto Guarded(F&& handler) {
    // Constrained, so that Qt's connect sees which of a signal's arguments the handler takes.
    return [h = std::forward<F>(handler)](auto&&... args)
               requires std::invocable<const std::decay_t<F>&, decltype(args)...>
    {
        try {
            h(std::forward<decltype(args)>(args)...);
        } catch (const std::bad_alloc&) {
            ReportError("Out of memory");
        } catch (const std::exception& e) {
            ReportError(e.what());
        }
    };
}

}  // namespace Platform
