#pragma once
// The game's three editions and everything that differs between them, in one table:
//
//   edition  galaxies  levels a galaxy  adverts  stored keys        cowbells to open galaxy 2, 3, 4  upgrade to
//   full     4         24               no       "grp." + base key  36, 72, 108                      (itself)
//   free     4         24               yes      "grp." + base key  36, 72, 108                      full
//   lite     2         8                yes      base key + "_lite" 12                               free
//
// The store ids of each edition (numeric app-store id, iOS bundle id, Android package id)
// are configuration: storeIds() reads them from config.json.
//
// The edition's name ("full", "free", "lite") is how the edition file, the save record and
// the command line spell it; parseEdition turns that text into an Edition once, where it
// is read. Game code asks the table (editionFacts(flavor).adverts) instead of comparing
// names.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace clovo {

enum class Edition { full, free, lite };

struct EditionFacts {
    Edition edition;
    std::string_view name;      // as the edition file and the save record write it
    int galaxies;
    int levelsPerGalaxy;
    bool adverts;
    bool liteKeys;              // stored keys: base key + "_lite" (true) or "grp." + base key
    std::array<int, 4> cowBellsToUnlock; // per galaxy, galaxies beyond `galaxies` unused
    Edition upgrade;            // the edition whose store page "get the bigger game" opens
};

const EditionFacts& editionFacts(Edition e);
inline std::string_view editionName(Edition e) { return editionFacts(e).name; }
// The edition of that name, or nothing for any other text.
std::optional<Edition> parseEdition(std::string_view name);
// Every edition, in table order.
const std::array<Edition, 3>& allEditions();

// An achievement's or leaderboard's key as this edition stores it ("pull_my_tail" ->
// "grp.pull_my_tail" or "pull_my_tail_lite").
std::string storedKey(Edition e, std::string_view baseKey);
// Whether a stored key is in this edition's form.
bool ownsKey(Edition e, std::string_view storedKey);

struct StoreIds {
    long long appleID = 0;  // numeric app-store id
    std::string bundleID;   // iOS bundle id
    std::string androidID;  // Android package id
};
// The edition's store ids from the build's configuration.
StoreIds storeIds(Edition e);

// The edition in force: set once by start-up from DataManager::initialize().
extern Edition flavor;

} // namespace clovo
