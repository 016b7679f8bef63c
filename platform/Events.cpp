#include "platform/Events.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

namespace {
struct Entry {
    std::string event;
    ListenerId id;
    Listener fn;
    bool removed = false;
};

std::vector<std::shared_ptr<Entry>>& entries() {
    static std::vector<std::shared_ptr<Entry>> v;
    return v;
}

ListenerId nextId = 1;

void sweep() {
    std::erase_if(entries(), [](const auto& e) { return e->removed; });
}
} // namespace

ListenerId Runtime::addEventListener(const std::string& eventName, Listener fn) {
    auto e = std::make_shared<Entry>(Entry{eventName, nextId++, std::move(fn)});
    entries().push_back(e);
    return e->id;
}

void Runtime::removeEventListener(const std::string& eventName, ListenerId id) {
    for (auto& e : entries())
        if (e->id == id && e->event == eventName) e->removed = true;
    sweep();
}

void Runtime::removeEventListener(ListenerId id) {
    for (auto& e : entries())
        if (e->id == id) e->removed = true;
    sweep();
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
    bool handled = false;
    for (auto& l : snapshot) {
        if (l->removed) continue;
        // The listener may remove itself; the entry (and its function) stays alive
        // through the snapshot until the call returns.
        e.target.reset();
        if (l->fn(e)) {
            handled = true;
            if (stopWhenHandled) break;
        }
    }
    return handled;
}

void Runtime::clear() {
    for (auto& e : entries()) e->removed = true;
    entries().clear();
}

} // namespace engine
