/*
 * Assembles the cow from images and runs it through aiming, release and flight. onTouch() feeds
 * aim(), which turns the cow, stretches the tail and stores the pull; when the touch ends,
 * release() plays the snap-back and its completion either calls launch() or makes the cow ready
 * for another touch. The launched flag divides the two lives: before it touches count, after it
 * update() steers the picture by the body's velocity. Timers and tweens here capture weak pointers
 * in their callbacks, so a pending callback does not keep a removed cow alive.
 */
#include "scripts/world/Clovo.h"

#include "platform/Input.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/Achievements.h"
#include "scripts/view/Camera.h"

#include <cmath>

namespace clovo {

namespace {
constexpr double kTailPieceStep = 4;
// The factor 1.5 is the one aim() uses, so the arrow reaches this cap exactly at full pull.
constexpr double kArrowCap = (Clovo::kMaxPull - Clovo::kMinPull) * 1.5; // 94.5
constexpr double kSnapMs = 100;
constexpr double kRestMs = 200;

// std::fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn:
// -90 becomes 270.
double mod360(double a) {
    double m = std::fmod(a, 360.0);
    return m < 0 ? m + 360 : m;
}

// Passes a null image on to the caller, which is why the code using these parts tests them first.
std::shared_ptr<engine::Image> part(const engine::GroupPtr& g, const char* file, double w, double h, Anchor anchor,
                                     double x, double y) {
    auto img = newImageRect(g, file, w, h, anchor);
    if (img) img->x = x, img->y = y;
    return img;
}
} // namespace

EmitterRecord Clovo::trailRecord() {
    EmitterRecord r;
    r.group = ParticleGroup::middle;
    r.src = "particle_cloud";
    r.width = r.height = 32;
    r.scale = {0.2, 0.4};
    r.scaleMode = ScaleMode::random;
    r.color = {"yellowGreen"};
    r.radiusRange = 10;
    r.offset = 10;
    r.directionAngle = 180;
    r.inverted = false;
    r.spreadAngle = 0;
    r.angleStep = 0;
    r.sequence = Sequence::random;
    // A cloud lives as long as ten emission intervals of kFartMs, so the trail covers about the
    // last five seconds of flight.
    r.particleDuration = 5000;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::add;
    return r;
}

std::shared_ptr<Clovo> Clovo::create(double x, double y, std::function<void()> onEnd, bool displayOnly) {
    auto cow = std::make_shared<Clovo>();
    cow->name = "clovo";
    cow->objectType = ObjectType::Clovo;
    cow->radius = kRadius;
    // Density 1 times the circle's area, about 452.4; it agrees with the density and radius of the
    // fixture below.
    cow->mass = 1 * std::numbers::pi * kRadius * kRadius;
    cow->onEnd_ = std::move(onEnd);
    cow->x = x, cow->y = y;

    auto v = std::make_shared<engine::Group>();
    v->rotation = -90; // the head, drawn towards +y, points along the cow's +x
    cow->visuals = v;
    cow->insert(v);
    cow->image = v;
    cow->leftForeLeg = part(v, "clovo_foreleg.gnp", 7, 16, Anchor::TopCenter, 6, 11);
    cow->rightForeLeg = part(v, "clovo_foreleg.gnp", 7, 16, Anchor::TopCenter, -6, 11);
    if (cow->rightForeLeg) cow->rightForeLeg->xScale = -1;
    cow->leftHindLeg = part(v, "clovo_hindleg.gnp", 10, 23, Anchor::TopCenter, 6, -7);
    cow->rightHindLeg = part(v, "clovo_hindleg.gnp", 10, 23, Anchor::TopCenter, -6, -7);
    if (cow->leftHindLeg) cow->leftHindLeg->rotation = 180;
    if (cow->rightHindLeg) cow->rightHindLeg->xScale = -1, cow->rightHindLeg->rotation = 180;

    auto tail = std::make_shared<Tail>();
    tail->y = -30;
    v->insert(tail);
    cow->tail = tail;
    // Segments first, the tip drawn above them.
    tail->parts.resize(3);
    // Index 2 is the root at y 16, index 1 the middle at y 12 and index 0 the tip at y 8.
    // resetTail() repeats these positions, so change them together.
    for (int i = 3; i >= 2; --i)
        tail->parts[i - 1] = part(tail, "clovo_tail_part_small.gnp", 3, 5, Anchor::BottomCenter, 0, 8 + (i - 1) * kTailPieceStep);
    tail->parts[0] = part(tail, "clovo_tail_tip_small.gnp", 7, 8, Anchor::BottomCenter, 0, 8);

    cow->bodyImage = part(v, "clovo_body_top.gnp", 26, 32, Anchor::Center, 0, 0);
    cow->head = part(v, "clovo_head_small.gnp", 32, 28, Anchor::Center, 0, 6);
    cow->leftPupil = part(v, "clovo_pupil_small.gnp", 3, 3, Anchor::Center, 5, 7);
    cow->rightPupil = part(v, "clovo_pupil_small.gnp", 3, 3, Anchor::Center, -5, 7);
    if (cow->rightPupil) cow->rightPupil->xScale = -1;
    cow->leftEyelid = part(v, "clovo_eyelid_small.gnp", 6, 3, Anchor::BottomCenter, 4.5, 5.5);
    cow->rightEyelid = part(v, "clovo_eyelid_small.gnp", 6, 3, Anchor::BottomCenter, -4.5, 5.5);
    if (checkChristmas()) {
        cow->pointedHat = part(v, "clovo_pointed_hat_small.gnp", 20, 21, Anchor::Center, -1.5, 0.5);
        cow->bobble = part(v, "clovo_bobble_small.gnp", 6, 6, Anchor::Center, -9.5, 10.5);
    }

    // The arrow hangs on the cow itself and not on the rotated visuals, so its +x is the launch
    // direction. It starts hidden and drawArrow() fades it in.
    auto arrow = std::make_shared<Arrow>();
    arrow->x = 24;
    arrow->alpha = 0;
    arrow->isVisible = false;
    arrow->start = newImageRect(arrow, "arrow_start.gnp", 4, 4, Anchor::CenterLeft);
    arrow->part = newImageRect(arrow, "arrow_part.gnp", 4, 4, Anchor::CenterRight);
    if (arrow->part) arrow->part->x = 4;
    arrow->head = newImageRect(arrow, "arrow_head.gnp", 11, 16, Anchor::CenterLeft);
    if (arrow->head) arrow->head->x = 4;
    cow->insert(arrow);
    cow->arrow = arrow;

    cow->fartParams = std::make_shared<EmitterRecord>(trailRecord());
    Particles::addEmitter(cow, cow->fartParams);

    if (!displayOnly) {
        cow->touchArea = newCircle(std::static_pointer_cast<engine::Group>(cow), 0, 0, kTouchRadius);
        cow->touchArea->alpha = 0.01;
        // The body stays inactive until launch() so that nothing moves the cow while it is aimed.
        // Its rotation is fixed because aim() and update() set the angle themselves.
        cow->addBody({.type = engine::BodyType::Dynamic,
                      .fixtures = {{.shape = engine::CircleShape{.radius = kRadius},
                                    .density = 1,
                                    .friction = 0.3,
                                    .bounce = 0.2}},
                      .isBullet = true,
                      .isFixedRotation = true,
                      .isActive = false});
        cow->addTouchHandler();
    }
    cow->startSwing();
    return cow;
}

// Only reports the end through the callback; nothing is removed here, and without a callback the
// call does nothing.
void Clovo::destroy() {
    if (onEnd_) onEnd_();
}

// A non-zero listener id means a handler is attached, so a repeated call adds no second one. The
// listener holds the cow weakly because the cow itself owns the listener.
void Clovo::addTouchHandler() {
    if (touchListener_) return;
    std::weak_ptr<Clovo> wc = std::static_pointer_cast<Clovo>(selfPtr());
    touchListener_ = addEventListener("touch", [wc](engine::Event& e) {
        auto c = wc.lock();
        return c ? c->onTouch(e) : true;
    });
}

void Clovo::removeTouchHandler() {
    if (!touchListener_) return;
    removeEventListener("touch", touchListener_);
    touchListener_ = 0;
}

void Clovo::startSwing() {
    if (tail) tail->move = true;
}

void Clovo::cancelTailAnimation() {
    if (tail) tail->move = false;
}

void Clovo::resetTail() {
    for (std::size_t i = 0; i < tail->parts.size(); ++i) {
        auto& p = tail->parts[i];
        if (!p) continue;
        p->x = 0, p->y = 8 + static_cast<double>(i) * kTailPieceStep, p->rotation = 0;
        // Only the tip and one segment show while aiming, since aim() stretches that segment over
        // the whole tail; release() shows the root again.
        p->isVisible = i < 2;
    }
}

// The root swings between about -90 and 90 degrees, and the other pieces follow from root to tip.
// Each sits one step along its neighbour's angle and closes a fifth of the rotation gap per call.
// With the root at (0, 16) and 90 degrees, the middle piece goes to (4, 16).
void Clovo::swing(double t) {
    auto& parts = tail->parts;
    auto& root = parts.back();
    if (!root) return;
    if (root->rotation >= 90) tail->direction = -1;
    else if (root->rotation <= -90) tail->direction = 1;
    root->rotation += tail->direction * 4 * t;
    for (int i = static_cast<int>(parts.size()) - 2; i >= 0; --i) {
        auto& p = parts[static_cast<std::size_t>(i)];
        auto& n = parts[static_cast<std::size_t>(i + 1)];
        if (!p || !n) continue;
        double r = toRadians(n->rotation);
        p->x = n->x + std::sin(r) * kTailPieceStep;
        p->y = n->y - std::cos(r) * kTailPieceStep;
        p->rotation += 0.2 * (n->rotation - p->rotation);
    }
}

// The pose runs from 0 at rest to 1 at full pull. Without an argument it comes from the tail's
// span: 75 gives 1, 43.5 gives 0.5, and 12 or less gives 0. At 1 the legs are spread by 45 degrees
// and the pupils have moved by 1.5.
void Clovo::jumpingJack(std::optional<double> pose) {
    double p = pose.value_or(std::max((tail ? tail->span : 20) - kMinPull, 0.0) / (kMaxPull - kMinPull));
    if (leftForeLeg) leftForeLeg->rotation = -45 * p;
    if (rightForeLeg) rightForeLeg->rotation = 45 * p;
    if (leftHindLeg) leftHindLeg->rotation = 180 + 45 * p;
    if (rightHindLeg) rightHindLeg->rotation = 180 - 45 * p;
    double py = (head ? head->y : 6) + 1 - 1.5 * p;
    if (leftPupil) leftPupil->y = py;
    if (rightPupil) rightPupil->y = py;
    if (leftEyelid) leftEyelid->rotation = 45 * p;
    if (rightEyelid) rightEyelid->rotation = -45 * p;
}

// Without an argument it redraws the stored length, which lets retractArrow() animate that field
// and call this after each change. A length of zero or less fades the arrow out, and it turns
// invisible only when the fade is done.
void Clovo::drawArrow(std::optional<double> length) {
    double l = std::min(length.value_or(arrow->arrowLength), kArrowCap);
    auto& mgr = engine::TweenTimerManager::get();
    engine::TweenOptions o;
    o.time = 100;
    if (!arrow->isVisible && l > 0) {
        arrow->isVisible = true;
        mgr.to(arrow, {{engine::Prop::Alpha, 0.75}}, o);
    } else if (arrow->isVisible && l <= 0) {
        std::weak_ptr<Arrow> wa = arrow;
        o.onComplete = [wa] {
            if (auto a = wa.lock()) a->isVisible = false;
        };
        mgr.to(arrow, {{engine::Prop::Alpha, 0}}, o);
    }
    // A negative length, from a pull below kMinPull, is stored but not drawn, as it would give the
    // shaft a negative width. The shaft is anchored at its right end, so at length l it spans 4 to
    // 4 + l.
    if (l >= 0) {
        if (arrow->head) arrow->head->x = 4 + l;
        if (arrow->part) arrow->part->width = l, arrow->part->x = 4 + l;
    }
    arrow->arrowLength = l;
}

bool Clovo::onTouch(engine::Event& e) {
    if (launched) return true;
    using engine::TouchPhase;
    if (e.phase == TouchPhase::Began) {
        Camera::get().moveTo({x, y});
        engine::Stage::get().setFocus(selfPtr(), e.id);
        touchId_ = e.id;
        isFocus = true;
        // The swing has to stop and the tail be straightened before aim() places the tip and
        // segment, otherwise the next frame's swing would move them again.
        cancelTailAnimation();
        resetTail();
        aim(e);
    } else if (e.phase == TouchPhase::Moved && isFocus) {
        aim(e);
    } else if ((e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) && isFocus) {
        // Power is above 0 and at most 1 when the pull exceeds kMinPull. A finger 50 units away
        // gives a pull of 40 and a power of 28 / 63, about 0.44. For a smaller pull the value goes
        // unused.
        double power = launchPower(pull_);
        if (pull_ > kMinPull) {
            release(true, power);
            Camera::get().follow(selfPtr());
            Camera::get().automatic = true;
        } else {
            release(false, power);
        }
    }
    return true;
}

void Clovo::aim(const engine::Event& e) {
    engine::Point f = Camera::get().getWorldPosition(e.x, e.y);
    // The vector runs from the finger to the cow, so the cow faces away from the finger and flies
    // opposite to the drag.
    double dx = x - f.x, dy = y - f.y;
    rotation = toDegrees(std::atan2(dy, dx));
    double p = pullLength(std::hypot(dx, dy));
    pull_ = p;
    tail->span = p;
    // The tip's far edge lands on the finger until the pull is capped: at pull 40 it lies 30 + 12
    // + 8 = 50 units behind the centre. The segment ends one unit inside the tip, so no gap shows,
    // and its height is kept above zero for very short pulls.
    if (auto& tip = tail->parts[0]) tip->y = -(p - 28);
    if (auto& seg = tail->parts[1]) seg->height = std::max(0.01, p - 8), seg->y = 19;
    drawArrow(1.5 * (p - kMinPull));
    jumpingJack();
}

void Clovo::release(bool doLaunch, double power) {
    // Detached first so that no new touch can start while the tail snaps back; a failed launch
    // attaches it again at the end.
    removeTouchHandler();
    auto& mgr = engine::TweenTimerManager::get();
    for (auto& p : tail->parts)
        if (p) p->isVisible = true;
    std::weak_ptr<Clovo> wc = std::static_pointer_cast<Clovo>(selfPtr());
    engine::TweenOptions snap;
    snap.time = kSnapMs;
    if (tail->parts[0]) mgr.to(tail->parts[0], {{engine::Prop::Y, 8}}, snap);
    // Set after the tip's tween has started, so that only the segment's tween, or the timer
    // standing in for it, carries the completion and it runs once.
    snap.onComplete = [wc, doLaunch, power] {
        auto c = wc.lock();
        if (!c) return;
        if (doLaunch) {
            c->launch(power);
            return;
        }
        engine::Stage::get().clearFocus(c->touchId_);
        c->isFocus = false;
        engine::TweenOptions back;
        back.time = kSnapMs;
        engine::TweenTimerManager::get().to(c, {{engine::Prop::Rotation, c->defaultRotation}}, back);
        c->startSwing();
        c->addTouchHandler();
    };
    if (tail->parts[1]) mgr.to(tail->parts[1], {{engine::Prop::Y, 12}, {engine::Prop::Height, 5}}, snap);
    else mgr.performWithDelay(kSnapMs, [f = snap.onComplete] { f(); });

    retractArrow(arrow->arrowLength / 10);

    engine::TweenOptions rest;
    rest.time = kRestMs;
    double py = (head ? head->y : 6) + 1;
    for (auto& [img, rot] : {std::pair{leftForeLeg, 0.0}, std::pair{rightForeLeg, 0.0}, std::pair{leftHindLeg, 180.0},
                             std::pair{rightHindLeg, 180.0}, std::pair{leftEyelid, 0.0}, std::pair{rightEyelid, 0.0}})
        if (img) mgr.to(img, {{engine::Prop::Rotation, rot}}, rest);
    for (auto& pupil : {leftPupil, rightPupil})
        if (pupil) mgr.to(pupil, {{engine::Prop::Y, py}}, rest);
}

// Shortens the arrow by one step per 10 ms tween, and each completion starts the next. From length
// 60 with step 6 it goes 54, 48 and so on to 0, where the first branch fades the arrow out. A
// length or step that is not positive ends at once.
void Clovo::retractArrow(double step) {
    if (!(arrow->arrowLength > 0) || !(step > 0)) {
        drawArrow(std::min(arrow->arrowLength, 0.0));
        return;
    }
    std::weak_ptr<Clovo> wc = std::static_pointer_cast<Clovo>(selfPtr());
    engine::TweenOptions o;
    o.time = 10;
    o.onUpdate = [wc] {
        if (auto c = wc.lock()) c->drawArrow();
    };
    o.onComplete = [wc, step] {
        if (auto c = wc.lock()) {
            c->drawArrow();
            c->retractArrow(step);
        }
    };
    engine::TweenTimerManager::get().to(std::weak_ptr<Arrow>(arrow),
                                        {{&arrow->arrowLength, std::max(0.0, arrow->arrowLength - step)}}, o);
}

void Clovo::launch(double power) {
    Achievements::update("we_have_a_lift_off", 1);
    Sound::play(Sfx::clovo);
    engine::Stage::get().clearFocus(touchId_);
    isFocus = false;
    engine::Input::get().setMultitouch(false);
    // The body was created inactive, so it is switched on before it gets the impulse along the
    // cow's rotation. At power 0.44 and rotation 0 that is about (3.3, 0).
    setBodyActive(true);
    double r = toRadians(rotation);
    if (body) body->applyLinearImpulse(std::cos(r) * kImpulse * power, std::sin(r) * kImpulse * power, x, y);
    startSwing();
    launched = true;
    removeTouchHandler();
    if (touchArea) touchArea->isVisible = false;
    std::weak_ptr<Clovo> wc = std::static_pointer_cast<Clovo>(selfPtr());
    fart = engine::TweenTimerManager::get().performWithDelay(
        kFartMs,
        [wc] {
            if (auto c = wc.lock()) Particles::emit(c);
        },
        0);
}

// Compares the direct difference with the way round the other side and returns the smaller,
// signed. Heading 350 from rotation 10 gives 340 directly, so the result is -20. At exactly 180
// the direct difference is kept.
double Clovo::turnTowards(double heading, double rotationNow) {
    double h = mod360(heading), c = mod360(rotationNow);
    double d = h - c;
    double s = d >= 0 ? 1 : -1;
    return std::abs(d) <= std::abs(d - s * 360) ? d : d - s * 360;
}

void Clovo::update(std::optional<double> cameraScale, std::optional<double> timeFactor) {
    if (!timeFactor) return;
    if (tail && tail->move) swing(*timeFactor);
    if (!cameraScale) return;
    if (launched) {
        forceStep();
        if (body) {
            engine::Point v = body->linearVelocity();
            // Takes a tenth of the remaining turn per call, so the head eases into the flight:
            // from 0 towards 90 it goes to 9, then 17.1. A zero velocity has no direction and
            // leaves the rotation alone.
            if (v.x != 0 || v.y != 0) rotation += turnTowards(toDegrees(std::atan2(v.y, v.x)), rotation) / 10;
        }
    } else if (touchArea) {
        // The touch area grows as the camera scale shrinks: scale 0.5 gives 1.5.
        touchArea->setScale(2 - *cameraScale, 2 - *cameraScale);
    }
}

} // namespace clovo
