#pragma once
// The build's configuration: store ids of the three editions, the network test host,
// game-service ids, advert ids, the social links, the website pages and the info
// screen's credits (its notice line and the names it thanks). Read once from
// "config.json" in the resource folder; a missing or mistyped key (or a number out of
// range) falls back to the built-in default with one console line per key.

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace clovo {

class Config {
public:
    static Config& get();

    // Reads config.json from the resource folder (again). Called by start-up.
    void load();
    // Uses this JSON text instead of the file (tests).
    void loadFromText(const std::string& text);

    // Values by JSON pointer, e.g. "/networkTest/host", "/editions/lite/appleID".
    std::string text(const std::string& pointer) const;
    // The texts of a list ("/credits/thanks"); entries that are not texts are left out.
    std::vector<std::string> texts(const std::string& pointer) const;
    long long integer(const std::string& pointer) const;

    // The built-in defaults, the same shape as config.json.
    static const nlohmann::json& defaults();

private:
    Config();
    nlohmann::json fromFile_;
    bool loaded_ = false;
    mutable std::set<std::string> reported_; // keys whose fallback has been reported
    const nlohmann::json* lookup(const std::string& pointer, bool integer) const;
};

} // namespace clovo
