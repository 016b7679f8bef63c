#pragma once
// The two goals of a level: cowbells the cow collects (each bursts into stardust and is
// counted by the level scene) and the grass planet, whose first touch by the cow wins the
// level (asteroids crash on it).

#include "scripts/world/Satellites.h"

#include <functional>
#include <memory>

namespace clovo {

class CowBell : public SpaceObject {
  public:
    std::function<void()> onCollected;
    bool collected = false;
    // The burst and the removal 700 ms later; the bell stops attracting at once.
    void destroy();

  protected:
    bool accepts(const Mover&) const override { return true; }
    void firstContact(Mover& m) override;
};

class GrassPlanet : public Orbited {
  public:
    std::function<void()> onReached;
    bool reached = false;

  protected:
    bool accepts(const Mover&) const override { return true; }
    void firstContact(Mover& m) override;
};

namespace Goals {
std::shared_ptr<CowBell> buildCowBell(WorldGroup& world, double x, double y, std::function<void()> onCollected);
std::shared_ptr<GrassPlanet> buildGrassPlanet(WorldGroup& world, double x, double y,
                                              const std::map<int, MoonDescription>& moons,
                                              const std::vector<double>& rings, std::function<void()> onReached);
EmitterRecord stardustRecord();
} // namespace Goals
} // namespace clovo
