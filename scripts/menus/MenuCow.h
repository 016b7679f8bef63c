#pragma once
// The main menu's cow: the big seated cow (SeatedCow: chewing, the swinging tail the
// player can pull, the eyes crossing and the farts at full stretch) on the menu's grass
// planet, and what only the menu adds to it: the head's "clovo" and the thought bubbles
// that come and go (every second one, in the free and lite editions, the edition thought
// that leads to the store).

#include "platform/Display.h"
#include "platform/Scope.h"
#include "platform/Timer.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/ThoughtBubbles.h"

#include <memory>

namespace clovo {

class MenuCow {
public:
    // Builds the figure into grassPlanet (at (-10, -110)), the tail into tailParent (behind
    // the grass planet, at the planet's place (-11, -117), turned 180) and keeps the bubble
    // layer for the thought bubbles.
    MenuCow(engine::Scope& scope, const engine::GroupPtr& grassPlanet, const engine::GroupPtr& tailParent,
            const engine::GroupPtr& bubbleLayer, bool december, bool editionThoughts);

    // Starts chewing, the tail's swing and the head; the first bubble 50 ms later.
    void start();
    // Stops the cow and cleans the current bubble (leaving the menu).
    void stop();

    const std::shared_ptr<SeatedCow>& cow() const { return cow_; }
    std::shared_ptr<ThoughtBubble> bubble() const { return bubble_; }

private:
    void onHead();
    void createBubble();
    void destroyBubble();
    void setHeadAnswers(bool on) { cow_->headAnswers = on; }

    engine::Scope& scope_;
    engine::GroupPtr grass_, bubbles_;
    std::shared_ptr<SeatedCow> cow_;
    bool editionThoughts_ = false, editionFlag_ = false;
    bool running_ = false;
    engine::TimerHandle bubbleTimer_;
    bool bubbleTimerDestroys_ = false;
    std::shared_ptr<ThoughtBubble> bubble_;
};

} // namespace clovo
