/*
 * Builds a cow figure and a separate tail from one of two look tables, then animates them by frame
 * events, tweens and timers. The list parts_ serves the tail's two modes: five parts while it
 * swings, two while a finger pulls it. A touch on the tail stops the swing, swaps the parts and
 * sends each move through pullTowards(), which also sets the eyes and the farting; release()
 * undoes this and starts the swing again. Callbacks hold the cow weakly.
 */
#include "scripts/kit/SeatedCow.h"

#include "platform/Events.h"
#include "platform/Tween.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/Achievements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Starting and stopping must name the same list: Sound picks again whenever one of them ends,
// until a stop with the list clears the repeat.
const std::vector<Sfx> kFarts{Sfx::fart_1, Sfx::fart_2, Sfx::fart_3};

// The measures depend on each other. Minimum stretch plus four steps gives the root distance, 11 +
// 4 * 7 = 39, so the chain at rest ends on the root. The tip is as high as the minimum stretch, so
// a pulled part and its tip add up to the whole length.
const SeatedCowLook kBig{
    "clovo_tail_tip_big.gnp", 8, 11, "clovo_tail_part_big.gnp", 4, 8,
    /*step*/ 7, /*root*/ 39, /*stretch*/ 11, 50, /*touch*/ 38, /*swing*/ 150, -150,
    /*puff*/ 0.5, 1, 40,
    /*pupils*/ {engine::Point{-10, 1}, engine::Point{10, 1}},
    /*eyelids*/ {engine::Point{-10, 1}, engine::Point{10, 1}},
    /*pupil per k*/ {engine::Point{2, -2}, engine::Point{-2, -2}},
    /*eyelid per k*/ {-45, 45},
};

const SeatedCowLook kSmall{
    "clovo_tail_tip_small.gnp", 7, 8, "clovo_tail_part_big.gnp", 3, 5,
    /*step*/ 4, /*root*/ 24, /*stretch*/ 8, 40, /*touch*/ 25, /*swing*/ 130, -170,
    /*puff*/ 0.1, 0.5, 10,
    /*pupils*/ {engine::Point{-5, -0.5}, engine::Point{5, -0.5}},
    /*eyelids*/ {engine::Point{-5, -0.5}, engine::Point{5, -0.5}},
    /*pupil per k*/ {engine::Point{-0.5, -0.5}, engine::Point{0.5, -0.5}},
    /*eyelid per k*/ {-45, 45},
};

} // namespace

const SeatedCowLook& seatedCowLook(CowVariant v) { return v == CowVariant::big ? kBig : kSmall; }

std::shared_ptr<SeatedCow> SeatedCow::create(const Options& options) {
    // The build methods set up listeners with weak_from_this(), which is empty until a shared_ptr
    // owns the cow, so they cannot run in the constructor. make_shared cannot reach that
    // constructor, as it is private.
    std::shared_ptr<SeatedCow> cow(new SeatedCow(options));
    cow->buildFigure();
    cow->buildTail();
    return cow;
}

SeatedCow::SeatedCow(const Options& options) : options_(options), look_(seatedCowLook(options.variant)) {}

SeatedCow::~SeatedCow() { stop(); }

