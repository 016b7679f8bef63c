/*
 * Builds planets and plays out what happens when a mover touches one. Planets::build gets image
 * and body from Magrathea, then adds what the composition calls for: a reflection for rubber,
 * decorations for all but gas, a volcano for regular ones; moons, rings and contact handling
 * follow. A touch crashes the mover on a regular planet, makes a rubber one wobble, and in gas
 * swaps the mover's trail for puffs until the last contact ends. Volcanoes run on their own
 * timers, independent of contacts.
 */
#include "scripts/world/Planets.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/world/Decorations.h"
#include "scripts/world/Magrathea.h"

#include <cmath>

namespace clovo {

namespace {
constexpr double kGasPuffMs = 100;
constexpr double kVolcanoPuffMs = 200;
constexpr double kVolcanoVolume = 0.025;

// The list must not be empty, as the draw runs from 1 to its size.
const Decorations::Item& pick(const std::vector<Decorations::Item>& list) {
    return list[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(list.size())) - 1)];
}

// Takes the drawn angle out of the list, so a later decoration cannot land on the same entry. The
// caller must make sure that the list is not empty.
double takeAngle(std::vector<double>& area) {
    std::size_t i = static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(area.size())) - 1);
    double a = area[i];
    area.erase(area.begin() + static_cast<long>(i));
    return a;
}

void place(Planet& planet, const Decorations::Item& item, double angle, double r, Anchor anchor) {
    auto img = newImageRect(std::static_pointer_cast<engine::Group>(planet.shared_from_this()), item.src, item.width,
                            item.height, anchor);
    if (!img) return;
    // Coordinates are relative to the planet's centre, since the image is its child and turns with
    // it. The extra 90 degrees point the foot of the image at the centre: angle -90 gives x 0, y
    // -r and rotation 0, the picture as drawn.
    img->x = std::cos(toRadians(angle)) * r, img->y = std::sin(toRadians(angle)) * r;
    img->rotation = angle + 90;
}
} // namespace

