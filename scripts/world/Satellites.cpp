/*
 * Builds a planet's moons and rings, and ties movers to the planets whose rings they touch. build
 * makes a moon with its spinning orbit for each described slot, then one invisible anchor and a
 * ring for each slot with a spin. In flight, a ring counts its overlapping parts in the mover's
 * contact table and the rings touched per planet in a RingHold. The first ring asks for a joint to
 * the anchor, and leaving the last one removes it. The anchor must be made before the rings, since
 * makeJoint gives up without it.
 */
#include "scripts/world/Satellites.h"

#include "platform/Random.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/world/Magrathea.h"

#include <cmath>

namespace clovo {

namespace {
constexpr int kRingParts = 32;
// 360 / 32 = 11.25 degrees for each part.
constexpr double kRingPartDegrees = 360.0 / kRingParts;

// An invisible object of no mass with a kinematic sensor circle: a planet's anchor (in
// the world group) or a moon's orbit (in no group: the gravity sum never sees it, and its
// planet keeps it alive).
std::shared_ptr<SpaceObject> helperBody(WorldGroup* world, const std::string& name, double x, double y, double r) {
    auto o = std::make_shared<SpaceObject>();
    o->name = name;
    o->radius = r;
    o->mass = 0;
    o->x = x, o->y = y;
    if (world) world->insert(o);
    o->addBody({.type = engine::BodyType::Kinematic,
                .fixtures = {{.shape = engine::CircleShape{.radius = r}, .density = 0, .friction = 0, .bounce = 0,
                              .isSensor = true}}});
    return o;
}

// An unknown colour name leaves the object's fill as it was.
void tint(engine::DisplayObject& o, const std::string& name) {
    if (const ColorRecord* c = ColorPalette::find(name))
        o.setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b));
}
} // namespace

// Touching two moons ends a mover once: crash ignores a further regular hit while its dust or
// destroy timer is set.
void Moon::firstContact(Mover& m) { crash(m, CrashKind::Regular, this); }

// Frequency 1 and damping 0.1 are only the start: Mover::forceStep retunes the joint's length and
// frequency while the mover touches rings, but leaves the damping alone.
void Ring::makeJoint(const std::shared_ptr<Mover>& m) {
    auto p = planet.lock();
    if (!p || !p->anchor || !m->body || !p->anchor->body) return;
    Mover::RingHold& h = m->ringHoldFor(*p);
    h.joint = engine::Physics::get().addJoint(engine::DistanceJointDef{.a = m->body,
                                                                       .b = p->anchor->body,
                                                                       .anchorA = {m->x, m->y},
                                                                       .anchorB = {p->anchor->x, p->anchor->y},
                                                                       .frequency = 1,
                                                                       .dampingRatio = 0.1});
}

void Ring::onCollision(const engine::Collision& col) {
    auto m = std::dynamic_pointer_cast<Mover>(col.other);
    auto p = planet.lock();
    if (!handlesContacts || !m || !p || !accepts(*m)) return;
    if (col.began()) {
        // The band is made of many parts and a mover can overlap several, so only the first part
        // counts as entering the ring.
        if (m->inContactWith.add(*this) != 1) return;
        Mover::RingHold* held = m->ringHold(*p);
        int c = held ? held->contacts : 0;
        // c is the number of this planet's rings touched before this one. Only the first asks for
        // a joint; further rings share it.
        if (c == 0 && !m->ringJoint(*p)) {
            std::weak_ptr<Mover> wm = m;
            std::weak_ptr<Ring> wr = std::static_pointer_cast<Ring>(selfPtr());
            defer([wm, wr] {
                auto mv = wm.lock();
                auto r = wr.lock();
                if (!mv || !r) return;
                auto pl = r->planet.lock();
                if (!pl) return;
                // Only while the mover still touches one of the planet's rings, and once.
                Mover::RingHold* h = mv->ringHold(*pl);
                if (!h || h->contacts <= 0 || mv->ringJoint(*pl)) return;
                r->makeJoint(mv);
            });
        }
        // Counted at once and not in the timer: if the mover leaves before the timer fires, the
        // hold is already gone and no joint is made.
        m->ringHoldFor(*p).contacts = c + 1;
    } else {
        // An end without a counted begin must not lower the number of rings touched.
        if (m->inContactWith.count(*this) <= 0) return;
        if (m->inContactWith.remove(*this) != 0) return;
        Mover::RingHold* h = m->ringHold(*p);
        // Without a hold c is -1 and takes the release branch, so h is never null in the else.
        // With two rings touched, leaving one gives 1 and keeps the joint; leaving the other gives
        // 0 and removes it.
        int c = (h ? h->contacts : 0) - 1;
        if (c <= 0) {
            if (auto j = m->ringJoint(*p)) engine::Physics::get().removeJoint(j);
            m->dropRingHold(*p);
        } else {
            h->contacts = c;
        }
    }
}

