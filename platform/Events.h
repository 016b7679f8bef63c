#pragma once
// Global ("Runtime") listeners: "enterFrame" every frame, "key" for the device keys,
// "system" for application start, suspend, resume and exit, and screen-wide "touch" and
// "tap" handlers that hear what no display object took.
//
// Adding or removing listeners while an event is being delivered is safe: delivery
// works on a snapshot, a listener removed during delivery does not fire any more, and a
// listener added during delivery first hears the next event.

#include <string>

#include "platform/Display.h"

namespace engine {

class Runtime {
public:
    static ListenerId addEventListener(const std::string& eventName, Listener fn);
    static void removeEventListener(const std::string& eventName, ListenerId id);
    static void removeEventListener(ListenerId id);
    static void removeEventListeners(const std::string& eventName);
    static bool hasListener(const std::string& eventName);
    static std::size_t listenerCount(const std::string& eventName);

    // Delivers e to the listeners of e.name in the order they were added. With
    // stopWhenHandled, delivery ends at the first listener that answers true; answers
    // whether one did.
    static bool dispatch(Event& e, bool stopWhenHandled);

    static void clear(); // drops every listener (tests, shutdown)
};

// The same listeners under the module's name.
using Events = Runtime;

} // namespace engine