namespace Planets {

EmitterRecord gasRecord(const std::string& color) {
    EmitterRecord r;
    r.group = ParticleGroup::front;
    r.src = "particle_cloud";
    r.width = r.height = 32;
    r.scale = {0.75, 1};
    r.scaleMode = ScaleMode::increase;
    r.color = {color};
    r.radiusRange = 0;
    r.offset = 20;
    r.directionAngle = 0;
    r.spreadAngle = 90;
    r.angleStep = 1;
    r.sequence = Sequence::random;
    r.particleDuration = 500;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::add;
    return r;
}

// The angles come in by value because takeAngle uses them up; the catalogue's list stays whole.
// Decorating stops early when they run out.
void decorate(Planet& planet, std::vector<double> area) {
    // Half a percent of the circumference, cut to a whole number: radius 100 gives 3.14, so 0 to 3
    // of each kind; radius 31 gives 0.97, so none.
    const int bound = static_cast<int>(2 * std::numbers::pi * planet.radius * 0.005);
    const std::vector<Decorations::Item>* lists[3] = {&Decorations::trees(), &Decorations::flowers(),
                                                      &Decorations::blossoms()};
    for (int l = 0; l < 3; ++l) {
        int count = engine::looks::random(0, bound);
        for (int i = 0; i < count && !area.empty(); ++i) {
            const Decorations::Item& item = pick(*lists[l]);
            double a = takeAngle(area);
            if (l < 2) {
                // Trees and flowers stand 6 to 10 inside the rim, so their feet sink into the
                // ground: 90 to 94 for radius 100.
                double r = engine::looks::random(static_cast<int>(planet.radius - 10), static_cast<int>(planet.radius - 6));
                place(planet, item, a, r, Anchor::BottomCenter);
            } else {
                // A lone blossom may sit at the centre; several keep a fifth of the radius away
                // from it so they do not pile up there. For radius 100 that is 20 to 60 instead of
                // 0 to 60.
                int low = count == 1 ? 0 : static_cast<int>(0.2 * planet.radius);
                double r = engine::looks::random(low, static_cast<int>(0.6 * planet.radius));
                place(planet, item, a, r, Anchor::Center);
            }
        }
    }
}

std::shared_ptr<Planet> build(WorldGroup& world, const PlanetParams& p) {
    CatalogueEntry e = Magrathea::objects().planet[p.composition][p.size];
    int v = 1;
    if (p.composition != Composition::Rubber) v = engine::looks::random(1, 3);
    // An entry with a single image uses it for every variant, while v still selects the building
    // area and the volcanoes below.
    std::string src = e.src[static_cast<std::size_t>(e.src.size() > 1 ? v - 1 : 0)];
    auto planet = Magrathea::createObject<Planet>(world, p.x, p.y, e, {p.spin, src, ""});
    planet->name = std::string(compositionName(p.composition)) + "_planet";
    planet->size = p.size;
    planet->variant = v;

    if (p.composition == Composition::Rubber) {
        // The highlight keeps one orientation on screen: it stands above the planet in
        // the world group and does not turn (no body of its own).
        auto refl = std::make_shared<Reflection>();
        refl->name = "reflection";
        // With mass 0 the gravity field skips the highlight, which would otherwise pull movers a
        // second time from the planet's place.
        refl->mass = 0;
        refl->x = planet->x, refl->y = planet->y;
        if (auto img = newImageRect(refl, src + "_reflection.gnp", e.width, e.height)) {
            img->alpha = 0.5;
            img->blendMode = engine::BlendMode::Add;
            refl->image = img;
        }
        world.insert(refl);
        planet->reflection = refl;
    }
    if (p.composition != Composition::Gas) {
        const auto& areas = e.buildingArea;
        decorate(*planet, areas[static_cast<std::size_t>(areas.size() > 1 ? v - 1 : 0)]);
    }
    if (p.composition == Composition::Regular) {
        // Every regular entry needs a volcano list for each of the three variants, with at least
        // one volcano in it, because neither index nor front() is checked here.
        const auto& volcanos = e.volcanos[static_cast<std::size_t>(v - 1)];
        auto rec = std::make_shared<EmitterRecord>();
        rec->layer = ParticleLayer::back;
        rec->src = "particle_cloud";
        rec->width = rec->height = 32;
        rec->scale = {0.1, 0.4};
        rec->scaleMode = ScaleMode::increase;
        rec->color = {"white"};
        rec->radiusRange = 20;
        // Starting values from the first volcano; startVolcanoCycle overwrites offset and
        // direction in this record before each eruption.
        rec->offset = planet->radius + volcanos.front().distance;
        rec->directionAngle = volcanos.front().angle;
        rec->spreadAngle = 5;
        rec->angleStep = 0;
        rec->particleDuration = 500;
        rec->initAlpha = 1, rec->endAlpha = 0;
        rec->blendMode = ParticleBlend::add;
        planet->volcanoRecord = rec;
        Particles::addEmitter(planet, rec);
        planet->startVolcanoCycle(engine::looks::random(5000, 20000));
    }
    Satellites::build(world, *planet, p.moons, p.rings, p.size);
    planet->handleContacts(true);
    return planet;
}

} // namespace Planets

// Waits, erupts, then calls itself for the next wait. volcanoTimer holds whichever timer is
// running, the wait or the puffs, so that one handle is enough to stop the cycle.
void Planet::startVolcanoCycle(double delayMs) {
    std::weak_ptr<Planet> wp = std::static_pointer_cast<Planet>(selfPtr());
    volcanoTimer = engine::TweenTimerManager::get().performWithDelay(delayMs, [wp] {
        auto p = wp.lock();
        if (!p || !p->volcanoRecord) return;
        Sound::PlayOptions o;
        o.volume = kVolcanoVolume;
        o.loops = -1;
        auto played = Sound::play(Sfx::volcano, o);
        // Playing may yield no slot; the stop after the last puff is then skipped.
        p->volcanoSlot = played ? std::optional<int>(played->slot) : std::nullopt;
        const auto& list = Magrathea::objects().planet.regular[p->size].volcanos[static_cast<std::size_t>(p->variant - 1)];
        const Volcano& v = list[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(list.size())) - 1)];
        p->volcanoRecord->offset = p->radius + v.distance;
        p->volcanoRecord->currentDirection = v.angle;
        int n = engine::looks::random(5, 20);
        Particles::emit(p);
        // One puff has already gone out, and the last of the n ticks ends the eruption instead of
        // puffing: n = 5 gives the first puff, four more, and silence after 5 x 200 ms = 1 s.
        p->volcanoTimer = engine::TweenTimerManager::get().performWithDelay(
            kVolcanoPuffMs,
            [wp, n](const engine::TimerEvent& ev) {
                auto q = wp.lock();
                if (!q) return;
                if (ev.count < n) {
                    Particles::emit(q);
                    return;
                }
                if (q->volcanoSlot) Sound::stop(Sfx::volcano, *q->volcanoSlot);
                q->volcanoSlot.reset();
                q->startVolcanoCycle(engine::looks::random(10000, 20000));
            },
            n);
    });
}

