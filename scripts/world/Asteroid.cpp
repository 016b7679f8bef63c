/*
 * Creates asteroids singly or in swarms, steps them each frame and takes them out again. build()
 * turns level parameters into one make() or into startSwarm(), whose spawn() calls make() and then
 * schedules itself until its count runs out or the world is gone. make() enters each asteroid in
 * the world's registry under its ID, updateAll() walks that registry, and destroy() erases the
 * entry at once while the asteroid itself is still fading.
 */
#include "scripts/world/Asteroid.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/Sound.h"

#include <algorithm>
#include <cmath>

namespace clovo {

namespace {
constexpr double kFadeMs = 500;
constexpr double kSpawnMargin = 20;
constexpr int kRandomSpin = 50;
} // namespace

void Asteroid::update() {
    if (destroyed) return;
    // The level is widened by the radius on every side, so an asteroid counts as outside only when
    // it is wholly past the edge: with radius 10 and width 1000, x must lie between -10 and 1010.
    bool inside = x > -radius && x < levelWidth + radius && y > -radius && y < levelHeight + radius;
    // A swarm asteroid starts outside and would be destroyed in its first frame without this flag.
    // Its first frame inside clears the flag for good, and the exit check applies from the next
    // frame.
    if (doNotDestroy) {
        if (inside) doNotDestroy = false;
    } else if (!inside) {
        destroy();
        return;
    }
    forceStep();
}

void Asteroid::destroy() {
    if (destroyed) return;
    // Set before anything else, so a second call during the fade does nothing and update() stops
    // stepping it.
    destroyed = true;
    setBodyActive(false); // a fading asteroid touches nothing
    if (auto w = world.lock()) w->asteroids.erase(ID);
    std::weak_ptr<Asteroid> wa = std::static_pointer_cast<Asteroid>(selfPtr());
    engine::TweenOptions o;
    o.time = kFadeMs;
    o.onComplete = [wa] {
        if (auto a = wa.lock()) a->removeSelf();
    };
    engine::TweenTimerManager::get().to(selfPtr(), {{engine::Prop::Alpha, 0}}, o);
}

void Asteroid::onCollision(const engine::Collision& c) {
    if (!c.began()) return;
    auto m = std::dynamic_pointer_cast<Mover>(c.other);
    if (!m || !m->isBodyActive) return;
    if (m->objectType != ObjectType::Clovo && m->objectType != ObjectType::Asteroid) return;
    // The mark is kept in the other mover's set, so a further contact with this asteroid starts no
    // second sound while the mark stands.
    if (m->inContactWith.hasMark(*this)) return;
    m->inContactWith.setMark(*this, true);
    std::weak_ptr<Asteroid> wa = std::static_pointer_cast<Asteroid>(selfPtr());
    engine::timer::performWithDelay(1, [wa] {
        auto a = wa.lock();
        // Checked again after the delay: an asteroid destroyed in the meantime stays silent.
        if (!a || a->destroyed) return;
        Sound::play(Sfx::impact_asteroid);
        ++a->impactsSounded;
    });
}

namespace Asteroids {

double randomSizeMultiplier(SizeClass s) {
    return s == SizeClass::Small ? 0.444 : s == SizeClass::Big ? 1.777 : 1;
}

AsteroidPtr make(WorldGroup& world, const AsteroidParams& p, double W, double H) {
    // Drawn even when the class is named, so every asteroid takes this number; moving it into the
    // branch would shift the random numbers drawn after it.
    int index = engine::random(1, 3);
    SizeClass size;
    double multiplier = 1;
    if (p.cls == "random") {
        size = index == 1 ? SizeClass::Small : index == 2 ? SizeClass::Medium : SizeClass::Big;
        // Only a drawn size scales the push: a force of 100 becomes 44.4 for small, 100 for medium
        // and 177.7 for big. A named class keeps the force as given.
        multiplier = randomSizeMultiplier(size);
    } else {
        size = sizeClassFrom(p.cls, SizeClass::Medium);
    }
    CatalogueEntry e = Magrathea::objects().asteroid[size];
    std::string src = e.src[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(e.src.size())) - 1)];
    double push = p.force * multiplier;
    double dir = toRadians(p.direction);
    double x = p.x, y = p.y;
    // Shifts the start along a line at right angles to the push. A spread of 100 gives a whole
    // shift from -50 to 50; with direction 0 that moves only y. A spread below 2 halves to 0 and
    // shifts nothing.
    if (p.spread > 0) {
        int half = static_cast<int>(p.spread / 2);
        double shift = engine::random(-half, half);
        double across = toRadians(p.direction - 90);
        x += shift * std::cos(across), y += shift * std::sin(across);
    }
    // A random spin takes precedence over a given one.
    std::optional<double> spin = p.randomSpin ? std::optional<double>(engine::random(-kRandomSpin, kRandomSpin)) : p.spin;
    auto a = std::make_shared<Asteroid>();
    Magrathea::buildObject(*a, world, x, y, e, {spin, src, ""});
    a->alpha = 0;
    engine::TweenOptions fade;
    fade.time = kFadeMs;
    engine::TweenTimerManager::get().to(a, {{engine::Prop::Alpha, 1}}, fade);
    if (a->body && push != 0) a->body->applyForce(push * std::cos(dir), push * std::sin(dir), x, y);
    a->doNotDestroy = p.protect;
    a->levelWidth = W, a->levelHeight = H;
    a->world = std::static_pointer_cast<WorldGroup>(world.shared_from_this());
    Particles::addEmitter(a, std::make_shared<EmitterRecord>());
    a->isBodyActive = true;
    // The ID must be set before the registry entry, since destroy() erases by it.
    a->ID = Magrathea::nextAsteroidID();
    a->name = a->ID;
    world.asteroids[a->ID] = a;
    return a;
}

