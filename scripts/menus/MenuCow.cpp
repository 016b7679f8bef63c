#include "scripts/menus/MenuCow.h"

#include "scripts/menus/MenuParts.h"

#include "platform/Events.h"
#include "platform/Random.h"
#include "scripts/foundation/Helper.h"
#include "scripts/services/Achievements.h"
#include "scripts/view/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo {

namespace {
constexpr double kDeg = std::numbers::pi / 180;
const std::vector<Sfx> kFarts{Sfx::fart_1, Sfx::fart_2, Sfx::fart_3};
} // namespace

MenuCow::MenuCow(engine::Scope& scope, const engine::GroupPtr& grassPlanet, const engine::GroupPtr& tailParent,
                 const engine::GroupPtr& bubbleLayer, bool december, bool editionThoughts)
    : scope_(scope), grass_(grassPlanet), tailParent_(tailParent), bubbles_(bubbleLayer),
      editionThoughts_(editionThoughts) {
    figure = std::make_shared<engine::Group>();
    figure->name = "cowFigure";
    grass_->insert(figure);
    figure->x = -10, figure->y = -110;
    auto shadow = MenuParts::image(figure, "clovo_shadow_big.gnp", 91, 32);
    shadow->x = 3, shadow->y = 42, shadow->rotation = -5, shadow->alpha = 0.75;
    MenuParts::image(figure, "clovo_body_side_big.gnp", 90, 96);
    head = std::make_shared<engine::Group>();
    head->name = "cowHead";
    figure->insert(head);
    head->x = -45, head->y = -30;
    jaw = std::make_shared<engine::Group>();
    jaw->name = "cowJaw";
    head->insert(jaw);
    MenuParts::image(jaw, "clovo_jaw.gnp", 18, 18);
    auto gl = MenuParts::image(jaw, "clovo_grass_left.gnp", 12, 9);
    gl->x = -8, gl->y = 3;
    auto gr = MenuParts::image(jaw, "clovo_grass_right.gnp", 13, 10);
    gr->x = 8, gr->y = 4;
    jaw->x = 3, jaw->y = 23;
    auto face = MenuParts::image(head, "clovo_head_big.gnp", 64, 51);
    face->name = "cowFace";
    if (december) {
        auto hat = MenuParts::image(head, "clovo_pointed_hat_big.gnp", 40, 42);
        hat->x = -3, hat->y = -9, hat->name = "cowHat";
        auto bobble = MenuParts::image(head, "clovo_bobble_big.gnp", 11, 11);
        bobble->x = -19, bobble->y = 13;
    }
    leftPupil = MenuParts::image(head, "clovo_pupil_big.gnp", 5, 5);
    leftPupil->x = -10, leftPupil->y = 1;
    rightPupil = MenuParts::image(head, "clovo_pupil_big.gnp", 5, 5);
    rightPupil->x = 10, rightPupil->y = 1;
    leftLid = MenuParts::image(head, "clovo_eyelid_big.gnp", 11, 6, Anchor::BottomCenter);
    leftLid->x = -10, leftLid->y = 1;
    rightLid = MenuParts::image(head, "clovo_eyelid_big.gnp", 11, 6, Anchor::BottomCenter);
    rightLid->x = 10, rightLid->y = 1;

    tail = std::make_shared<engine::Group>();
    tail->name = "cowTail";
    tailParent_->insert(tail);
    tail->x = grass_->x - 11, tail->y = grass_->y - 117;
    tail->rotation = 180;
    touchArea = std::make_shared<engine::Group>();
    tail->insert(touchArea);
    touchArea->x = 0, touchArea->y = kRootDistance;
    auto circle = newCircle(touchArea, 0, 0, 38);
    circle->alpha = 0.01;
    circle->name = "cowTailArea";
    auto rec = std::make_shared<EmitterRecord>();
    rec->layer = ParticleLayer::back;
    rec->src = "particle_cloud";
    rec->width = rec->height = 32;
    rec->scale = {0.5, 1};
    rec->scaleMode = ScaleMode::random;
    rec->color = {"yellowGreen"};
    rec->radiusRange = 40;
    rec->directionAngle = 360;
    rec->spreadAngle = 360;
    rec->sequence = Sequence::random;
    rec->particleDuration = 1000;
    rec->initAlpha = 1, rec->endAlpha = 0;
    rec->blendMode = ParticleBlend::add;
    Particles::addEmitter(touchArea, rec);
    buildTail();
}

