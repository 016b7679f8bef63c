#pragma once
// The object factory: the catalogue of every kind of object a level can hold, the common
// builder that turns an entry into a display group with a physics body, and addObject,
// through which the level scene builds each object description of the level file into
// the world group.
//
// Kinds built here: planets (rock, rubber, gas; with moons and rings), cowbells and the
// grass planet; suns (Sun), holes and wormholes (Holes) and asteroids (Asteroid) have
// their own modules. Further kinds slot into the dispatch table of Magrathea.cpp.

#include "scripts/level/LevelLoader.h"
#include "scripts/world/Catalogue.h"
#include "scripts/world/SpaceObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

// The level scene's world group: every world object is one of its children; the
// asteroids are also listed by their ids.
class WorldGroup : public engine::Group {
  public:
    std::map<std::string, std::weak_ptr<Mover>> asteroids;
};
using WorldPtr = std::shared_ptr<WorldGroup>;

namespace Magrathea {

// The catalogue (dark matter reads the black hole's entry).
const Catalogue& objects();

// Refills the wormhole colour pool (once before a level's objects are built).
void setupWormHoleClasses();
// Draws a wormhole pair's colour from the pool; once all 19 are drawn, the drawn colours
// come round again in the order they were drawn (nothing before a refill).
std::optional<std::string> drawWormHoleColor();

// Builds one described object into the world group. The callback is the cowbell's
// collect and the grass planet's reach callback (called once each). Answers the grass
// planet; nothing for the other kinds. Unknown types build nothing.
std::shared_ptr<SpaceObject> addObject(WorldGroup& world, ObjectType objectType,
                                       const ObjectDescription::Params& params, double levelWidth, double levelHeight,
                                       std::function<void()> callback = {});

// The common builder: an object of type T for a catalogue entry whose image is `src`
// (one name), at the position, turning at the spin rule's spin, inserted into the world
// group with its body. `colorClass` is a wormhole pair's colour.
struct BuildOptions {
    std::optional<double> spin;
    std::string src;
    std::string colorClass;
};
template <class T>
std::shared_ptr<T> createObject(WorldGroup& world, double x, double y, const CatalogueEntry& entry,
                                const BuildOptions& options);
// The parts of createObject, for builders with their own object types.
void buildObject(SpaceObject& o, WorldGroup& world, double x, double y, const CatalogueEntry& entry,
                 const BuildOptions& options);

// The body of a world object (kinematic or dynamic circle of the entry's material).
engine::FixtureDef fixtureFor(const CatalogueEntry& e, double radius);

// The regular colour list (the tint draws of planets, moons and rings).
const std::vector<std::string>& regularColorNames();
std::string randomRegularColor();

// The asteroid counter ("asteroid1", "asteroid2", ... over the whole run).
std::string nextAsteroidID();

// Back to the start state (the colour pool and the asteroid counter; tests).
void reset();

} // namespace Magrathea

template <class T>
std::shared_ptr<T> Magrathea::createObject(WorldGroup& world, double x, double y, const CatalogueEntry& entry,
                                           const BuildOptions& options) {
    auto o = std::make_shared<T>();
    buildObject(*o, world, x, y, entry, options);
    return o;
}

} // namespace clovo
