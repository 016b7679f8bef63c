/*
 * Drives each flare as a loop of callbacks: `cycle` picks a direction and slides the head out, the
 * end of that tween calls `erupt`, and `erupt` throws one bubble and starts a repeating timer for
 * the others. The bubble that completes the count stops the sound and schedules the next `cycle`.
 * The steps share one `Flare`, owned by the sun's list, and the callbacks do nothing once it is
 * gone. A sun needs its `world` set before `addFlare` is called, or no flare is made.
 */
#include "scripts/world/Sun.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"

#include <cmath>

namespace clovo {

namespace {

constexpr double kPartRadius = 16; // the head's body; a bubble's is 16 x its scale
constexpr double kPartSide = 32;
constexpr double kEruptionVolume = 0.25;

using FlarePtr = std::shared_ptr<Sun::Flare>;

// A head or bubble: tinted filling under the outline, a kinematic sensor circle.
std::shared_ptr<FlarePart> makePart(WorldGroup& world, double x, double y, double scale) {
    auto part = std::make_shared<FlarePart>();
    part->objectType = ObjectType::Flare;
    part->name = "flare";
    auto self = std::static_pointer_cast<engine::Group>(part);
    auto filling = newImageRect(self, "particle_bubble_filling.gnp", kPartSide, kPartSide);
    newImageRect(self, "particle_bubble_outline.gnp", kPartSide, kPartSide);
    const auto& warm = Suns::warmColors();
    part->color = warm[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(warm.size())) - 1)];
    if (filling)
        if (const ColorRecord* c = ColorPalette::find(part->color))
            filling->setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b));
    part->image = filling;
    // The display scale and the sensor's radius are set separately from the same factor: at scale
    // 0.25 a bubble is 32 x 0.25 = 8 wide and its circle has radius 4.
    part->setScale(scale, scale);
    part->x = x, part->y = y;
    world.insert(self);
    part->addBody({.type = engine::BodyType::Kinematic,
                   .fixtures = {{.shape = engine::CircleShape{.radius = kPartRadius * scale},
                                 .density = 0, .friction = 0, .bounce = 0, .isSensor = true}}});
    part->radius = 0;
    part->mass = 0;
    part->handleContacts(true);
    return part;
}

void cycle(const FlarePtr& f);

void throwBubble(const FlarePtr& f) {
    auto world = f->world.lock();
    auto sun = f->sun.lock();
    if (!world || !sun) return;
    double s = engine::random(25, 50) / 100.0;
    double d = toRadians(f->direction);
    double px = f->cx + f->a * std::cos(d), py = f->cy + f->a * std::sin(d);
    auto bubble = makePart(*world, px, py, s);
    // The new bubble would lie above the sun, so the sun is raised again to hide it until it
    // passes the rim.
    sun->toFront();
    double life = f->flareData.magnitude * 10;
    // Magnitude 50 gives a life of 500 ms. The fade starts at 400 and takes 100, so it ends
    // together with the move, whose completion removes the bubble.
    double fade = 0.2 * life;
    double t = toRadians(f->direction + engine::random(-5, 5));
    auto& mgr = engine::TweenTimerManager::get();
    std::weak_ptr<FlarePart> wb = bubble;
    engine::TweenOptions move;
    move.time = life;
    move.easing = engine::easing::outQuad;
    move.onComplete = [wb] {
        if (auto b = wb.lock()) b->removeSelf();
    };
    mgr.to(bubble, {{engine::Prop::X, f->cx + f->c * std::cos(t)}, {engine::Prop::Y, f->cy + f->c * std::sin(t)}}, move);
    engine::TweenOptions out;
    out.delay = life - fade;
    out.time = fade;
    mgr.to(bubble, {{engine::Prop::Alpha, 0}}, out);

    // An intensity of 0 is never matched, since the count is already 1 here after the first
    // bubble; that eruption goes on without a next cycle.
    if (++f->count != f->flareData.intensity) return;
    if (f->sound) Sound::stop(Sfx::eruption, *f->sound);
    f->sound.reset();
    f->count = 0;
    std::weak_ptr<Sun::Flare> wf = f;
    mgr.performWithDelay(0.1 * f->flareData.interval, [wf] {
        if (auto fl = wf.lock()) cycle(fl);
    });
}

void erupt(const FlarePtr& f) {
    // The sound has to start before the first bubble: with intensity 1 that bubble already ends
    // the eruption and stops it.
    f->sound = Sound::play(Sfx::eruption, {.volume = kEruptionVolume, .loops = -1});
    if (f->head) f->head->x = f->cx, f->head->y = f->cy;
    throwBubble(f);
    int k = f->flareData.intensity;
    // The first bubble is out, so the timer repeats k - 1 times. For k = 1 that would be 0, which
    // means endless repetition, hence the return.
    if (k == 1) return;
    std::weak_ptr<Sun::Flare> wf = f;
    f->stream = engine::TweenTimerManager::get().performWithDelay(
        Sun::kBubbleStepMs,
        [wf] {
            if (auto fl = wf.lock()) throwBubble(fl);
        },
        k == 0 ? 0 : k - 1);
}

