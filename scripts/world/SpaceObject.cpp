/*
 * Counts the contacts between movers and world objects, sums the forces on a mover each frame and
 * runs the sequences that end one. onCollision feeds begin and end events into the mover's
 * ContactTable and turns the first and last part into firstContact and lastContact. forceStep
 * reads the same table, with the ring holds that Ring keeps, to add gas push and ring drag to the
 * gravity set beforehand. crash and swallow switch the body off, fade the mover and destroy it
 * from a timer, holding it weakly meanwhile.
 */
#include "scripts/world/SpaceObject.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/Achievements.h"
#include "scripts/world/Satellites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo {

double toRadians(double deg) { return deg * std::numbers::pi / 180.0; }
double toDegrees(double rad) { return rad * 180.0 / std::numbers::pi; }

// ---- contact table

void ContactTable::prune() {
    // key is only an address to compare and is never followed; object tells whether the thing
    // still lives. Pruning before a search keeps a dead entry from being matched.
    std::erase_if(entries_, [](const Entry& e) { return e.object.expired(); });
}

int ContactTable::add(const SpaceObject& o) {
    prune();
    for (auto& e : entries_)
        if (e.key == &o) return ++e.count;
    Entry e;
    e.object = std::const_pointer_cast<SpaceObject>(
        std::static_pointer_cast<const SpaceObject>(o.shared_from_this()));
    e.key = &o;
    e.count = 1;
    entries_.push_back(std::move(e));
    return 1;
}

int ContactTable::remove(const SpaceObject& o) {
    prune();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key != &o) continue;
        // Count 0 means that only a mark keeps the entry; -1 keeps the caller from taking this for
        // a last contact.
        if (it->count <= 0) return -1;
        int c = --it->count;
        // A marked entry stays at count 0 until setMark takes the mark off.
        if (c == 0 && !it->mark) entries_.erase(it);
        return c;
    }
    return -1;
}

void ContactTable::erase(const SpaceObject& o) {
    // Drops the entry whatever its count or mark; a later remove for the object then answers -1.
    std::erase_if(entries_, [&](const Entry& e) { return e.key == &o || e.object.expired(); });
}

int ContactTable::count(const SpaceObject& o) const {
    for (auto& e : entries_)
        if (e.key == &o && !e.object.expired()) return e.count;
    return 0;
}

void ContactTable::setMark(const SpaceObject& o, bool on) {
    prune();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key != &o) continue;
        it->mark = on;
        if (!on && it->count == 0) entries_.erase(it);
        return;
    }
    // Marking an object not yet in the table makes an entry with count 0, which add can raise
    // later.
    if (!on) return;
    Entry e;
    e.object = std::const_pointer_cast<SpaceObject>(std::static_pointer_cast<const SpaceObject>(o.shared_from_this()));
    e.key = &o;
    e.mark = true;
    entries_.push_back(std::move(e));
}

bool ContactTable::hasMark(const SpaceObject& o) const {
    for (auto& e : entries_)
        if (e.key == &o && !e.object.expired()) return e.mark;
    return false;
}

// The shared pointers keep the objects alive while the caller loops, even if the table changes
// meanwhile.
std::vector<SpacePtr> ContactTable::objects() {
    prune();
    std::vector<SpacePtr> out;
    out.reserve(entries_.size());
    for (auto& e : entries_)
        if (auto p = e.object.lock()) out.push_back(std::move(p));
    return out;
}

std::size_t ContactTable::size() {
    prune();
    return entries_.size();
}

// ---- the protocol

bool SpaceObject::accepts(const Mover& m) const { return m.objectType == ObjectType::Clovo || m.objectType == ObjectType::Asteroid; }

engine::TimerHandle SpaceObject::defer(std::function<void()> fn) {
    return engine::timer::performWithDelay(1, std::move(fn));
}

void SpaceObject::onCollision(const engine::Collision& c) {
    if (!handlesContacts) return;
    auto m = std::dynamic_pointer_cast<Mover>(c.other);
    if (!m || !accepts(*m)) return;
    if (c.began()) {
        // A mover that overlaps two parts brings begin, begin, end, end: the counts run 1, 2, 1,
        // 0, giving one firstContact and one lastContact.
        if (m->inContactWith.add(*this) != 1) return;
        std::weak_ptr<SpaceObject> ws = selfPtr();
        std::weak_ptr<Mover> wm = m;
        defer([ws, wm] {
            auto s = ws.lock();
            auto mv = wm.lock();
            if (!s || !mv) return;
            // Tested when the timer fires, so a mover that began to crash or was swallowed during
            // the delay gets no further reaction.
            if (s->checksActivity() && !mv->isBodyActive) return;
            s->firstContact(*mv);
        });
    } else if (m->inContactWith.remove(*this) == 0) {
        // Unlike firstContact, this runs at once, inside the collision delivery.
        lastContact(*m);
    }
}

// ---- movers

