/*
 * Makes the three kinds of hole and decides what a mover's touch does to it. Black and white holes
 * share one builder, which adds a body, a swirl emitter and a repeating puff timer before contacts
 * are switched on. Wormholes are made as a linked pair without a swirl. Touching one starts two
 * chained tweens, a shrink into the entry and a growth at the exit, with the entry state carried
 * along in the callbacks.
 */
#include "scripts/world/Holes.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/Achievements.h"

namespace clovo {

namespace {

constexpr double kSwirlStepMs = 200;

// The caller passes in the concrete hole, so its own firstContact runs later; it must already be
// held by a shared_ptr, because buildObject calls shared_from_this.
std::shared_ptr<Hole> buildHole(std::shared_ptr<Hole> hole, WorldGroup& world, double x, double y,
                                const CatalogueEntry& e, std::optional<double> spin, bool inverted) {
    Magrathea::buildObject(*hole, world, x, y, e, {spin, e.src.front(), ""});
    Particles::addEmitter(hole, std::make_shared<EmitterRecord>(Holes::swirlRecord(inverted, e.width)));
    std::weak_ptr<Hole> wh = hole;
    // The callback holds a weak pointer, so the timer does not keep a removed hole alive.
    hole->particleTimer = engine::TweenTimerManager::get().performWithDelay(
        kSwirlStepMs,
        [wh] {
            if (auto h = wh.lock()) Particles::emit(h);
        },
        0);
    hole->handleContacts(true);
    return hole;
}

} // namespace

void BlackHole::firstContact(Mover& m) {
    if (m.objectType == ObjectType::Clovo) Sound::play(Sfx::black_hole);
    swallow(m, x, y);
}

// Touching has no physical effect here: the push comes from the negative mass in the gravity sum.
void WhiteHole::firstContact(Mover& m) {
    if (m.objectType == ObjectType::Clovo && flavor != Edition::lite) Achievements::update("it_tickles", 1);
}

// A mover that has just arrived carries doNotTeleport until it leaves the exit (lastContact clears
// it), otherwise the two ends would pass it back and forth. With the twin gone the mover flies on
// untouched.
void WormHole::firstContact(Mover& m) {
    auto exit = twin.lock();
    if (m.doNotTeleport || !exit) return;
    struct Remembered {
        double rotation = 0, vx = 0, vy = 0, spin = 0, destX = 0, destY = 0;
    } r;
    r.rotation = m.rotation;
    if (m.body) {
        engine::Point v = m.body->linearVelocity();
        r.vx = v.x, r.vy = v.y, r.spin = m.body->angularVelocity();
    }
    r.destX = exit->x, r.destY = exit->y;
    bool cow = m.objectType == ObjectType::Clovo;
    if (cow) Sound::play(Sfx::wormhole_in);
    // Velocities are read before this; while the body is inactive the tweens alone move the mover.
    m.setBodyActive(false);
    auto& mgr = engine::TweenTimerManager::get();
    std::weak_ptr<Mover> wm = std::static_pointer_cast<Mover>(m.selfPtr());
    engine::TweenOptions in;
    in.time = kPassageMs;
    in.onComplete = [wm, r, cow] {
        auto mv = wm.lock();
        if (!mv) return;
        if (cow) {
            if (flavor != Edition::lite) Achievements::update("down_the_wormhole", 1);
            Sound::play(Sfx::wormhole_out);
        }
        // Must be set before the body is activated again on top of the exit, since that contact
        // would start the way back.
        mv->doNotTeleport = true;
        mv->x = r.destX, mv->y = r.destY;
        engine::TweenOptions out;
        out.time = kPassageMs;
        out.onComplete = [wm, r] {
            auto m2 = wm.lock();
            if (!m2) return;
            m2->setBodyActive(true);
            m2->rotation = r.rotation;
            if (m2->body) {
                m2->body->setLinearVelocity(r.vx, r.vy);
                m2->body->setAngularVelocity(r.spin);
            }
        };
        engine::TweenTimerManager::get().to(
            mv, {{engine::Prop::Alpha, 1}, {engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}, {engine::Prop::Rotation, r.rotation}},
            out);
    };
    // Slides to this end's centre while turning 1800 degrees, five full turns; the second tween
    // unwinds them to the remembered angle.
    mgr.to(m.selfPtr(),
           {{engine::Prop::Alpha, 0}, {engine::Prop::XScale, 0.1}, {engine::Prop::YScale, 0.1}, {engine::Prop::X, x},
            {engine::Prop::Y, y}, {engine::Prop::Rotation, m.rotation + 1800}},
           in);
}

namespace Holes {

EmitterRecord swirlRecord(bool inverted, double holeWidth) {
    static const std::vector<std::string> colors{"black", "white", "grey"};
    EmitterRecord r;
    r.group = ParticleGroup::own;
    r.layer = ParticleLayer::front;
    r.src = "particle_cloud";
    r.width = r.height = 32;
    r.scale = {0.2};
    r.color = {colors[static_cast<std::size_t>(engine::looks::random(1, 3) - 1)]};
    // Half the image width plus 10: a hole 200 wide gives 110.
    r.radiusRange = holeWidth / 2 + 10;
    r.offset = 0;
    r.directionAngle = 0;
    r.spreadAngle = 360;
    r.angleStep = 10;
    r.sequence = Sequence::random;
    r.particleDuration = 2000;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::add;
    r.inverted = inverted;
    return r;
}

std::shared_ptr<Hole> buildBlackHole(WorldGroup& world, double x, double y, std::optional<double> spin) {
    auto h = buildHole(std::make_shared<BlackHole>(), world, x, y, Magrathea::objects().blackHole, spin, true);
    h->name = "black_hole";
    return h;
}

std::shared_ptr<Hole> buildWhiteHole(WorldGroup& world, double x, double y, std::optional<double> spin) {
    auto h = buildHole(std::make_shared<WhiteHole>(), world, x, y, Magrathea::objects().whiteHole, spin, false);
    h->name = "white_hole";
    return h;
}

std::pair<std::shared_ptr<WormHole>, std::shared_ptr<WormHole>>
buildWormHole(WorldGroup& world, double x1, double y1, double x2, double y2, std::optional<double> spin) {
    const CatalogueEntry& e = Magrathea::objects().wormHole;
    std::string colour = Magrathea::drawWormHoleColor().value_or("");
    // A missing or zero spin becomes a random 10 to 40; the ends get opposite signs, so 25 is
    // asked as 25 and -25.
    double s = spin && *spin != 0 ? *spin : engine::random(10, 40);
    auto a = Magrathea::createObject<WormHole>(world, x1, y1, e, {s, e.src.front(), colour});
    a->xScale = -1;
    a->handleContacts(true);
    a->toBack();
    auto b = Magrathea::createObject<WormHole>(world, x2, y2, e, {-s, e.src.front(), colour});
    b->handleContacts(true);
    b->toBack();
    // The links are weak, so the two ends do not keep each other alive.
    a->twin = b, b->twin = a;
    a->name = b->name = "wormhole";
    return {a, b};
}

} // namespace Holes
} // namespace clovo
