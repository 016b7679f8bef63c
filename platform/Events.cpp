/*
 * Keeps one program-wide list of listeners by event name and delivers events to them, apart from
 * the listeners that display objects hold themselves. Adding a listener yields a Subscription
 * whose action removes it again. Removal flags an entry before dropping it, so a delivery already
 * running over its own copy skips it.
 */
#include "platform/Events.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

namespace {
struct Entry {
    std::string event;
    Listener fn;
    bool removed = false;
};

std::vector<std::shared_ptr<Entry>>& entries() {
    // Created on first use, so registering does not depend on the order in which globals are
    // initialised.
    static std::vector<std::shared_ptr<Entry>> v;
    return v;
}

void sweep() {
    std::erase_if(entries(), [](const auto& e) { return e->removed; });
}
} // namespace

Subscription Runtime::addEventListener(const std::string& eventName, Listener fn) {
    auto e = std::make_shared<Entry>(Entry{eventName, std::move(fn)});
    entries().push_back(e);
    return Subscription([w = std::weak_ptr<Entry>(e)] {
        // An entry that is gone was dropped by clear(); nothing is left to remove.
        if (auto entry = w.lock()) {
            entry->removed = true;
            sweep();
        }
    });
}

void Runtime::removeEventListeners(const std::string& eventName) {
    for (auto& e : entries())
        if (e->event == eventName) e->removed = true;
    sweep();
}

bool Runtime::hasListener(const std::string& eventName) { return listenerCount(eventName) > 0; }

std::size_t Runtime::listenerCount(const std::string& eventName) {
    return static_cast<std::size_t>(std::count_if(entries().begin(), entries().end(), [&](const auto& e) {
        return !e->removed && e->event == eventName;
    }));
}

bool Runtime::dispatch(Event& e, bool stopWhenHandled) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto& l : entries())
        if (l->event == e.name) snapshot.push_back(l);
    // With stopWhenHandled set, the most recently added key listener can thus keep the key from
    // older ones.
    if (e.name == "key") std::reverse(snapshot.begin(), snapshot.end()); // the newest first
    bool handled = false;
    for (auto& l : snapshot) {
        if (l->removed) continue;
        // The listener may remove itself; the entry (and its function) stays alive
        // through the snapshot until the call returns.
        e.target.reset();
        if (l->fn(e)) {
            handled = true;
            // Without this flag the remaining listeners still hear the event, and the answer tells
            // whether at least one handled it.
            if (stopWhenHandled) break;
        }
    }
    return handled;
}

void Runtime::clear() {
    // Flagging first also stops a delivery in progress from calling the rest.
    for (auto& e : entries()) e->removed = true;
    entries().clear();
}

Subscription subscribe(const DisplayPtr& obj, const std::string& eventName, Listener fn) {
    if (!obj) return {};
    ListenerId id = obj->addEventListener(eventName, std::move(fn));
    // The weak pointer keeps the subscription from prolonging the object's life; if the object is
    // gone, its listeners went with it.
    return Subscription([w = WeakDisplay(obj), eventName, id] {
        if (auto o = w.lock()) o->removeEventListener(eventName, id);
    });
}

} // namespace engine
