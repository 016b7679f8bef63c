#pragma once
// The gravity every massive child of the world group exerts on a mover, summed in group
// order: F = G m M / d^2 towards each attractor, d never less than the attractor's
// radius (a body on an attractor's centre is pushed along +y). Objects of mass 0 and
// asteroids attract nothing; a negative mass repels. Asteroids' contact marks are
// released here once their surfaces are more than 2 apart.

#include "scripts/world/Magrathea.h"

#include <vector>

namespace clovo::Gravity {

inline constexpr double G = 0.006674;
inline constexpr double kReleaseMargin = 2;

// The world's massive children as they stand this frame: built once a frame, it answers
// the force on the cow and on every asteroid without walking the group again. Valid
// until the world's children change.
class Field {
  public:
    explicit Field(WorldGroup& world);
    // The force on `body`; `cow` (may be null) is the level's cow, whose mark for an
    // asteroid body is released as well.
    Force on(Mover& body, Mover* cow = nullptr) const;

  private:
    struct Source {
        SpaceObject* object;
        double x, y, radius, mass;
        bool asteroid;
    };
    std::vector<Source> sources_;
};

// The same for one body (a Field made for the call).
Force compute(WorldGroup& world, Mover& body, Mover* cow = nullptr);

} // namespace clovo::Gravity
