#pragma once
// Asteroids: small rocks that start with one push and then fall under the gravity of
// everything massive (they attract nothing). They knock the cow about, crash on planets,
// moons, suns and the grass planet, are swallowed by holes, pass through wormholes and gas
// planets, and vanish when they leave the level. A swarm spawns asteroids again and again
// from a point 20 outside the level's edge, on the line from the level's centre through
// the described position.

#include "scripts/world/Gravity.h"
#include "scripts/world/Magrathea.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

class Asteroid : public Mover {
  public:
    std::string ID;
    bool doNotDestroy = false; // a swarm asteroid that has not yet entered the level
    double levelWidth = 0, levelHeight = 0;
    std::weak_ptr<WorldGroup> world;
    bool destroyed = false;
    int impactsSounded = 0; // "impact_asteroid" sounds this asteroid started

    // The frame: the entry check, the exit check (destroy), the mover frame step.
    void update();
    // Out of the registry, fading out over 500 ms, then removed.
    void destroy() override;

    void onCollision(const engine::Collision& c) override;
};
using AsteroidPtr = std::shared_ptr<Asteroid>;

struct AsteroidParams {
    double x = 0, y = 0;
    std::string cls;          // "small", "medium", "big" or "random"
    std::optional<double> spin;
    bool randomSpin = false;  // a new whole number -50..50 per asteroid
    double force = 0, direction = 0;
    double spread = 0;        // width of the spawn line across the push
    bool protect = false;     // doNotDestroy until it has entered the level
};

struct SwarmParams {
    std::vector<double> interval; // one or two times in ms (taken in order)
    int number = 0;               // 0: without end
    double spread = 0, delay = 0;
};

namespace Asteroids {

// The push multiplier of a size drawn for class "random" (medium 1).
double randomSizeMultiplier(SizeClass s);

// One asteroid into the world group and its registry.
AsteroidPtr make(WorldGroup& world, const AsteroidParams& p, double levelWidth, double levelHeight);

// The swarm's spawn point for a described position in a level of W x H.
engine::Point spawnPoint(double x, double y, double levelWidth, double levelHeight);

// Starts a swarm (its spawn steps run on the tween-and-timer manager).
void startSwarm(WorldGroup& world, const AsteroidParams& asteroid, const SwarmParams& swarm, double levelWidth,
                double levelHeight);

// What addObject runs for "asteroid".
void build(WorldGroup& world, const ObjectDescription::Params& p, double levelWidth, double levelHeight);

// The level scene's asteroid pass of a frame: every live asteroid in the registry gets its
// gravity from the field, then its update with the time factor. `cow` may be null.
void updateAll(WorldGroup& world, const Gravity::Field& field, Mover* cow = nullptr);

} // namespace Asteroids
} // namespace clovo
