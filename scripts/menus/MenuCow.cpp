/*
 * Runs the thought bubbles as a loop on one timer handle: createBubble arms it with the bubble's
 * life, and destroyBubble arms it again with the pause before the next one. bubbleTimerDestroys_
 * tells onHead which of the two is pending. The head is switched off while a bubble is coming or
 * going, and running_ keeps late callbacks from starting a new bubble after stop().
 */
#include "scripts/menus/MenuCow.h"

#include "platform/Random.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"

namespace clovo {

MenuCow::MenuCow(engine::Scope& scope, const engine::GroupPtr& grassPlanet, const engine::GroupPtr& tailParent,
                 const engine::GroupPtr& bubbleLayer, bool december, bool editionThoughts)
    : scope_(scope), grass_(grassPlanet), bubbles_(bubbleLayer), editionThoughts_(editionThoughts) {
    SeatedCow::Options o;
    o.variant = CowVariant::big;
    o.figureParent = grass_;
    o.figureX = -10, o.figureY = -110;
    o.tailParent = tailParent;
    // The tail hangs in a group other than the planet, so the planet's own position is added here,
    // while the figure's offsets are local to the planet.
    o.tailX = grass_->x - 11, o.tailY = grass_->y - 117;
    o.christmas = december;
    cow_ = SeatedCow::create(o);
    cow_->headAnswers = false; // until the menu starts
    cow_->onHeadReleased = [this] { onHead(); };
}

void MenuCow::start() {
    running_ = true;
    cow_->startChewing();
    cow_->startSwing();
    setHeadAnswers(true);
    // This timer is not kept in bubbleTimer_, so stop() does not cancel it; the running_ test in
    // createBubble covers that case.
    scope_.after(50, [this] { createBubble(); });
}

void MenuCow::stop() {
    running_ = false;
    cow_->stop();
    if (bubbleTimer_) bubbleTimer_->cancel();
    bubbleTimer_.reset();
    if (bubble_) bubble_->clean();
}

// The head cuts the bubble cycle short: a showing bubble goes at once, or a new one comes.
void MenuCow::onHead() {
    if (!Sound::isPlaying(Sfx::clovo)) Sound::play(Sfx::clovo);
    if (bubbleTimer_) bubbleTimer_->cancel();
    if (bubbleTimerDestroys_) destroyBubble();
    else createBubble();
}

void MenuCow::createBubble() {
    if (!running_) return;
    setHeadAnswers(false);
    double life = engine::looks::random(5000, 10000);
    auto figure = cow_->figure();
    auto head = cow_->headGroup();
    double fx = grass_->x + figure->x + head->x - 35, fy = grass_->y + figure->y + head->y - 2;
    bool edition = editionFlag_;
    bubble_ = ThoughtBubbles::create(bubbles_, fx, fy, centerX, centerY, "small", [this, edition] {
        if (!running_ || !bubble_) return;
        bubble_->showQuote(edition);
        setHeadAnswers(true);
        // The flag turns only once a quote has shown and stays false without editionThoughts_, so
        // the cow's first bubble is a plain one.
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
    setHeadAnswers(false);
    bubbleTimerDestroys_ = false;
    bubble_->destroy([this] {
        if (running_) setHeadAnswers(true);
    });
    bubbleTimer_ = scope_.after(5000, [this] {
        bubble_.reset();
        createBubble();
    });
}

} // namespace clovo