void SeatedCow::buildFigure() {
    const bool big = options_.variant == CowVariant::big;
    figure_ = std::make_shared<engine::Group>();
    figure_->name = "seatedCow";
    figure_->x = options_.figureX, figure_->y = options_.figureY;
    figure_->rotation = options_.figureRotation;
    if (options_.figureParent) options_.figureParent->insert(figure_);

    if (big) {
        if (auto s = options_.shadow ? newImageRect(figure_, "clovo_shadow_big.gnp", 91, 32) : nullptr)
            s->x = 3, s->y = 42, s->rotation = -5, s->alpha = 0.75;
        newImageRect(figure_, "clovo_body_side_big.gnp", 90, 96);
    } else {
        if (auto s = options_.shadow ? newImageRect(figure_, "clovo_shadow_small.gnp", 40, 16) : nullptr)
            s->x = -3, s->y = 20, s->rotation = 5, s->alpha = 0.75;
        newImageRect(figure_, "clovo_body_side_small.gnp", 45, 48);
    }

    headGroup_ = std::make_shared<engine::Group>();
    headGroup_->name = "seatedCowHead";
    headGroup_->x = big ? -45 : 19;
    headGroup_->y = big ? -30 : -13;
    figure_->insert(headGroup_);

    if (big) {
        jaw_ = std::make_shared<engine::Group>();
        jaw_->name = "seatedCowJaw";
        jaw_->x = kJawRadius, jaw_->y = 23;
        headGroup_->insert(jaw_);
        newImageRect(jaw_, "clovo_jaw.gnp", 18, 18);
        if (auto g = newImageRect(jaw_, "clovo_grass_left.gnp", 12, 9)) g->x = -8, g->y = 3;
        if (auto g = newImageRect(jaw_, "clovo_grass_right.gnp", 13, 10)) g->x = 8, g->y = 4;
        head_ = newImageRect(headGroup_, "clovo_head_big.gnp", 64, 51);
    } else {
        head_ = newImageRect(headGroup_, "clovo_head_small.gnp", 32, 28);
    }
    if (!head_) head_ = newRect(headGroup_, 0, 0, big ? 64 : 32, big ? 51 : 28, Anchor::Center); // art missing: still tappable
    head_->name = "seatedCowHeadImage";

    if (options_.christmas) {
        if (big) {
            if (auto h = newImageRect(headGroup_, "clovo_pointed_hat_big.gnp", 40, 42)) h->x = -3, h->y = -9, h->name = "seatedCowHat";
            if (auto b = newImageRect(headGroup_, "clovo_bobble_big.gnp", 11, 11)) b->x = -19, b->y = 13;
        } else {
            if (auto h = newImageRect(headGroup_, "clovo_pointed_hat_small.gnp", 20, 21)) h->x = -1.5, h->y = -5.5, h->name = "seatedCowHat";
            if (auto b = newImageRect(headGroup_, "clovo_bobble_small.gnp", 6, 6)) b->x = -9.5, b->y = 4.5;
        }
    }
    for (int i = 0; i < 2; ++i) {
        auto p = newImageRect(headGroup_, big ? "clovo_pupil_big.gnp" : "clovo_pupil_small.gnp", big ? 5 : 3, big ? 5 : 3);
        if (!p) p = newImageRect(headGroup_, "clovo_pupil_big.gnp", 5, 5);
        if (p) {
            p->x = look_.pupilRest[i].x, p->y = look_.pupilRest[i].y;
            if (!big && i == 0) p->xScale = -1; // the small cow's second pupil is mirrored
        }
        pupils_[i] = p;
    }
    for (int i = 0; i < 2; ++i) {
        auto l = newImageRect(headGroup_, big ? "clovo_eyelid_big.gnp" : "clovo_eyelid_small.gnp", big ? 11 : 6,
                              big ? 6 : 3, Anchor::BottomCenter);
        if (l) l->x = look_.eyelidRest[i].x, l->y = look_.eyelidRest[i].y;
        eyelids_[i] = l;
    }
    // The cow owns the head, which keeps this listener; a strong pointer here would form a cycle
    // and keep the cow alive.
    head_->addEventListener("touch", [w = weak_from_this()](engine::Event& e) {
        auto self = w.lock();
        return self ? self->onHeadTouch(e) : false;
    });
}

bool SeatedCow::onHeadTouch(engine::Event& e) {
    // A touch that begins while the head does not answer is swallowed without taking the focus, so
    // its release finds held false.
    if (!headAnswers && e.phase == engine::TouchPhase::Began) return true;
    switch (e.phase) {
    case engine::TouchPhase::Began: engine::Stage::get().setFocus(head_, e.id); break;
    case engine::TouchPhase::Moved: break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
        // Read before the focus is cleared; afterwards it could not tell whether the touch began
        // on the head.
        const bool held = engine::Stage::get().focus(e.id) == head_;
        engine::Stage::get().clearFocus(e.id);
        // a release answers; a touch the system takes away only lets go
        if (e.phase == engine::TouchPhase::Ended && held && headAnswers && onHeadReleased) onHeadReleased();
        break;
    }
    }
    return true;
}