namespace Satellites {

std::shared_ptr<Moon> buildMoon(WorldGroup& world, Orbited& planet, double distance, double angle, double spin) {
    CatalogueEntry e = Magrathea::objects().moon;
    // Picks one of the first three looks, so the catalogue entry must list at least three.
    std::string src = e.src[static_cast<std::size_t>(engine::looks::random(1, 3) - 1)];
    // A moon never overlaps its planet.
    distance = std::max(distance, e.radius + planet.radius);
    double mx = planet.x + distance * std::cos(toRadians(angle));
    double my = planet.y + distance * std::sin(toRadians(angle));

    auto orbit = helperBody(nullptr, "orbit", planet.x, planet.y, distance);
    if (orbit->body) orbit->body->setAngularVelocity(spin);
    planet.orbits.push_back(orbit);
    planet.orbit = orbit;

    auto moon = Magrathea::createObject<Moon>(world, mx, my, e, {std::nullopt, src, ""});
    moon->name = "moon";
    // The weld is rigid: the moon circles the planet at the orbit's spin and keeps the same face
    // towards it.
    if (moon->body && orbit->body)
        moon->anchor = engine::Physics::get().addJoint(engine::WeldJointDef{.a = orbit->body, .b = moon->body, .anchor = {mx, my}});
    moon->handleContacts(true);
    planet.moons.push_back(moon);
    return moon;
}

// k is the size index from ringIndex, not the slot number; it selects both the radii and the image
// files.
std::shared_ptr<Ring> buildRing(WorldGroup& world, Orbited& planet, int k, double spin, bool inner, bool outer) {
    RingSize rs = ringSize(k);
    auto ring = std::make_shared<Ring>();
    ring->name = "ring";
    ring->size = rs;
    // selfPtr needs the planet to be owned by a shared_ptr already.
    ring->planet = std::static_pointer_cast<Orbited>(planet.selfPtr());
    std::string base = "ring_" + std::to_string(k);

    auto visual = std::make_shared<engine::Group>();
    ring->insert(visual);
    ring->image = visual;
    if (auto img = newImageRect(visual, base + ".gnp", rs.side, rs.side)) {
        ring->color = Magrathea::randomRegularColor();
        tint(*img, ring->color);
    }
    // One quarter image is mirrored into a full circle: 1 as drawn, 2 flipped vertically, 3 both
    // ways, 4 horizontally, all hinged on the bottom left corner.
    auto quarters = [&](const std::string& file, double size) {
        for (int q = 1; q <= 4; ++q) {
            auto img = newImageRect(visual, file, size, size, Anchor::BottomLeft);
            if (!img) continue;
            img->xScale = (q == 3 || q == 4) ? -1 : 1;
            img->yScale = (q == 2 || q == 3) ? -1 : 1;
        }
    };
    if (inner) quarters(base + "_inline.gnp", rs.side / 2 - 15);
    if (outer) quarters(base + "_outline.gnp", rs.side / 2);

    ring->x = planet.x, ring->y = planet.y;
    ring->objectType = ObjectType::Ring;
    // The ring stands in the world group, so mass 0 keeps it from adding to the gravity sum.
    ring->mass = 0;
    ring->radius = rs.outer;
    ring->innerRadius = rs.inner;
    ring->width = ring->height = 0;
    world.insert(ring);

    std::vector<engine::FixtureDef> parts;
    parts.reserve(kRingParts);
    // Box2D polygons must be convex, so the band is cut into four-cornered pieces. The last one
    // ends at 33 x 11.25 = 371.25 degrees, where the first begins, so the band closes.
    for (int j = 1; j <= kRingParts; ++j) {
        double a0 = toRadians(j * kRingPartDegrees), a1 = toRadians((j + 1) * kRingPartDegrees);
        parts.push_back({.shape = engine::PolygonShape{{{rs.outer * std::cos(a0), rs.outer * std::sin(a0)},
                                                        {rs.outer * std::cos(a1), rs.outer * std::sin(a1)},
                                                        {rs.inner * std::cos(a1), rs.inner * std::sin(a1)},
                                                        {rs.inner * std::cos(a0), rs.inner * std::sin(a0)}}},
                         .density = 0,
                         .friction = 0,
                         .bounce = 0});
    }
    ring->addBody({.type = engine::BodyType::Kinematic, .fixtures = parts, .angularVelocity = spin});
    // Sensor parts report contacts without pushing the mover away.
    if (ring->body) ring->body->setSensor(true);
    ring->handleContacts(true);
    planet.rings.push_back(ring);
    return ring;
}

void build(WorldGroup& world, Orbited& planet, const std::map<int, MoonDescription>& moons,
           const std::vector<double>& rings, SizeClass size) {
    // Moons by their slot numbers: moon 2 without moon 1 is still moon 2.
    for (const auto& [slot, m] : moons)
        buildMoon(world, planet, m.distance.value_or(0), m.angle.value_or(0), m.rotationalSpeed.value_or(0));

    bool any = std::any_of(rings.begin(), rings.end(), [](double w) { return w != 0; });
    if (rings.empty() || !any) return;
    planet.anchor = helperBody(&world, "anchor", planet.x, planet.y, 1);
    // Spins beyond the slots of this size are ignored.
    int slots = std::min<int>(static_cast<int>(rings.size()), ringSlots(size));
    for (int i = 1; i <= slots; ++i) {
        double w = rings[static_cast<std::size_t>(i - 1)];
        if (w == 0) continue;
        // An edge is drawn where no ring lies next to it. With spins 10, 10, 0, 5 in four slots,
        // ring 1 gets the inner edge, ring 2 the outer and ring 4 both.
        bool inner = i == 1 || rings[static_cast<std::size_t>(i - 2)] == 0;
        bool outer = i == slots || rings[static_cast<std::size_t>(i)] == 0;
        buildRing(world, planet, ringIndex(size, i), w, inner, outer);
    }
}

} // namespace Satellites
} // namespace clovo
