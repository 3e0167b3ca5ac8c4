#pragma once
// No exception crosses into Qt's event loop: every handler runs through Guarded, which shows
// an escaped error in the general error box and lets the program go on.
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/Dialogs.h"

namespace Platform {

template <class F>
auto Guarded(F&& handler) {
    return [h = std::forward<F>(handler)](auto&&... args) {
        try {
            // A signal's arguments reach a handler that takes them; others are called bare.
            if constexpr (std::is_invocable_v<const std::decay_t<F>&, decltype(args)...>)
                h(std::forward<decltype(args)>(args)...);
            else
                h();
        } catch (const std::bad_alloc&) {
            ReportError("Out of memory");
        } catch (const std::exception& e) {
            ReportError(e.what());
        }
    };
}

}  // namespace Platform
