#include "scripts/world/Gravity.h"

#include <algorithm>
#include <cmath>

namespace clovo::Gravity {

Field::Field(WorldGroup& world) {
    sources_.reserve(world.numChildren());
    for (const engine::DisplayPtr& child : world.children()) {
        auto* o = dynamic_cast<SpaceObject*>(child.get());
        if (!o || o->mass == 0) continue;
        sources_.push_back({o, o->x, o->y, o->radius, o->mass, o->is(ObjectType::Asteroid)});
    }
}

Force Field::on(Mover& body, Mover* cow) const {
    Force f;
    const bool bodyIsAsteroid = body.is(ObjectType::Asteroid);
    for (const Source& s : sources_) {
        if (s.object == &body) continue;
        double dx = s.x - body.x, dy = s.y - body.y;
        double r = std::sqrt(dx * dx + dy * dy);
        double d = std::max(r, s.radius);
        if (s.asteroid) {
            // Asteroids attract nothing; two that touched lose their mark once apart.
            auto* other = static_cast<Mover*>(s.object);
            if (bodyIsAsteroid && other->isBodyActive && other->inContactWith.hasMark(body) &&
                d > s.radius + body.radius + kReleaseMargin)
                other->inContactWith.setMark(body, false);
            continue;
        }
        double force = G * body.mass * s.mass / (d * d);
        // Along the unit vector towards the source (the sine and cosine of atan2(dx, dy));
        // straight along +y when the body sits on its centre.
        if (r > 0) {
            f.forceX += force * dx / r;
            f.forceY += force * dy / r;
        } else {
            f.forceY += force;
        }
    }
    if (bodyIsAsteroid && cow) {
        double d = std::max(std::hypot(cow->x - body.x, cow->y - body.y), cow->radius);
        if (d > cow->radius + body.radius + kReleaseMargin && cow->isBodyActive && cow->inContactWith.hasMark(body))
            cow->inContactWith.setMark(body, false);
    }
    return f;
}

Force compute(WorldGroup& world, Mover& body, Mover* cow) { return Field(world).on(body, cow); }

} // namespace clovo::Gravity
