/*
 * Builds the dark matter and runs the player's hold on it. beefUp() moves it under the finger,
 * gives it mass and starts a repeating timer; each tick uses up one step and emits one swirl
 * particle, and slimDown() stops the timer, settles the hold and takes the mass away. Mass decides
 * whether a new contact counts, so outside a hold the body is present but swallows nothing.
 * Swallowing the cow sets frozen, after which no new hold can start.
 */
#include "scripts/world/Broom.h"

#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/view/Camera.h"
#include "scripts/world/Magrathea.h"

namespace clovo {

namespace Broom {

EmitterRecord swirlRecord() {
    EmitterRecord r;
    r.group = ParticleGroup::middle;
    r.src = "particle_cloud";
    r.width = r.height = 32;
    r.scale = {0.2};
    r.color = {"black", "white", "grey"};
    // Together with inverted this starts each cloud 74 from the centre and draws it in to the
    // middle. The random sequence picks from -180 to 180 degrees and does not use angleStep.
    r.radiusRange = 128 / 2.0 + 10;
    r.offset = 0;
    r.directionAngle = 0;
    r.inverted = true;
    r.spreadAngle = 360;
    r.angleStep = 10;
    r.sequence = Sequence::random;
    r.particleDuration = 2000;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::add;
    return r;
}

DarkMatterPtr create(std::function<void(double)> onCapacity) {
    const CatalogueEntry& e = Magrathea::objects().blackHole;
    auto d = std::make_shared<DarkMatter>();
    d->name = "dark_matter";
    d->objectType = ObjectType::BlackHole;
    d->radius = e.radius;
    // It starts weightless and invisible, though its body exists from now on; beefUp() supplies
    // the mass and the fade-in.
    d->mass = 0;
    d->alpha = 0;
    d->onCapacity = std::move(onCapacity);
    d->image = newImageRect(std::static_pointer_cast<engine::Group>(d), e.src.front() + ".gnp", e.width, e.height);
    // A sensor reports contacts without pushing anything away, so movers can reach the core.
    d->addBody({.type = engine::BodyType::Kinematic,
                .fixtures = {{.shape = engine::CircleShape{.radius = e.radius},
                              .density = e.density,
                              .friction = 0,
                              .bounce = e.bounce.value_or(0),
                              .isSensor = true}},
                .angularVelocity = DarkMatter::kSpin});
    Particles::addEmitter(d, std::make_shared<EmitterRecord>(swirlRecord()));
    d->handleContacts(true);
    return d;
}

} // namespace Broom

engine::TimerHandle DarkMatter::defer(std::function<void()> fn) {
    return engine::TweenTimerManager::get().performWithDelay(1, std::move(fn));
}

void DarkMatter::swirl() { Particles::emit(selfPtr()); }

void DarkMatter::updateMassCapacity() {
    // Stops at 0, and the callback still hears of a step taken there. Dividing the whole count
    // each time avoids the drift of subtracting 0.01 again and again.
    stepsLeft = stepsLeft > 1 ? stepsLeft - 1 : 0;
    capacity = stepsLeft / static_cast<double>(kSteps);
    if (onCapacity) onCapacity(capacity);
}

void DarkMatter::followFinger() {
    engine::Point p = Camera::get().getWorldPosition(screenX, screenY);
    x = p.x, y = p.y;
}

void DarkMatter::beefUp() {
    if (frozen || holding_) return; // one hold at a time
    // Under the finger first, so that its mass never pulls from where it was.
    followFinger();
    holding_ = true;
    mass = Magrathea::objects().blackHole.mass();
    engine::TweenOptions o;
    o.time = kFadeMs;
    auto& mgr = engine::TweenTimerManager::get();
    mgr.to(selfPtr(), {{engine::Prop::Alpha, 1}}, o);
    std::weak_ptr<DarkMatter> wd = std::static_pointer_cast<DarkMatter>(selfPtr());
    // Repeats until slimDown() cancels it. When the steps run out or the cow has been swallowed,
    // the next tick ends the hold itself, even with the finger still down.
    stepTimer_ = mgr.performWithDelay(
        kStepMs,
        [wd] {
            auto d = wd.lock();
            if (!d) return;
            if (d->stepsLeft > 0 && !d->frozen) {
                d->consumed_ = true;
                d->updateMassCapacity();
                d->swirl();
            } else {
                d->slimDown();
            }
        },
        0);
}

void DarkMatter::slimDown() {
    // The touch is released first, even when no hold is running, so the early returns below cannot
    // leave it captured.
    if (focusTouch) engine::Stage::get().clearFocus(*focusTouch);
    focusTouch.reset();
    isFocus = false;
    if (!holding_) return;
    double remaining = 0;
    if (stepTimer_) {
        // The time left has to be read through pause() before the timer is cancelled and dropped.
        remaining = stepTimer_->pause();
        stepTimer_->cancel();
        stepTimer_.reset();
    }
    // A frozen one stops counting but keeps its mass, its visibility and holding_.
    if (frozen) return;
    // No tick has come yet, so the hold was shorter than one step; it is charged one anyway, which
    // makes even a brief tap cost 0.01.
    if (!consumed_) {
        if (stepsLeft > 0) {
            updateMassCapacity();
            swirl();
        }
    } else if (remaining > kStepMs / 2 && stepsLeft > 0) {
        updateMassCapacity();
        swirl();
    }
    consumed_ = false;
    engine::TweenOptions o;
    o.time = kFadeMs;
    engine::TweenTimerManager::get().to(selfPtr(), {{engine::Prop::Alpha, 0}}, o);
    // The pull ends at once, while the image still takes 250 ms to fade.
    mass = 0;
    holding_ = false;
}

void DarkMatter::onCollision(const engine::Collision& c) {
    auto m = std::dynamic_pointer_cast<Mover>(c.other);
    if (!m || !accepts(*m)) return;
    // Endings are counted whatever the mass, or a mover that left while the dark matter
    // weighed nothing would still count as inside at the next hold.
    if (c.began() && !(mass > 0)) return;
    SpaceObject::onCollision(c);
}

void DarkMatter::firstContact(Mover& m) {
    Sound::play(Sfx::black_hole);
    // Only the cow freezes it; after an asteroid the hold goes on and can swallow more.
    if (m.objectType == ObjectType::Clovo) frozen = true;
    swallow(m, x, y);
}

} // namespace clovo
