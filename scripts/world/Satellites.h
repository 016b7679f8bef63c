#pragma once
// Moons and rings. A moon is welded to an invisible spinning orbit centred on its planet
// and kills a mover that hits it; a ring is a turning sensor band around its planet that,
// while a mover touches it, ties the mover to the planet's anchor with a springy distance
// joint and drags it along (the drag and the spring tuning are in Mover::forceStep).

#include "scripts/level/LevelLoader.h"
#include "scripts/world/SpaceObject.h"

#include <map>
#include <memory>
#include <vector>

namespace clovo {

class WorldGroup;

// A planet or the grass planet: what moons and rings hang on.
class Orbited : public SpaceObject {
  public:
    std::shared_ptr<SpaceObject> anchor;               // made when the planet has rings
    std::shared_ptr<SpaceObject> orbit;                // the last moon's orbit
    std::vector<std::shared_ptr<SpaceObject>> orbits;  // every moon's orbit, for the planet's life
    std::vector<std::weak_ptr<SpaceObject>> moons, rings;
};

class Moon : public SpaceObject {
  public:
    engine::JointPtr anchor; // the weld to its orbit
  protected:
    bool accepts(const Mover&) const override { return true; }
    void firstContact(Mover& m) override;
};

class Ring : public SpaceObject {
  public:
    std::weak_ptr<Orbited> planet;
    double innerRadius = 0;
    RingSize size;
    void onCollision(const engine::Collision& c) override;

  private:
    void makeJoint(const std::shared_ptr<Mover>& m);
};

namespace Satellites {

// Moons by their slot numbers (a gap in the slots is skipped, not an end), then the
// rings of the slots whose spin is not 0. Rings need the planet's anchor, made here.
void build(WorldGroup& world, Orbited& planet, const std::map<int, MoonDescription>& moons,
           const std::vector<double>& rings, SizeClass size);

std::shared_ptr<Moon> buildMoon(WorldGroup& world, Orbited& planet, double distance, double angle, double spin);
std::shared_ptr<Ring> buildRing(WorldGroup& world, Orbited& planet, int sizeIndex, double spin, bool innerEdge,
                                bool outerEdge);

} // namespace Satellites
} // namespace clovo
