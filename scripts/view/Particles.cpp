/*
 * Keeps a registry from display objects to emitter records and turns every successful emit() into
 * one tweened display object. A record is filed under the object's address; emit() looks it up,
 * works out the two ends of the path from currentDirection, has makeParticle() build the image in
 * the target group, and hands fade, path and scale to the tween manager. The last of these tweens
 * removes the particle when it completes. The shared groups are held weakly, so initialize() has
 * to run, and its caller has to keep the groups, before an emitter aimed at one can produce
 * anything.
 */
#include "scripts/view/Particles.h"

#include "platform/RunState.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/foundation/Helper.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace clovo::Particles {

namespace {

std::weak_ptr<engine::Group> g_back, g_middle, g_front;

// The record is owned here, the object is not: an emitter dies with its last outside owner, and
// its entry then stays behind, expired, until forgetDead() or reset() drops it.
struct Attached {
    std::weak_ptr<engine::DisplayObject> object;
    std::shared_ptr<EmitterRecord> record;
};
std::unordered_map<const engine::DisplayObject*, Attached> g_emitters;

// Runs at each addEmitter(), which keeps entries of dead objects from piling up. The iterator is
// taken from erase(), because the erased one can no longer be advanced.
void forgetDead() {
    for (auto it = g_emitters.begin(); it != g_emitters.end();)
        it = it->second.object.expired() ? g_emitters.erase(it) : std::next(it);
}

double rad(double deg) { return deg * std::numbers::pi / 180.0; }

// The particle's display object: one image, or a filling with its outline above.
engine::DisplayPtr makeParticle(const engine::GroupPtr& target, const EmitterRecord& r) {
    if (r.src == "particle_cloud" || r.src == "particle_bubble") {
        // The group joins the target only after both layers exist, so a missing image leaves no
        // half-built particle in the target.
        auto g = std::make_shared<engine::Group>();
        auto filling = newImageRect(g, r.src + "_filling.gnp", r.width, r.height);
        auto outline = newImageRect(g, r.src + "_outline.gnp", r.width, r.height);
        if (!filling || !outline) return nullptr;
        if (!r.color.empty()) {
            // The draw is 1-based and shifted to an index; a single colour costs no draw. A name
            // the palette does not know leaves the filling untinted.
            const std::string& name = r.color.size() == 1
                                          ? r.color.front()
                                          : r.color[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(r.color.size())) - 1)];
            if (const ColorRecord* c = ColorPalette::find(name))
                filling->setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b));
        }
        // Set on the layers themselves, since emit() sets the blend mode only on the group around
        // them.
        if (r.blendMode == ParticleBlend::add) filling->blendMode = outline->blendMode = engine::BlendMode::Add;
        target->insert(g);
        return g;
    }
    auto img = newImageRect(target, r.src + ".gnp", r.width, r.height);
    if (img && r.blendMode == ParticleBlend::add) img->blendMode = engine::BlendMode::Add;
    return img;
}

void nextDirection(EmitterRecord& r) {
    if (r.sequence == Sequence::random) {
        // Here the spread is the full width around directionAngle: 90 with a spread of 40 gives
        // whole degrees from 70 to 110. The sweeping cases below use the spread on either side
        // instead, so the same record would sweep from 50 to 130.
        r.currentDirection = engine::looks::random(static_cast<int>(std::lround(r.directionAngle - r.spreadAngle / 2)),
                                            static_cast<int>(std::lround(r.directionAngle + r.spreadAngle / 2)));
    } else if (r.sequence == Sequence::clockwise) {
        // The end is recognised by equality, so spreadAngle must be a whole multiple of angleStep
        // for the sweep to turn back. With direction 0, spread 30 and step 10 the directions run
        // 0, 10, 20, 30, 20 and on down to -30, then up again. A spread of 360 never turns; the
        // angle just keeps growing, which the sine and cosine in emit() accept.
        if (r.currentDirection == r.directionAngle + r.spreadAngle && r.spreadAngle != 360) {
            r.sequence = Sequence::anticlockwise;
            r.currentDirection -= r.angleStep;
        } else {
            r.currentDirection += r.angleStep;
        }
    } else if (r.sequence == Sequence::anticlockwise) {
        if (r.currentDirection == r.directionAngle - r.spreadAngle && r.spreadAngle != 360) {
            r.sequence = Sequence::clockwise;
            r.currentDirection += r.angleStep;
        } else {
            r.currentDirection -= r.angleStep;
        }
    }
}

} // namespace

