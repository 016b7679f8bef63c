#pragma once
// What every object in a level's world is: a display group with a physics body that hears
// its own contacts, and the fields the level scene and the other objects read on it
// (its type, body radius, mass for gravity, and for planets and moons their looks).
//
// Kinds handle their contacts by overriding onCollision (engine::BodyGroup), so a planet
// or a cowbell reacts to what touches it without any dispatch on names. The type words
// of the level file and the game's data ("planet", "cowBell", ...) are parsed once where
// they are read; inside the game the type is an ObjectType.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Physics.h"

namespace clovo {

enum class ObjectType {
    None, // a helper without a type word (a planet's anchor, a moon's orbit)
    Planet,
    Sun,
    BlackHole,
    WhiteHole,
    WormHole,
    Moon,
    Ring,
    Asteroid,
    CowBell,
    GrassPlanet,
    Clovo, // the cow
    Flare, // a sun's flare head and bubbles
};

// The type word: "planet", "sun", "blackHole", "whiteHole", "wormHole", "moon", "ring",
// "asteroid", "cowBell", "grassPlanet", "clovo", "flare"; "" for None.
std::string_view objectTypeName(ObjectType type);
// The type of a type word; nullopt for any other text (also for "").
std::optional<ObjectType> parseObjectType(std::string_view word);

// What a planet is made of: rock, rubber or gas.
enum class Composition { Regular, Rubber, Gas };
std::string_view compositionName(Composition c); // "regular", "rubber", "gas"
std::optional<Composition> parseComposition(std::string_view word);

class WorldObject : public engine::BodyGroup {
  public:
    WorldObject() = default;
    explicit WorldObject(ObjectType type) : objectType(type) {}

    ObjectType objectType = ObjectType::None;
    double radius = 0;                      // the body's radius (a ring: its outer radius)
    double mass = 0;                        // for gravity; 0 attracts nothing, negative repels
    std::optional<Composition> composition; // planets only
    engine::DisplayPtr image;               // the visual child (an image, or a group of layers)
    std::string color;                      // name of the regular colour tinting the filling
    engine::DisplayPtr reflection;          // a rubber planet's highlight

    bool is(ObjectType type) const { return objectType == type; }

    // The world object behind a display object: nullptr when it is none (a plain helper
    // with a body, or nothing).
    static std::shared_ptr<WorldObject> of(const engine::DisplayPtr& object);
    // The other side of a contact as a world object, or nullptr.
    static std::shared_ptr<WorldObject> other(const engine::Collision& c) { return of(c.other); }
};

using WorldObjectPtr = std::shared_ptr<WorldObject>;

} // namespace clovo