engine::Point spawnPoint(double x, double y, double W, double H) {
    double cx = W / 2, cy = H / 2;
    double dx = x - cx, dy = y - cy;
    // Comparing the offsets as shares of the half sizes tells which edge the line from the centre
    // crosses. In a level of 1000 x 600 the point (750, 360) gives 0.5 against 0.2, so it leaves
    // at the right: x is 1020 and y is 300 + 60 * 520 / 250 = 424.8. The strict comparison also
    // means dx is not 0 when it divides. W and H must be above 0.
    if (std::abs(dx / cx) > std::abs(dy / cy)) {
        double sx = cx + (dx < 0 ? -1 : 1) * (cx + kSpawnMargin);
        return {sx, cy + dy * (sx - cx) / dx};
    }
    double sy = dy > 0 ? cy + (cy + kSpawnMargin) : cy - (cy + kSpawnMargin);
    // Reaching here with dy 0 means dx is 0 as well, so this catches the division by zero; the
    // result is (W / 2, -20).
    if (dy == 0) return {cx, sy}; // the described point is the centre: straight up
    return {cx + dx * (sy - cy) / dy, sy};
}

namespace {

// The state of one running swarm, kept alive by the pending timer's callback. The world is held
// weakly, so a swarm ends at its next step once the world is gone.
struct Swarm {
    std::weak_ptr<WorldGroup> world;
    AsteroidParams asteroid;
    SwarmParams swarm;
    double W = 0, H = 0;
    double interval = 0;
    int count = 0;
};

void spawn(const std::shared_ptr<Swarm>& s) {
    auto world = s->world.lock();
    if (!world) return;
    bool endless = s->swarm.number == 0;
    if (!endless) {
        if (s->count <= 0) return;
        --s->count;
    }
    make(*world, s->asteroid, s->W, s->H);
    const auto& iv = s->swarm.interval;
    // Drawn anew after each spawn, so even the first gap is random. With one time, or a second of
    // 0, the interval stays at the first.
    if (iv.size() > 1 && iv[1] != 0) {
        // The two bounds in order, whichever the level gives first.
        int lo = static_cast<int>(std::min(iv[0], iv[1])), hi = static_cast<int>(std::max(iv[0], iv[1]));
        s->interval = engine::random(lo, hi);
    }
    if (!endless && s->count <= 0) return; // nothing left to schedule
    engine::TweenTimerManager::get().performWithDelay(s->interval, [s] { spawn(s); });
}

} // namespace

void startSwarm(WorldGroup& world, const AsteroidParams& asteroid, const SwarmParams& swarm, double W, double H) {
    auto s = std::make_shared<Swarm>();
    s->world = std::static_pointer_cast<WorldGroup>(world.shared_from_this());
    s->asteroid = asteroid;
    engine::Point at = spawnPoint(asteroid.x, asteroid.y, W, H);
    s->asteroid.x = at.x, s->asteroid.y = at.y;
    s->asteroid.spread = swarm.spread;
    // The spawn point lies outside the level, so each asteroid needs protection until it has
    // entered.
    s->asteroid.protect = true;
    s->swarm = swarm;
    s->W = W, s->H = H;
    s->interval = swarm.interval.empty() ? 0 : swarm.interval[0];
    s->count = swarm.number;
    // Without a delay the first asteroid is made before this function returns.
    if (swarm.delay > 0) engine::TweenTimerManager::get().performWithDelay(swarm.delay, [s] { spawn(s); });
    else spawn(s);
}

void build(WorldGroup& world, const ObjectDescription::Params& p, double W, double H) {
    AsteroidParams a;
    if (!p.pos.empty()) a.x = p.pos.front().x, a.y = p.pos.front().y;
    a.cls = p.cls;
    a.randomSpin = p.randomRotation;
    a.spin = p.rotationalSpeed;
    a.force = p.initialForce.value_or(0);
    a.direction = p.initialDirection.value_or(0);
    if (!p.swarm) {
        make(world, a, W, H);
        return;
    }
    SwarmParams s;
    // Empty entries are dropped, so if only the second time is given it becomes the fixed
    // interval.
    for (const auto& v : p.swarm->interval)
        if (v) s.interval.push_back(*v);
    s.number = static_cast<int>(p.swarm->number.value_or(0));
    s.spread = p.swarm->spread.value_or(0);
    s.delay = p.swarm->delay.value_or(0);
    startSwarm(world, a, s, W, H);
}

void updateAll(WorldGroup& world, const Gravity::Field& field, Mover* cow) {
    // A copy: an update may destroy an asteroid (and take it out of the registry).
    std::vector<AsteroidPtr> live;
    live.reserve(world.asteroids.size());
    for (auto& [id, w] : world.asteroids)
        if (auto m = w.lock())
            if (auto a = std::dynamic_pointer_cast<Asteroid>(m)) live.push_back(std::move(a));
    for (auto& a : live) {
        // Gravity is set first because update() ends in the force step. The strong pointers in the
        // copy keep each asteroid alive through the loop, and one destroyed earlier in the pass
        // returns from update() at once.
        a->setGravity(field.on(*a, cow));
        a->update();
    }
}

} // namespace Asteroids
} // namespace clovo
