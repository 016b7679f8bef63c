#pragma once
// Global ("Runtime") listeners: "enterFrame" every frame, "key" for the device keys,
// "system" for application start, suspend, resume and exit, and screen-wide "touch" and
// "tap" handlers that hear what no display object took.
//
// addEventListener answers a Subscription: the listener lives exactly as long as it does
// (destroying or resetting it removes the listener; moving it hands the listener on). A
// listener meant to hear for the whole run keeps its subscription in a module-wide
// variable; a scene keeps them in its scope (Scope.h), which ends them when it is left.
//
// Order: listeners hear an event in the order they were added, except "key": the newest
// key listener hears a key first, so an overlay (a dialog over a menu, a tutorial over the
// pause menu) takes the back key before the screen under it.
//
// Adding or removing listeners while an event is being delivered is safe: delivery
// works on a snapshot, a listener removed during delivery does not fire any more, and a
// listener added during delivery first hears the next event.

#include <functional>
#include <string>
#include <utility>

#include "platform/Display.h"

namespace engine {

// A move-only handle that ends a listener (or any other registration) when it is
// destroyed or reset. An empty subscription does nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    Subscription(Subscription&& o) noexcept : end_(std::exchange(o.end_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            end_ = std::exchange(o.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Ends the registration now (safe from inside the listener itself).
    void reset() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }
    explicit operator bool() const { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

class Runtime {
public:
    static Subscription addEventListener(const std::string& eventName, Listener fn);
    static void removeEventListeners(const std::string& eventName);
    static bool hasListener(const std::string& eventName);
    static std::size_t listenerCount(const std::string& eventName);

    // Delivers e to the listeners of e.name (see the order above). With stopWhenHandled,
    // delivery ends at the first listener that answers true; answers whether one did.
    static bool dispatch(Event& e, bool stopWhenHandled);

    static void clear(); // drops every listener (tests, shutdown); live subscriptions become empty
};

// The same listeners under the module's name.
using Events = Runtime;

// A listener on a display object that ends with the subscription (or with the object,
// whichever comes first). Objects that keep a listener for their whole life use
// DisplayObject::addEventListener instead.
Subscription subscribe(const DisplayPtr& obj, const std::string& eventName, Listener fn);

} // namespace engine