void MenuCow::buildTail() {
    for (auto& s : segments)
        if (s) s->removeSelf(), s.reset();
    for (int i = 5; i >= 1; --i) { // the tip drawn in front of the others
        auto s = MenuParts::image(tail, i == 1 ? "clovo_tail_tip_big.gnp" : "clovo_tail_part_big.gnp", i == 1 ? 8 : 4,
                              i == 1 ? 11 : 8, Anchor::BottomCenter);
        s->x = 0, s->y = kTipLength + kStep * (i - 1);
        s->name = "cowTail" + std::to_string(i);
        segments[static_cast<std::size_t>(i - 1)] = s;
    }
    touchArea->toFront();
}

void MenuCow::start() {
    running_ = true;
    chew(0);
    swinging_ = true;
    lastFrame_ = -1;
    frame_ = engine::Runtime::addEventListener("enterFrame", [this](engine::Event& e) {
        if (swinging_) {
            if (lastFrame_ >= 0) swingStep(e.time - lastFrame_);
            lastFrame_ = e.time;
        }
        return false;
    });
    tailAnswers_ = headAnswers_ = true;
    for (auto& s : segments) scope_.listen(s, "touch", [this](engine::Event& e) { return onTail(e); });
    scope_.listen(touchArea->child(0), "touch", [this](engine::Event& e) { return onTail(e); });
    scope_.listen(head, "touch", [this](engine::Event& e) { return onHead(e); });
    scope_.after(50, [this] { createBubble(); });
}

void MenuCow::stop() {
    running_ = false;
    frame_.reset();
    swinging_ = false;
    stopFarting();
    if (bubble_) bubble_->clean();
}

void MenuCow::chew(int quarter) {
    // a quarter turn on the circle (3 cos t, 23 + 3 sin t): x and y each with a sine ease,
    // one in and one out, which together follow the circle
    double t1 = (quarter + 1) * 90 * kDeg;
    bool xIn = quarter % 2 == 0;
    std::weak_ptr<engine::Group> weak = jaw;
    scope_.to(jaw, {{engine::Prop::X, 3 * std::cos(t1)}},
              {.time = 375, .easing = xIn ? engine::easing::inSine : engine::easing::outSine});
    scope_.to(jaw, {{engine::Prop::Y, 23 + 3 * std::sin(t1)}},
              {.time = 375,
               .easing = xIn ? engine::easing::outSine : engine::easing::inSine,
               .onComplete = [this, weak, quarter] {
                   if (weak.lock() && running_) chew((quarter + 1) % 4);
               }});
}

void MenuCow::swingStep(double dt) {
    auto& root = segments[4];
    if (!root) return;
    if (root->rotation >= kSwingLimit) swingDirection_ = -1;
    else if (root->rotation <= -kSwingLimit) swingDirection_ = 1;
    root->rotation += swingDirection_ * kSwingSpeed * dt;
    for (int i = 3; i >= 0; --i) {
        auto& s = segments[static_cast<std::size_t>(i)];
        auto& nearer = segments[static_cast<std::size_t>(i + 1)];
        if (!s || !nearer) continue;
        double rho = nearer->rotation;
        s->x = nearer->x + kStep * std::sin(rho * kDeg);
        s->y = nearer->y - kStep * std::cos(rho * kDeg);
        s->rotation += (rho - s->rotation) * kFollow;
    }
}

bool MenuCow::onTail(engine::Event& e) {
    if (!tailAnswers_ && !pulled_) return true;
    auto local = tail->contentToLocal(e.x, e.y);
    switch (e.phase) {
    case engine::TouchPhase::Began:
        if (!tailAnswers_) return true;
        engine::Stage::get().setFocus(segments[0], e.id);
        swinging_ = false;
        pulled_ = true;
        for (int i = 2; i < 5; ++i) segments[static_cast<std::size_t>(i)]->removeSelf(), segments[static_cast<std::size_t>(i)].reset();
        for (int i = 0; i < 2; ++i) segments[static_cast<std::size_t>(i)]->x = segments[static_cast<std::size_t>(i)]->y = 0, segments[static_cast<std::size_t>(i)]->rotation = 0;
        stretch(local.x, local.y);
        break;
    case engine::TouchPhase::Moved:
        if (pulled_) stretch(local.x, local.y);
        break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
        if (!pulled_) break;
        pulled_ = false;
        tailAnswers_ = false;
        stopFarting();
        engine::Stage::get().clearFocus(e.id);
        scope_.to(leftPupil, {{engine::Prop::X, -10}, {engine::Prop::Y, 1}}, {.time = 100});
        scope_.to(rightPupil, {{engine::Prop::X, 10}, {engine::Prop::Y, 1}}, {.time = 100});
        scope_.to(leftLid, {{engine::Prop::Rotation, 0}}, {.time = 100});
        scope_.to(rightLid, {{engine::Prop::Rotation, 0}}, {.time = 100, .onComplete = [this] { tailAnswers_ = true; }});
        buildTail();
        for (auto& s : segments) scope_.listen(s, "touch", [this](engine::Event& ev) { return onTail(ev); });
        swinging_ = true;
        lastFrame_ = -1;
        break;
    }
    }
    return true;
}

