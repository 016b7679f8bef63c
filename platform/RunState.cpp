#include "platform/RunState.h"

#include <algorithm>

namespace engine::runState {

namespace {

struct Entry {
    std::string name;
    std::function<void()> reset;
    Layer layer;
};

// Built on first use, so registrations from other files' static initialisers find it.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

std::vector<const Entry*> ordered() {
    std::vector<const Entry*> out;
    for (Layer layer : {Layer::game, Layer::engine})
        for (const Entry& e : entries())
            if (e.layer == layer) out.push_back(&e);
    return out;
}

} // namespace

bool add(const std::string& name, std::function<void()> reset, Layer layer) {
    auto& list = entries();
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
    if (it != list.end())
        *it = {name, std::move(reset), layer};
    else
        list.push_back({name, std::move(reset), layer});
    return true;
}

void resetAll() {
    // A reset may register nothing new, but copy the functions all the same: the list must
    // not change under the loop.
    std::vector<std::function<void()>> todo;
    for (const Entry* e : ordered()) todo.push_back(e->reset);
    for (auto& f : todo)
        if (f) f();
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Entry* e : ordered()) out.push_back(e->name);
    return out;
}

} // namespace engine::runState
