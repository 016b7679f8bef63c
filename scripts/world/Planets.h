#pragma once
// Planets: rock (solid, decorated, with volcanoes; a mover that hits it crashes), rubber
// (solid and bouncy, decorated, wobbles like jelly when hit, with a highlight that keeps
// one orientation on screen) and gas (a sensor the mover flies through, pushed along its
// heading and puffing in the planet's colour).

#include "scripts/world/Satellites.h"

#include <memory>
#include <optional>

namespace clovo {

class Planet : public Orbited {
  public:
    SizeClass size = SizeClass::Medium;
    int variant = 1; // 1..3 (a, b, c)
    std::shared_ptr<EmitterRecord> volcanoRecord;
    engine::TimerHandle volcanoTimer;
    std::optional<int> volcanoSlot;

    // A mover enters a gas planet (also used when it leaves one while inside another).
    void enterGas(Mover& m);
    void startVolcanoCycle(double delayMs);

  protected:
    void firstContact(Mover& m) override;
    void lastContact(Mover& m) override;

  private:
    void wobble(double s, bool squash, double ms);
};

// The highlight of a rubber planet: an image above the planet, at its centre, that does
// not turn. It has no body and no mass.
class Reflection : public SpaceObject {};

namespace Planets {

struct PlanetParams {
    double x = 0, y = 0;
    SizeClass size = SizeClass::Medium;
    std::optional<double> spin;
    Composition composition = Composition::Regular;
    std::map<int, MoonDescription> moons;
    std::vector<double> rings;
};
std::shared_ptr<Planet> build(WorldGroup& world, const PlanetParams& p);

// Trees, flowers and blossoms on a rock or rubber planet, within its building area.
void decorate(Planet& planet, std::vector<double> area);

// The gas puff record in a colour.
EmitterRecord gasRecord(const std::string& color);

} // namespace Planets
} // namespace clovo
