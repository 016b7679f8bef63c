#pragma once
// The catalogue of every kind of object a level can hold: image, size, body and material.
// The game's mass of an object is density x pi x radius^2 in level units (see
// Magrathea.h for how it relates to the physics engine's mass).

#include "platform/Physics.h"
#include "scripts/world/WorldObject.h"

#include <array>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

enum class SizeClass { Small, Medium, Big };

// "small", "medium", "big"; anything else is `fallback`.
SizeClass sizeClassFrom(const std::string& name, SizeClass fallback = SizeClass::Medium);
const char* sizeName(SizeClass s);

struct Volcano {
    double distance = 0; // beyond the planet's radius
    double angle = 0;
};

struct CatalogueEntry {
    std::vector<std::string> src; // one base name, or three variants (a, b, c)
    double width = 0, height = 0;
    double radius = 0;
    engine::BodyType bodyType = engine::BodyType::Kinematic;
    double density = 0, friction = 0;
    std::optional<double> bounce; // none: the physics engine's default restitution
    bool isSensor = false;
    ObjectType objectType = ObjectType::None;
    std::optional<Composition> composition;       // planets
    std::vector<std::vector<double>> buildingArea; // per variant (one list when one image)
    std::vector<std::vector<Volcano>> volcanos;    // per variant (rock planets)

    double mass() const { return density * std::numbers::pi * radius * radius; }
};

struct SizedEntries {
    CatalogueEntry small, medium, big;
    const CatalogueEntry& operator[](SizeClass s) const {
        return s == SizeClass::Small ? small : s == SizeClass::Big ? big : medium;
    }
};

struct Catalogue {
    struct Planets {
        SizedEntries regular, rubber, gas;
        const SizedEntries& operator[](Composition c) const {
            return c == Composition::Rubber ? rubber : c == Composition::Gas ? gas : regular;
        }
    } planet;
    SizedEntries sun;
    CatalogueEntry blackHole, whiteHole, wormHole, moon, ring;
    SizedEntries asteroid;
    CatalogueEntry cowBell, grassPlanet;
};

// The catalogue itself (Magrathea::objects() hands it out).
const Catalogue& catalogue();

// Ring geometry for a size index 1..9: image side D = 128 + (k - 1) x 32, outer radius
// D / 2, inner radius D / 2 - 16.
struct RingSize {
    int index = 1;
    double side = 128, outer = 64, inner = 48;
};
RingSize ringSize(int index);

// Ring slots of a planet (small and the grass planet 9, medium 8, big 7) and the size
// index of slot i (i, i + 1, i + 2).
int ringSlots(SizeClass s);
int ringIndex(SizeClass s, int slot);

} // namespace clovo
