#pragma once
// No exception crosses into Qt's event loop: every handler is connected through Connect and
// runs through Guarded, which shows an escaped error in the general error box and goes on.
// Running out of memory abandons the handler with the information box "Out of memory".
#include <QObject>
#include <exception>
#include <functional>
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

// A member of the receiver as a handler: it takes the signal's arguments when it can, and is
// called bare otherwise, as Qt's own connect to a member would.
template <class Receiver, class Member>
struct MemberHandler {
    Receiver* receiver;
    Member member;
    template <class... Args>
    requires(std::is_invocable_v<Member, Receiver*, Args...> ||
             std::is_invocable_v<Member, Receiver*>) void
    operator()(Args&&... args) const {
        if constexpr (std::is_invocable_v<Member, Receiver*, Args...>)
            std::invoke(member, receiver, std::forward<Args>(args)...);
        else
            std::invoke(member, receiver);
    }
};

// The one way a handler is connected: `Connect(button, &QPushButton::clicked, this,
// &TForm::OKBtnClick)`, or a callable in place of the member. The connection ends with the
// receiver, and the handler runs guarded.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, Receiver* receiver,
                                Handler handler) {
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return QObject::connect(sender, signal, receiver,
                                Guarded(MemberHandler<Receiver, Handler>{receiver, handler}));
    else
        return QObject::connect(sender, signal, receiver, Guarded(std::move(handler)));
}

}  // namespace Platform