void Mover::setBodyActive(bool on) {
    // The flag is set even when there is no body, and deferred first contacts read the flag.
    isBodyActive = on;
    if (body) body->setActive(on);
}

// The answer points into ringHolds and holds only until the vector next changes. Even a lookup
// erases the holds of dead planets, so don't keep the pointer across another call.
Mover::RingHold* Mover::ringHold(const SpaceObject& planet) {
    std::erase_if(ringHolds, [](const RingHold& h) { return h.planet.expired(); });
    for (auto& h : ringHolds)
        if (h.key == &planet) return &h;
    return nullptr;
}

Mover::RingHold& Mover::ringHoldFor(const SpaceObject& planet) {
    if (RingHold* h = ringHold(planet)) return *h;
    RingHold h;
    h.planet = std::const_pointer_cast<SpaceObject>(std::static_pointer_cast<const SpaceObject>(planet.shared_from_this()));
    h.key = &planet;
    ringHolds.push_back(std::move(h));
    return ringHolds.back();
}

void Mover::dropRingHold(const SpaceObject& planet) {
    std::erase_if(ringHolds, [&](const RingHold& h) { return h.key == &planet || h.planet.expired(); });
}

engine::JointPtr Mover::ringJoint(const SpaceObject& planet) {
    RingHold* h = ringHold(planet);
    // A joint that is no longer valid counts as none, so a new one can be made.
    return h && h->joint && h->joint->isValid() ? h->joint : nullptr;
}

Force Mover::forceStep() {
    double ex = 0, ey = 0, vx = 0, vy = 0;
    struct Sum {
        const SpaceObject* planet;
        double length = 0, spin = 0;
    };
    std::vector<Sum> sums;
    for (const SpacePtr& o : inContactWith.objects()) {
        if (o->objectType == ObjectType::Ring) {
            auto* ring = static_cast<Ring*>(o.get());
            double dx = x - ring->x, dy = y - ring->y;
            double d = std::hypot(dx, dy);
            // The ring's own velocity at the mover: distance times spin in radians, a quarter turn
            // ahead of the direction from the centre. For a mover 100 px along +x from a ring
            // turning at 90 degrees a second, s is 1.571 and the velocity is (0, 157).
            double a = std::atan2(dy, dx) + std::numbers::pi / 2;
            double w = ring->body ? ring->body->angularVelocity() : 0;
            double s = toRadians(w);
            vx += d * s * std::cos(a), vy += d * s * std::sin(a);
            auto planet = ring->planet.lock();
            if (!planet) continue;
            // Gathered per planet, because all rings of one planet share a single joint.
            auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& s2) { return s2.planet == planet.get(); });
            if (it == sums.end()) it = sums.insert(sums.end(), Sum{planet.get()});
            it->length += ring->radius - 12;
            it->spin += w;
        } else if (o->objectType == ObjectType::Planet && o->composition == Composition::Gas) {
            // Each gas planet touched adds a push of 3, so two overlapping ones give 6.
            ex += 3 * std::cos(toRadians(rotation)), ey += 3 * std::sin(toRadians(rotation));
        }
    }
    std::erase_if(ringHolds, [](const RingHold& h) { return h.planet.expired(); });
    bool anyJoint = std::any_of(ringHolds.begin(), ringHolds.end(),
                                [](const RingHold& h) { return h.joint && h.joint->isValid(); });
    if (anyJoint && !sums.empty()) {
        int n = 0;
        for (auto& h : ringHolds) {
            if (!h.joint || !h.joint->isValid()) continue;
            auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return s.planet == h.key; });
            if (it == sums.end() || h.contacts <= 0) continue;
            int c = h.contacts;
            n += c;
            // The joint's length is the mean over the rings touched: radii 112 and 152 add up to
            // 100 + 140 = 240, and 240 / 2 = 120.
            h.joint->setLength(it->length / c);
            double fr = h.joint->frequency();
            // Moves a tenth of the way towards the mean spin x 0.01. From 1, with a mean spin of
            // 20, the target is 0.2 and the next value 1 - 0.1 x 0.8 = 0.92. The floor below keeps
            // slow rings from bringing it to 0, a rigid rod.
            double next = fr - 0.1 * (fr - std::abs(it->spin / c * 0.01));
            h.joint->setFrequency(std::max(kMinRingFrequency, next));
        }
        // n is 0 when no jointed planet has a ring in contact; the test prevents a division by
        // zero.
        if (n > 0 && body) {
            engine::Point u = body->linearVelocity();
            // The drag grows with the gap between the rings' mean velocity and the mover's own,
            // and vanishes once it moves with them. The factor mass gives heavy and light movers
            // the same acceleration.
            ex += (vx / n - u.x) / 1000 * mass;
            ey += (vy / n - u.y) / 1000 * mass;
        }
    } else {
        // With no ring in contact, a joint still alive goes back to the frequency makeJoint gave
        // it.
        for (auto& h : ringHolds)
            if (h.joint && h.joint->isValid()) h.joint->setFrequency(1);
    }
    Force g = gravity.value_or(Force{});
    Force out{g.forceX + ex, g.forceY + ey};
    if (body) body->applyForce(out.forceX, out.forceY, x, y);
    return out;
}

