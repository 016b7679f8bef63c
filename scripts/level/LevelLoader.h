#pragma once
// Reads one level file ("levels/galaxy<G>_level<L>.oel", XML) and turns it into what the
// level scene needs: the level's size, the cow's start point, the ordered list of object
// descriptions for the object factory, the tutorial panel range, whether dark matter is
// off, and which sound effects the level can produce.
//
// A missing or malformed file (unreadable XML, no width or height, a wormhole without
// its exit, a planet name without a size class, no grass planet, more than three
// cowbells) gives one console line naming the file and the problem, and a result whose
// `ok` is false: an empty level the caller can report.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scripts/kit/Sound.h"
#include "scripts/world/WorldObject.h"

namespace clovo {

struct LevelPoint {
    double x = 0, y = 0;
};

struct MoonDescription {
    std::optional<double> distance, angle, rotationalSpeed;
};

struct FlareDescription {
    std::vector<double> directions; // angles > 0, in attribute order
    std::optional<double> magnitude, intensity, interval, delay;
};

struct SwarmDescription {
    std::vector<std::optional<double>> interval; // swarmInterval1, swarmInterval2
    std::optional<double> number, spread, delay;
};

// One object of the level, as the object factory consumes it.
struct ObjectDescription {
    // GrassPlanet, Planet, Sun, BlackHole, WhiteHole, WormHole, Asteroid or CowBell
    ObjectType objectType = ObjectType::None;
    struct Params {
        std::vector<LevelPoint> pos;      // one point; a wormhole has entrance then exit
        std::string cls;                  // "class": "small" "medium" "big" (planets, suns);
                                          // the attribute text for asteroids
        std::optional<double> rotationalSpeed;
        bool randomRotation = false;      // asteroids: rotationalSpeed is "random"
        Composition composition = Composition::Regular; // planets
        std::map<int, MoonDescription> moons;   // slot 1..4
        std::vector<double> rings;        // spin per slot, slot 1 closest; 0 = no ring
        std::map<int, FlareDescription> flares; // slot 1..4
        std::optional<double> initialForce, initialDirection;
        std::optional<SwarmDescription> swarm; // absent: the empty record
    } params;

    const LevelPoint& position() const { return params.pos.front(); }
};

struct LevelData {
    bool ok = false;
    std::vector<ObjectDescription> objects; // asteroids last, in their own order
    double width = 0, height = 0;
    std::optional<int> firstTutorial, lastTutorial;
    LevelPoint cowStart;
    Sound::Needs soundUse;                  // effect -> the level can produce it (Sound::load takes it)
    bool disableDarkMatter = false;
};

namespace LevelLoader {

// The heads-up display has three bell slots.
inline constexpr long kMaxCowBells = 3;

// The file of a galaxy and level given as decimal text.
std::string levelPath(const std::string& galaxy, const std::string& level);

// Reads and parses the level file. A galaxy or level that is not text counts as "1".
LevelData load(const std::string& galaxy, const std::string& level);
LevelData load(const nlohmann::json& galaxy, const nlohmann::json& level);

// Parses level XML; `fileName` names the file in console lines.
LevelData parse(const std::string& xmlText, const std::string& fileName);

// The sound-use table a level starts from.
Sound::Needs initialSoundUse();

} // namespace LevelLoader
} // namespace clovo