std::array<engine::GroupPtr, 3> initialize() {
    std::array<engine::GroupPtr, 3> groups;
    const char* names[] = {"particles_back", "particles_middle", "particles_front"};
    for (int i = 0; i < 3; ++i) {
        groups[i] = std::make_shared<engine::Group>();
        groups[i]->name = names[i];
    }
    // Only weak references stay here; the returned array is what keeps the groups alive until the
    // caller has put them somewhere.
    g_back = groups[0], g_middle = groups[1], g_front = groups[2];
    return groups;
}

engine::GroupPtr sharedGroup(ParticleGroup group) {
    switch (group) {
    case ParticleGroup::back: return g_back.lock();
    case ParticleGroup::middle: return g_middle.lock();
    case ParticleGroup::front: return g_front.lock();
    case ParticleGroup::own: break;
    }
    return nullptr;
}

// An object that already has an emitter gets the new record in place of the old one. The aim is
// written into the caller's own record, so two objects given the same record also share one
// currentDirection.
engine::DisplayPtr addEmitter(const engine::DisplayPtr& object, std::shared_ptr<EmitterRecord> record) {
    if (!object || !record) return object;
    forgetDead();
    record->currentDirection = record->directionAngle;
    g_emitters[object.get()] = {object, std::move(record)};
    return object;
}

std::shared_ptr<EmitterRecord> emitter(const engine::DisplayObject* object) {
    auto it = g_emitters.find(object);
    // An entry can outlast its object until the next clean-up, so an expired one is answered as if
    // it were not there.
    if (it == g_emitters.end() || it->second.object.expired()) return nullptr;
    return it->second.record;
}

EmitterRecord getEmitterData(const engine::DisplayPtr& object) {
    auto r = emitter(object.get());
    return r ? *r : EmitterRecord{};
}

// Files a fresh record instead of writing into the old one, so a pointer obtained earlier from
// emitter() no longer affects this object.
void setEmitterData(const engine::DisplayPtr& object, const EmitterRecord& record) {
    if (!object) return;
    auto copy = std::make_shared<EmitterRecord>(record);
    copy->currentDirection = copy->directionAngle;
    g_emitters[object.get()] = {object, copy};
}

