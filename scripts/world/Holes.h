#pragma once
// Black holes, white holes and wormholes: small sensor bodies with large swirling images.
// A black hole pulls with a very large mass and swallows any mover reaching its core; a
// white hole has the same mass negated, so the gravity sum pushes movers away; a wormhole
// pair carries a mover that enters one end to the other (500 ms in, 500 ms out) and gives
// it back the velocity it entered with.

#include "scripts/world/Magrathea.h"

#include <memory>
#include <optional>

namespace clovo {

class Hole : public SpaceObject {
  public:
    engine::TimerHandle particleTimer;

  protected:
    bool accepts(const Mover&) const override { return true; }
};

class BlackHole : public Hole {
  protected:
    void firstContact(Mover& m) override;
};

class WhiteHole : public Hole {
  protected:
    void firstContact(Mover& m) override;
};

class WormHole : public SpaceObject {
  public:
    std::weak_ptr<WormHole> twin;
    static constexpr double kPassageMs = 500; // each way

  protected:
    bool accepts(const Mover&) const override { return true; }
    void firstContact(Mover& m) override;
    void lastContact(Mover& m) override { m.doNotTeleport = false; }
};

namespace Holes {
std::shared_ptr<Hole> buildBlackHole(WorldGroup& world, double x, double y, std::optional<double> spin);
std::shared_ptr<Hole> buildWhiteHole(WorldGroup& world, double x, double y, std::optional<double> spin);
// The pair: the entry (mirrored) at the first point, the exit at the second.
std::pair<std::shared_ptr<WormHole>, std::shared_ptr<WormHole>>
buildWormHole(WorldGroup& world, double x1, double y1, double x2, double y2, std::optional<double> spin);
EmitterRecord swirlRecord(bool inverted, double holeWidth);
} // namespace Holes

} // namespace clovo