void SeatedCow::buildTail() {
    tail_ = std::make_shared<engine::Group>();
    tail_->name = "seatedCowTail";
    tail_->x = options_.tailX, tail_->y = options_.tailY;
    tail_->rotation = 180;
    if (options_.tailParent) {
        if (options_.tailIndex == SIZE_MAX)
            options_.tailParent->insert(tail_);
        else
            options_.tailParent->insert(options_.tailIndex, tail_);
    }
    touchArea_ = std::make_shared<engine::Group>();
    touchArea_->name = "seatedCowTailArea";
    touchArea_->x = 0, touchArea_->y = look_.rootDistance;
    tail_->insert(touchArea_);
    touchCircle_ = newCircle(touchArea_, 0, 0, look_.touchRadius);
    touchCircle_->alpha = 0.01;

    puff_ = std::make_shared<EmitterRecord>();
    puff_->group = ParticleGroup::own;
    puff_->layer = ParticleLayer::back;
    puff_->src = "particle_cloud";
    puff_->width = puff_->height = 32;
    puff_->scale = {look_.puffScaleMin, look_.puffScaleMax};
    puff_->scaleMode = ScaleMode::random;
    puff_->color = {"yellowGreen"};
    puff_->radiusRange = look_.puffRadiusRange;
    puff_->offset = 0;
    puff_->directionAngle = 360;
    puff_->inverted = false;
    puff_->spreadAngle = 360;
    puff_->angleStep = 0;
    puff_->sequence = Sequence::random;
    puff_->particleDuration = 1000;
    puff_->initAlpha = 1, puff_->endAlpha = 0;
    puff_->blendMode = ParticleBlend::add;
    Particles::addEmitter(touchArea_, puff_);

    buildRestParts();
    if (options_.pullable) {
        tail_->addEventListener("touch", [w = weak_from_this()](engine::Event& e) {
            auto self = w.lock();
            return self ? self->onTailTouch(e) : false;
        });
    }
}

void SeatedCow::clearParts() {
    for (auto& p : parts_)
        if (p) p->removeSelf();
    parts_.clear();
}

// Five parts at rest: part i (1 = the tip) at (0, tip length + step (i - 1)), the tip on top.
void SeatedCow::buildRestParts() {
    // For the big cow the parts come to y 11, 18, 25, 32 and 39. Index 0 is the tip and index 4
    // the root, as onFrame() expects.
    clearParts();
    const double tipLength = look_.minStretch;
    for (int i = 1; i <= 5; ++i) {
        auto p = i == 1 ? newImageRect(tail_, look_.tipImage, look_.tipWidth, look_.tipHeight, Anchor::BottomCenter)
                        : newImageRect(tail_, look_.partImage, look_.partWidth, look_.partHeight, Anchor::BottomCenter);
        // An empty image takes the place of missing art, because onFrame() does nothing unless
        // there are exactly five parts.
        if (!p) p = std::make_shared<engine::Image>("", look_.partWidth, look_.partHeight), p->setAnchor(0.5, 1), tail_->insert(p);
        p->x = 0, p->y = tipLength + look_.step * (i - 1);
        p->rotation = 0;
        p->name = i == 1 ? "seatedCowTailTip" : "seatedCowTailPart";
        parts_.push_back(p);
    }
    if (parts_.front()) parts_.front()->toFront();
}

void SeatedCow::startSwing() {
    // Rebuilding would take the two stretched parts from under the finger; release() therefore
    // clears pulled_ before it calls this.
    if (pulled_) return;
    buildRestParts();
    direction_ = 1;
    swinging_ = true;
    // Marks that no frame has come yet, so the first one measures a step of 0 ms.
    previousFrame_ = -1;
    frame_ = engine::Runtime::addEventListener("enterFrame", [w = weak_from_this()](engine::Event& e) {
        auto self = w.lock();
        return self ? self->onFrame(e) : false;
    });
}

void SeatedCow::stopSwing() {
    swinging_ = false;
    frame_.reset();
}