void MenuCow::stretch(double fx, double fy) {
    // the vector from the root to the finger, in the tail's own coordinates
    double vx = fx - 0, vy = fy - kRootDistance;
    double L = std::clamp(std::hypot(vx, vy), kTipLength, kMaxStretch);
    double a = std::atan2(vy, vx);
    double deg = a / kDeg;
    auto& s2 = segments[1];
    auto& s1 = segments[0];
    s2->rotation = deg + 90;
    s2->height = std::max(0.01, L - kTipLength);
    s2->x = std::cos(a), s2->y = kRootDistance + std::sin(a);
    s1->rotation = deg + 90;
    s1->x = (L - kTipLength) * std::cos(a);
    s1->y = kRootDistance + (L - kTipLength) * std::sin(a);
    double k = (L - kTipLength) / kMaxStretch;
    leftPupil->x = -10 + 2 * k, leftPupil->y = 1 - 2 * k;
    rightPupil->x = 10 - 2 * k, rightPupil->y = 1 - 2 * k;
    leftLid->rotation = -45 * k;
    rightLid->rotation = 45 * k;
    if (L >= kMaxStretch && !farting()) {
        Achievements::update("pull_my_tail", 1);
        std::weak_ptr<engine::Group> area = touchArea;
        fartTimer_ = scope_.every(50, [area] {
            if (auto a = area.lock()) Particles::emit(a);
        });
        Sound::play(kFarts);
    } else if (L < kMaxStretch && farting()) {
        stopFarting();
    }
}

void MenuCow::stopFarting() {
    if (!fartTimer_) return;
    fartTimer_->cancel();
    fartTimer_.reset();
    Sound::stop(kFarts);
}

bool MenuCow::onHead(engine::Event& e) {
    if (e.phase == engine::TouchPhase::Began) {
        engine::Stage::get().setFocus(head, e.id);
        return true;
    }
    if (e.phase != engine::TouchPhase::Ended) {
        // a cancelled touch only lets go
        if (e.phase == engine::TouchPhase::Cancelled) engine::Stage::get().clearFocus(e.id);
        return true;
    }
    engine::Stage::get().clearFocus(e.id);
    if (!headAnswers_) return true;
    if (!Sound::isPlaying(Sfx::clovo)) Sound::play(Sfx::clovo);
    if (bubbleTimer_) bubbleTimer_->cancel();
    if (bubbleTimerDestroys_) destroyBubble();
    else createBubble();
    return true;
}

void MenuCow::createBubble() {
    if (!running_) return;
    headAnswers_ = false;
    double life = engine::looks::random(5000, 10000);
    double fx = grass_->x + figure->x + head->x - 35, fy = grass_->y + figure->y + head->y - 2;
    bool edition = editionFlag_;
    bubble_ = ThoughtBubbles::create(bubbles_, fx, fy, centerX, centerY, "small", [this, edition] {
        if (!running_ || !bubble_) return;
        bubble_->showQuote(edition);
        headAnswers_ = true;
        editionFlag_ = editionThoughts_ && !editionFlag_;
    });
    bubble_->name = "cowBubble";
    if (edition) {
        scope_.listen(bubble_, "touch", [](engine::Event& e) {
            if (e.phase == engine::TouchPhase::Ended) goToAppstore();
            return true;
        });
    }
    bubbleTimerDestroys_ = true;
    bubbleTimer_ = scope_.after(life, [this] { destroyBubble(); });
}

void MenuCow::destroyBubble() {
    if (!bubble_) return;
    headAnswers_ = false;
    bubbleTimerDestroys_ = false;
    bubble_->destroy([this] { headAnswers_ = true; });
    bubbleTimer_ = scope_.after(5000, [this] {
        bubble_.reset();
        createBubble();
    });
}

} // namespace clovo