void Planet::firstContact(Mover& m) {
    switch (composition.value_or(Composition::Regular)) {
    case Composition::Regular:
        crash(m, CrashKind::Regular, this);
        return;
    case Composition::Rubber: {
        double a = toDegrees(std::atan2(m.y - y, m.x - x));
        // Turns the image's x axis towards the mover, so that the squash runs along the line of
        // impact. The planet's own rotation is subtracted because the image inherits it: rotation
        // 30 and direction 90 give 420, and 420 + 30 = 450 is 90 on screen.
        if (image) image->rotation = 360 - rotation + a;
        Sound::play(Sfx::bounce);
        wobble(0.1, true, 50);
        return;
    }
    case Composition::Gas:
        enterGas(m);
        return;
    }
}

// Squash along the line of impact, then ever smaller alternating shapes; once the
// amplitude has fallen below 0.01, back to round.
void Planet::wobble(double s, bool squash, double ms) {
    if (!image) return;
    std::weak_ptr<Planet> wp = std::static_pointer_cast<Planet>(selfPtr());
    engine::TweenOptions o;
    o.easing = engine::easing::inOutQuad;
    o.time = ms;
    o.onComplete = [wp, s, squash] {
        auto p = wp.lock();
        if (!p || !p->image) return;
        // Starting from 0.1 and shrinking by a quarter each time, the tenth shape has amplitude
        // 0.0075, and its end starts the return to round.
        if (s < 0.01) {
            engine::TweenOptions back;
            back.easing = engine::easing::inOutQuad;
            back.time = 100;
            engine::TweenTimerManager::get().to(p->image, {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}}, back);
            return;
        }
        p->wobble(s * 0.75, !squash, 100);
    };
    // One axis shrinks by what the other gains: 0.1 gives 0.9 by 1.1, the next shape 1.075 by
    // 0.925.
    double sx = squash ? 1 - s : 1 + s, sy = squash ? 1 + s : 1 - s;
    engine::TweenTimerManager::get().to(image, {{engine::Prop::XScale, sx}, {engine::Prop::YScale, sy}}, o);
}

void Planet::enterGas(Mover& m) {
    // Also reached while a gas trail is running, from overlapping gas planets or from lastContact;
    // the old sound and timer go first, so the mover keeps one of each.
    if (m.gasTimer) {
        if (m.whooshChannel) Sound::stop(Sfx::whoosh, *m.whooshChannel);
        engine::timer::cancel(m.gasTimer);
    }
    Sound::PlayOptions o;
    o.loops = -1;
    auto played = Sound::play(Sfx::whoosh, o);
    m.whooshChannel = played ? std::optional<int>(played->slot) : std::nullopt;
    // The usual trail has to rest, as the next line replaces the emitter data it would puff with.
    engine::timer::pause(m.fart);
    Particles::setEmitterData(m.selfPtr(), Planets::gasRecord(color));
    std::weak_ptr<Mover> wm = std::static_pointer_cast<Mover>(m.selfPtr());
    m.gasTimer = engine::TweenTimerManager::get().performWithDelay(
        kGasPuffMs,
        [wm] {
            if (auto mv = wm.lock()) Particles::emit(mv);
        },
        0);
}

void Planet::lastContact(Mover& m) {
    if (composition != Composition::Gas) return;
    // Still inside another gas planet: its puffs go on and the trail stays paused.
    for (const SpacePtr& o : m.inContactWith.objects()) {
        // The type check is what makes the cast to Planet valid. Entering again gives the puffs
        // the colour of the planet the mover is still in.
        if (o.get() != this && o->objectType == ObjectType::Planet && o->composition == Composition::Gas) {
            static_cast<Planet*>(o.get())->enterGas(m);
            return;
        }
    }
    if (m.whooshChannel) Sound::stop(Sfx::whoosh, *m.whooshChannel);
    m.whooshChannel.reset();
    engine::timer::cancel(m.gasTimer);
    m.gasTimer.reset();
    // A mover whose trail was cancelled (it is crashing) keeps its dust.
    if (m.fart && !m.fart->isCancelled()) {
        // The dust settings go back before the timer resumes, so the first puff outside is dust
        // and not gas.
        if (m.fartParams) Particles::setEmitterData(m.selfPtr(), *m.fartParams);
        engine::timer::resume(m.fart);
    }
}

} // namespace clovo