bool SeatedCow::onFrame(engine::Event& e) {
    if (!swinging_ || parts_.size() != 5) return false;
    if (previousFrame_ < 0) previousFrame_ = e.time;
    const double dt = e.time - previousFrame_; // the clock leaves suspended time out
    previousFrame_ = e.time;
    auto& root = parts_[4];
    // The direction is set, not flipped: a step may overshoot the bound of 150 to 152, and
    // flipping on each frame beyond it could reverse the swing twice.
    if (root->rotation >= look_.swingMax) direction_ = -1;
    if (root->rotation <= look_.swingMin) direction_ = 1;
    root->rotation += direction_ * kSwingSpeed * dt;
    // Goes from the root outward, so each part hangs on a neighbour already moved in this frame.
    // With the root at 4 degrees and the next part at 0, that part turns by 0.2 * 4 = 0.8 degrees
    // and trails behind.
    for (int i = 3; i >= 0; --i) {
        const auto& nearer = parts_[i + 1];
        const double rho = nearer->rotation;
        parts_[i]->x = nearer->x + look_.step * std::sin(rho * kDeg);
        parts_[i]->y = nearer->y - look_.step * std::cos(rho * kDeg);
        parts_[i]->rotation += kFollow * (rho - parts_[i]->rotation);
    }
    return false;
}

// Works from the rest positions, so repeated calls do not add up. At full stretch k is 39 / 50 =
// 0.78 for the big cow, and its left pupil stands at x -10 + 2 * 0.78 = -8.44.
void SeatedCow::setEyes(double k) {
    for (int i = 0; i < 2; ++i) {
        if (pupils_[i]) {
            pupils_[i]->x = look_.pupilRest[i].x + look_.pupilPerK[i].x * k;
            pupils_[i]->y = look_.pupilRest[i].y + look_.pupilPerK[i].y * k;
        }
        if (eyelids_[i]) eyelids_[i]->rotation = look_.eyelidPerK[i] * k;
    }
}

void SeatedCow::pullTowards(double cx, double cy) {
    if (parts_.size() != 2) return;
    const auto local = tail_->contentToLocal(cx, cy);
    const double vx = local.x, vy = local.y - look_.rootDistance;
    // For the big cow a finger 100 away from the root counts as 50 and one 3 away as 11; the angle
    // still follows the finger.
    const double length = std::clamp(std::hypot(vx, vy), look_.minStretch, look_.maxStretch);
    const double a = std::atan2(vy, vx);
    const double along = length - look_.minStretch;
    auto& tip = parts_[0];
    auto& part = parts_[1];
    // An unturned image points from its bottom anchor toward negative y, which atan2 calls -90
    // degrees, hence the 90 added. A finger at (0, -61) in the big tail gives rotation 0 and along
    // 39, so the tip lands at (0, 0).
    part->rotation = tip->rotation = a / kDeg + 90;
    part->height = std::max(0.01, along);
    part->x = std::cos(a), part->y = look_.rootDistance + std::sin(a);
    tip->x = along * std::cos(a), tip->y = look_.rootDistance + along * std::sin(a);
    stretch_ = length;
    setEyes(along / look_.maxStretch);
    // The length is clamped, so a finger beyond the limit counts as being on it. farting() keeps
    // further moves there from starting it again; drawing back ends it.
    if (length >= look_.maxStretch) {
        if (!farting()) startFarting();
    } else if (farting()) {
        stopFarting();
    }
}

void SeatedCow::startFarting() {
    Achievements::update("pull_my_tail", 1);
    fartTimer_ = scope_.every(kPuffEveryMs, [w = weak_from_this()] {
        if (auto self = w.lock()) Particles::emit(self->touchArea_);
    });
    Sound::play(kFarts);
}

void SeatedCow::stopFarting() {
    // Cancelling alone is not enough, since farting() only asks whether the handle is set.
    if (fartTimer_) fartTimer_->cancel();
    fartTimer_.reset();
    Sound::stop(kFarts);
}