engine::DisplayPtr emit(const engine::DisplayPtr& object) {
    auto rec = object ? emitter(object.get()) : nullptr;
    if (!rec) return nullptr;
    EmitterRecord& r = *rec;
    // Whether a particle comes out or not, the next one takes the next direction: a
    // sweeping emitter whose image is missing, or whose shared group is gone for a moment,
    // still sweeps.
    struct Turn {
        // The destructor runs at every return below, early ones included, and after the direction
        // has been used for this particle. It holds a reference into the record, so it must be
        // declared after rec, which keeps that record alive.
        EmitterRecord& r;
        ~Turn() { nextDirection(r); }
    } turn{r};
    // A tenth of the life goes to fading in: for 1000 ms, 100 in and 900 for the rest.
    double fadeIn = r.particleDuration * 0.1;
    double remaining = r.particleDuration - fadeIn;

    engine::GroupPtr target;
    double cx = r.gapX.value_or(0), cy = r.gapY.value_or(0);
    double d = r.currentDirection;
    // Within its own group the particle already moves and turns with the emitter, so only the gap
    // shifts the centre. In a shared group the emitter's position and rotation have to be added by
    // hand, and they are read once: a particle already flying does not follow the emitter.
    if (r.group == ParticleGroup::own) {
        if (object->kind() != engine::DisplayObject::Kind::Group) {
            engine::log("Particles: an emitter without a shared group must be a group");
            return nullptr;
        }
        target = std::static_pointer_cast<engine::Group>(object);
    } else {
        target = sharedGroup(r.group);
        if (!target) return nullptr;
        cx += object->x, cy += object->y;
        d += object->rotation;
    }
    double ux = std::cos(rad(d)), uy = std::sin(rad(d));
    // With offset 10, radiusRange 50 and direction 0 the path runs from 10 to 60 along x from the
    // centre; inverted swaps the ends, so it runs from 60 to 10.
    double ax = cx + r.offset * ux, ay = cy + r.offset * uy;
    double bx = cx + (r.radiusRange + r.offset) * ux, by = cy + (r.radiusRange + r.offset) * uy;
    double sx = r.inverted ? bx : ax, sy = r.inverted ? by : ay;
    double ex = r.inverted ? ax : bx, ey = r.inverted ? ay : by;

    auto p = makeParticle(target, r);
    if (!p) return nullptr;
    p->x = sx, p->y = sy;
    if (r.blendMode == ParticleBlend::add) p->blendMode = engine::BlendMode::Add;
    else if (r.blendMode == ParticleBlend::normal) p->blendMode = engine::BlendMode::Normal;
    if (r.layer == ParticleLayer::front) p->toFront();
    else if (r.layer == ParticleLayer::back) p->toBack();
    p->rotation = engine::looks::random(0, 360);
    p->alpha = 0;

    auto& tm = engine::TweenTimerManager::get();
    tm.to(p, {{engine::Prop::Alpha, r.initAlpha}}, {.time = fadeIn, .easing = engine::easing::outQuad});
    // The delay comes to particleDuration minus fadeOutTime: for 1000 and 200 the particle holds
    // initAlpha from 100 to 800 and reaches endAlpha at 1000, just as its motion ends. Without
    // fadeOutTime the fade-out starts as soon as the fade-in is over.
    if (r.fadeOutTime) {
        tm.to(p, {{engine::Prop::Alpha, r.endAlpha}},
              {.time = *r.fadeOutTime, .delay = fadeIn + (remaining - *r.fadeOutTime), .easing = engine::easing::linear});
    } else {
        tm.to(p, {{engine::Prop::Alpha, r.endAlpha}}, {.time = remaining, .delay = fadeIn, .easing = engine::easing::outQuad});
    }

    double s1 = r.scale.empty() ? 1 : r.scale[0];
    double s2 = r.scale.size() > 1 ? r.scale[1] : s1;
    double start = s1;
    // Increase and decrease are treated alike; whether the particle grows or shrinks depends on
    // the order of the two scales. Two scales with mode none stay at the first.
    bool grows = r.scale.size() > 1 && (r.scaleMode == ScaleMode::increase || r.scaleMode == ScaleMode::decrease);
    // The draw is made in hundredths because it works on whole numbers: scales 0.2 and 0.5 give 20
    // to 50, divided by 100.
    if (r.scale.size() > 1 && r.scaleMode == ScaleMode::random)
        start = engine::looks::random(static_cast<int>(std::lround(100 * s1)), static_cast<int>(std::lround(100 * s2))) / 100.0;
    p->xScale = p->yScale = start;
    std::vector<engine::TweenProp> motion{{engine::Prop::X, ex}, {engine::Prop::Y, ey}};
    if (grows) motion.push_back({engine::Prop::XScale, s2}), motion.push_back({engine::Prop::YScale, s2});
    std::weak_ptr<engine::DisplayObject> weak = p;
    // This tween spans the whole life, so its completion is the point where the particle can go.
    // The callback holds it weakly and does nothing if it is already gone.
    tm.to(p, motion, {.time = r.particleDuration, .easing = engine::easing::outQuad, .onComplete = [weak] {
                          if (auto q = weak.lock()) q->removeSelf();
                      }});
    return p;
}

void reset() {
    g_emitters.clear();
    g_back.reset(), g_middle.reset(), g_front.reset();
}

// Initialised at program start, which registers reset() with the run state without anyone calling
// into this namespace. After a reset, initialize() is needed again for the shared groups.
const bool kRunStateRegistered = engine::runState::add("Particles", reset);

} // namespace clovo::Particles