// ---- crash and swallow

EmitterRecord dustRecord(const std::vector<std::string>& colors, double moverRadius) {
    EmitterRecord r;
    r.group = ParticleGroup::front;
    r.src = "particle_cloud";
    r.width = r.height = 32;
    r.scale = {0.75, 1};
    r.scaleMode = ScaleMode::increase;
    r.color = colors;
    r.radiusRange = moverRadius + 5;
    r.offset = 0;
    r.directionAngle = 0;
    r.inverted = false;
    r.spreadAngle = 360;
    r.angleStep = 1;
    r.sequence = Sequence::random;
    r.particleDuration = 1000;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::add;
    return r;
}

void crash(Mover& m, CrashKind kind, const SpaceObject* from) {
    // dustTimer is set from the hit to the end of the fade, and selfDestruct from then on, so
    // together they cover the whole sequence. The sun and grass kinds skip this test.
    if (kind == CrashKind::Regular && (m.dustTimer || m.selfDestruct)) return;
    static const std::vector<std::string> regular{"grey", "white", "black", "darkShade"};
    static const std::vector<std::string> sun{"yellow", "orangeYellow", "yellowOrange", "orange", "redOrange", "orangeRed",
                                              "red",    "grey",         "white",        "black",  "darkShade"};
    static const std::vector<std::string> grass{"grey", "white", "black", "darkShade", "green", "yellowGreen", "greenYellow"};
    Sound::play(kind == CrashKind::Sun ? Sfx::impact_sun : Sfx::impact_regular);
    if (kind == CrashKind::Sun) {
        // Must come before the body is switched off: Box2D ends the contacts of a body it
        // deactivates, and without the entry those ends don't reach lastContact.
        if (from) m.inContactWith.erase(*from);
        if (m.objectType == ObjectType::Clovo && flavor != Edition::lite) Achievements::update("someone_ordered_roast_beef", 1);
    }
    m.setBodyActive(false);
    engine::timer::cancel(m.fart);
    Particles::setEmitterData(m.selfPtr(), dustRecord(kind == CrashKind::Sun     ? sun
                                                      : kind == CrashKind::Grass ? grass
                                                                                 : regular,
                                                      m.radius));
    auto& mgr = engine::TweenTimerManager::get();
    std::weak_ptr<Mover> wm = std::static_pointer_cast<Mover>(m.selfPtr());
    // Five puffs 50 ms apart are over by about 250 ms, well inside the 500 ms fade. The handle
    // stays set until the fade ends.
    m.dustTimer = mgr.performWithDelay(
        50,
        [wm] {
            if (auto mv = wm.lock()) Particles::emit(mv);
        },
        5);
    engine::TweenOptions o;
    o.time = 500;
    o.onComplete = [wm] {
        auto mv = wm.lock();
        if (!mv) return;
        engine::timer::cancel(mv->dustTimer);
        mv->dustTimer.reset();
        mv->selfDestruct = engine::TweenTimerManager::get().performWithDelay(1000, [wm] {
            if (auto x = wm.lock()) x->destroy();
        });
    };
    mgr.to(m.selfPtr(), {{engine::Prop::Alpha, 0}}, o);
}

void swallow(Mover& m, double cx, double cy) {
    m.setBodyActive(false);
    std::weak_ptr<Mover> wm = std::static_pointer_cast<Mover>(m.selfPtr());
    engine::TweenOptions o;
    o.time = 500;
    o.onComplete = [wm] {
        auto mv = wm.lock();
        if (!mv) return;
        // The trail runs on while the mover shrinks and stops only here; crash stops it at once.
        engine::timer::cancel(mv->fart);
        engine::TweenTimerManager::get().performWithDelay(1000, [wm] {
            if (auto x = wm.lock()) x->destroy();
        });
    };
    // The turn is counted from the present rotation: a mover at 90 degrees ends at 1890, facing as
    // before.
    engine::TweenTimerManager::get().to(
        m.selfPtr(), {{engine::Prop::Alpha, 0}, {engine::Prop::XScale, 0.1}, {engine::Prop::YScale, 0.1}, {engine::Prop::X, cx}, {engine::Prop::Y, cy}, {engine::Prop::Rotation, m.rotation + 1800}},
        o);
}

double spinFor(std::optional<double> spin, ObjectType objectType) {
    if (spin && *spin != 0) return *spin;
    double s = engine::random(10, 30);
    if (objectType == ObjectType::BlackHole) return s;
    if (objectType == ObjectType::WhiteHole) return -s;
    // The draw is -1, 0 or 1, and 0 counts as plus, which makes plus twice as likely.
    return engine::random(-1, 1) == -1 ? -s : s;
}

} // namespace clovo