bool SeatedCow::onTailTouch(engine::Event& e) {
    // While the eyes move back a touch is consumed but does not set pulled_, so its later moves do
    // nothing either.
    if (!tailAnswers_) return true;
    switch (e.phase) {
    case engine::TouchPhase::Began: {
        engine::Stage::get().setFocus(tail_, e.id);
        pulled_ = true;
        // The swing ends before the parts are swapped, and the list gets its two new parts before
        // pullTowards(), which returns at once for another count.
        stopSwing();
        clearParts();
        auto tip = newImageRect(tail_, look_.tipImage, look_.tipWidth, look_.tipHeight, Anchor::BottomCenter);
        auto part = newImageRect(tail_, look_.partImage, look_.partWidth, look_.partHeight, Anchor::BottomCenter);
        if (!tip) tip = std::make_shared<engine::Image>("", look_.tipWidth, look_.tipHeight), tail_->insert(tip);
        if (!part) part = std::make_shared<engine::Image>("", look_.partWidth, look_.partHeight), tail_->insert(part);
        tip->name = "seatedCowTailTip", part->name = "seatedCowTailPart";
        tip->toFront();
        parts_ = {tip, part};
        pullTowards(e.x, e.y);
        break;
    }
    case engine::TouchPhase::Moved:
        if (pulled_) pullTowards(e.x, e.y);
        break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
        if (pulled_) release(e.id);
        break;
    }
    return true;
}

void SeatedCow::release(std::int64_t touchId) {
    // Blocks a new pull until the timer below fires; it would set the eyes while the tweens still
    // move them.
    tailAnswers_ = false;
    eyeTweens_.clear();
    for (int i = 0; i < 2; ++i) {
        if (pupils_[i])
            eyeTweens_.push_back(scope_.to(pupils_[i], {{engine::Prop::X, look_.pupilRest[i].x}, {engine::Prop::Y, look_.pupilRest[i].y}},
                                           {.time = kEyesBackMs}));
        if (eyelids_[i]) eyeTweens_.push_back(scope_.to(eyelids_[i], {{engine::Prop::Rotation, 0}}, {.time = kEyesBackMs}));
    }
    scope_.after(kEyesBackMs, [w = weak_from_this()] {
        if (auto self = w.lock()) self->tailAnswers_ = true;
    });
    if (farting()) stopFarting();
    engine::Stage::get().clearFocus(touchId);
    // Must come before startSwing(), which otherwise returns at once and leaves the tail
    // stretched.
    pulled_ = false;
    stretch_ = 0;
    startSwing();
}

void SeatedCow::startChewing() {
    // A second call would start a second chain of quarters on the jaw.
    if (!jaw_ || chewing_) return;
    chewing_ = true;
    jaw_->x = kJawRadius, jaw_->y = 23;
    chew(0);
}

// Quarter q runs from angle 90 q to 90 (q + 1). Along a circle the coordinate that starts
// at its extreme moves slowly first (sine in) while the other starts fast (sine out).
void SeatedCow::chew(int quarter) {
    if (!chewing_ || !jaw_) return;
    // Quarter 0 ends at 90 degrees and takes the jaw from (3, 23) to (0, 26); quarter 1 ends at
    // (-3, 23). The rounding removes the tiny remainder that the cosine of 90 degrees leaves
    // instead of 0.
    const double to = (quarter + 1) * 90 * kDeg;
    const double tx = std::round(kJawRadius * std::cos(to) * 1e9) / 1e9;
    const double ty = 23 + std::round(kJawRadius * std::sin(to) * 1e9) / 1e9;
    const bool xFromExtreme = quarter % 2 == 0;
    scope_.to(jaw_, {{engine::Prop::X, tx}},
              {.time = kChewQuarterMs, .easing = xFromExtreme ? engine::easing::inSine : engine::easing::outSine});
    // Only this tween carries the completion; one on both would start the next quarter twice.
    scope_.to(jaw_, {{engine::Prop::Y, ty}},
              {.time = kChewQuarterMs,
               .easing = xFromExtreme ? engine::easing::outSine : engine::easing::inSine,
               .onComplete = [w = weak_from_this(), quarter] {
                   if (auto self = w.lock()) self->chew((quarter + 1) % 4);
               }});
}

void SeatedCow::stop() {
    stopSwing();
    chewing_ = false;
    // The sounds are not in the scope, and fartTimer_ has to be emptied for farting() to turn
    // false, so clearing the scope would not do.
    if (farting()) stopFarting();
    scope_.clear();
    eyeTweens_.clear();
}

} // namespace clovo