void cycle(const FlarePtr& f) {
    if (f->flareData.directions.empty()) {
        f->direction = engine::random(0, 360);
    } else {
        // With directions {0, 90} the index runs 0, 1, 2 and the modulo yields 0, 90, 0.
        f->direction = f->flareData.directions[f->nextDirection % f->flareData.directions.size()];
        ++f->nextDirection;
    }
    ++f->eruptions;
    double d = toRadians(f->direction);
    if (!f->head) return;
    f->head->rotation = f->direction + 90;
    f->head->x = f->cx + f->a * std::cos(d), f->head->y = f->cy + f->a * std::sin(d);
    std::weak_ptr<Sun::Flare> wf = f;
    engine::TweenOptions o;
    o.time = 0.9 * f->flareData.interval;
    o.easing = engine::easing::inOutQuad;
    o.onComplete = [wf] {
        if (auto fl = wf.lock()) erupt(fl);
    };
    engine::TweenTimerManager::get().to(
        f->head, {{engine::Prop::X, f->cx + f->b * std::cos(d)}, {engine::Prop::Y, f->cy + f->b * std::sin(d)}}, o);
}

} // namespace

void FlarePart::firstContact(Mover& m) { crash(m, CrashKind::Sun, this); }
void Sun::firstContact(Mover& m) { crash(m, CrashKind::Sun, this); }

std::optional<double> Sun::cycleLength(const FlareSpec& s) {
    if (s.intensity == 0) return std::nullopt;
    // Interval 2000 and intensity 5 give 1800 + 400 + 200 = 2400 ms. Five bubbles make four steps,
    // since the first leaves as the slide ends.
    return 0.9 * s.interval + (s.intensity - 1) * kBubbleStepMs + 0.1 * s.interval;
}

void Sun::addFlare(const FlareSpec& flareData) {
    auto w = world.lock();
    if (!w) return;
    auto f = std::make_shared<Flare>();
    f->sun = std::static_pointer_cast<Sun>(selfPtr());
    f->world = w;
    f->flareData = flareData;
    f->cx = x, f->cy = y;
    // For a sun of radius 100 and magnitude 50, `a` is 76, `b` 92 and `c` 126. The head, 16 in
    // radius, reaches out to 92 at `a` and so stays hidden; at `b` it reaches 108 and shows 8
    // beyond the rim.
    double r0 = radius - 8;
    f->a = r0 - kPartRadius;
    f->b = r0;
    f->c = f->a + flareData.magnitude;
    f->head = makePart(*w, x, y, 1);
    toFront(); // the head rests under the sun
    flares.push_back(f);
    std::weak_ptr<Flare> wf = f;
    if (flareData.delay) {
        engine::TweenTimerManager::get().performWithDelay(*flareData.delay, [wf] {
            if (auto fl = wf.lock()) cycle(fl);
        });
    } else {
        cycle(f);
    }
}

namespace Suns {

const std::vector<std::string>& warmColors() {
    static const std::vector<std::string> c{"yellow", "orangeYellow", "yellowOrange", "orange", "redOrange", "orangeRed"};
    return c;
}

SunPtr build(WorldGroup& world, const SunParams& p) {
    const CatalogueEntry& e = Magrathea::objects().sun[p.size];
    auto sun = Magrathea::createObject<Sun>(world, p.x, p.y, e, {p.spin, e.src.front(), ""});
    sun->name = "sun";
    sun->world = std::static_pointer_cast<WorldGroup>(world.shared_from_this());
    for (const FlareSpec& f : p.flares) sun->addFlare(f);
    sun->handleContacts(true);
    return sun;
}

std::vector<FlareSpec> flaresOf(const ObjectDescription::Params& p) {
    std::vector<FlareSpec> out;
    // Slots 1, 2 and 4 give two flares: the gap at 3 ends the loop.
    for (int n = 1; n <= 4; ++n) {
        auto it = p.flares.find(n);
        if (it == p.flares.end()) break;
        const FlareDescription& d = it->second;
        FlareSpec s;
        s.directions = d.directions;
        s.magnitude = d.magnitude.value_or(0);
        // A missing intensity means one bubble, not 0, which would be an endless stream. A missing
        // delay stays empty and starts the flare at once.
        s.intensity = static_cast<int>(d.intensity.value_or(1));
        s.interval = d.interval.value_or(0);
        s.delay = d.delay;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace Suns
} // namespace clovo
