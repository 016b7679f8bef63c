/*
 * Answers every edition question from one constant table, kEditions. editionFacts picks a row by
 * the enum's value, and the key and name functions read that row. parseEdition goes the other way,
 * from name to edition, and storeIds puts the name into the paths it looks up in the
 * configuration.
 */
#include "scripts/foundation/Edition.h"

#include "scripts/foundation/Config.h"

namespace clovo {

Edition flavor = Edition::full;

namespace {

constexpr EditionFacts kEditions[] = {
    {Edition::full, "full", 4, 24, false, false, {0, 36, 72, 108}, Edition::full},
    {Edition::free, "free", 4, 24, true, false, {0, 36, 72, 108}, Edition::full},
    {Edition::lite, "lite", 2, 8, true, true, {0, 12, 0, 0}, Edition::free},
};

} // namespace

// The enum's value is the row index, so the table rows must keep the enum's order.
const EditionFacts& editionFacts(Edition e) { return kEditions[static_cast<int>(e)]; }

const std::array<Edition, 3>& allEditions() {
    static constexpr std::array<Edition, 3> all{Edition::full, Edition::free, Edition::lite};
    return all;
}

std::optional<Edition> parseEdition(std::string_view name) {
    for (const EditionFacts& f : kEditions)
        if (f.name == name) return f.edition;
    return std::nullopt;
}

std::string storedKey(Edition e, std::string_view baseKey) {
    std::string key(baseKey);
    return editionFacts(e).liteKeys ? key + "_lite" : "grp." + key;
}

bool ownsKey(Edition e, std::string_view key) {
    // The length test comes first: on a shorter key the unsigned size() - 5 would wrap and substr
    // would throw.
    if (editionFacts(e).liteKeys) return key.size() >= 5 && key.substr(key.size() - 5) == "_lite";
    return key.size() >= 4 && key.substr(0, 4) == "grp.";
}

StoreIds storeIds(Edition e) {
    const Config& c = Config::get();
    const std::string base = "/editions/" + std::string(editionName(e)) + "/";
    return {c.integer(base + "appleID"), c.text(base + "bundleID"), c.text(base + "androidID")};
}

} // namespace clovo
