#include "scripts/kit/Localizer.h"

#include "platform/RunState.h"
#include "platform/Device.h"
#include "platform/Log.h"

#include <string_view>
#include <unordered_map>

namespace clovo::Localizer {

namespace {

struct State {
    bool chosen = false;
    std::string language = "en";
};
State& state() {
    static State s;
    return s;
}

const std::unordered_map<std::string_view, const Entry*>& index() {
    static const std::unordered_map<std::string_view, const Entry*> map = [] {
        std::unordered_map<std::string_view, const Entry*> m;
        for (const Entry& e : table()) m.emplace(e.key, &e);
        return m;
    }();
    return map;
}

const Entry* findEntry(const std::string& key) {
    auto& m = index();
    auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}

} // namespace

const std::string& language() {
    State& s = state();
    if (!s.chosen) {
        // Exactly "de" gives German; every other language (or none) reads English.
        s.language = engine::device::language() == "de" ? "de" : "en";
        s.chosen = true;
    }
    return s.language;
}

void reset() { state() = {}; }

std::optional<Localization> lookup(const std::string& key, const std::string& lang) {
    const Entry* e = findEntry(key);
    if (!e) return std::nullopt;
    return lang == "de" ? e->de : e->en;
}

std::optional<Localization> getLocalization(const std::string& key) {
    const std::string& lang = language();
    if (const Entry* e = findEntry(key)) return lang == "de" ? e->de : e->en;
    engine::log("There's no translation on file for the text key '" + key + "'");
    return std::nullopt;
}

std::string textFor(const std::string& key) {
    // A missing key shows as itself, so a forgotten entry is visible on screen and the
    // console line above says which one it is.
    if (auto l = getLocalization(key)) return l->text;
    return key;
}

const bool kRunStateRegistered = engine::runState::add("Localizer", reset);

} // namespace clovo::Localizer
