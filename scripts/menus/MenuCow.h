#pragma once
// The big seated cow on the main menu's grass planet: it chews without pause, calls out
// "clovo" when its head is tapped, thinks in thought bubbles that come and go (every
// second one, in the free and lite editions, the edition thought that leads to the
// store), and swings its tail. The player can grab the tail and pull it: it stretches
// toward the finger, the eyes cross, and at full stretch the cow breaks wind.
//
// Tail: segment 1 is the tip, 5 the root; the tail group stands turned 180 degrees, so its
// own coordinates are the screen's turned half a circle.

#include "platform/Display.h"
#include "platform/Scope.h"
#include "platform/Timer.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"

#include <array>
#include <memory>
#include <optional>

namespace clovo {

class MenuCow {
public:
    static constexpr double kStep = 7, kTipLength = 11, kMaxStretch = 50, kSwingLimit = 150;
    static constexpr double kSwingSpeed = 0.25, kFollow = 0.2, kRootDistance = 39;

    // Builds the figure into grassPlanet (at (-10, -110)), the tail into tailParent (behind
    // the grass planet, at the planet's place (-11, -117), turned 180) and keeps the bubble
    // layer for the thought bubbles.
    MenuCow(engine::Scope& scope, const engine::GroupPtr& grassPlanet, const engine::GroupPtr& tailParent,
            const engine::GroupPtr& bubbleLayer, bool december, bool editionThoughts);

    // Starts chewing, the tail's swing and the touch handlers; the first bubble 50 ms later.
    void start();
    // Stops the frame work and cleans the current bubble (leaving the menu).
    void stop();

    // ---- for the tests and the screenshots
    engine::GroupPtr figure, head, jaw, tail, touchArea;
    std::shared_ptr<engine::Image> leftPupil, rightPupil, leftLid, rightLid;
    std::array<std::shared_ptr<engine::Image>, 5> segments{}; // [0] = segment 1 (the tip)
    bool farting() const { return static_cast<bool>(fartTimer_); }
    bool pulled() const { return pulled_; }
    std::shared_ptr<ThoughtBubble> bubble() const { return bubble_; }
    bool headAnswers() const { return headAnswers_; }
    // One step of the swing after dt ms (what every frame does).
    void swingStep(double dt);

private:
    void buildTail();
    void chew(int quarter);
    bool onTail(engine::Event& e);
    bool onHead(engine::Event& e);
    void stretch(double fingerX, double fingerY);
    void stopFarting();
    void createBubble();
    void destroyBubble();

    engine::Scope& scope_;
    engine::GroupPtr grass_, tailParent_, bubbles_;
    bool editionThoughts_ = false, editionFlag_ = false;
    int swingDirection_ = 1;
    double lastFrame_ = -1;
    bool swinging_ = false, pulled_ = false, tailAnswers_ = false, headAnswers_ = false;
    bool running_ = false;
    engine::TimerHandle fartTimer_;
    engine::TimerHandle bubbleTimer_;
    bool bubbleTimerDestroys_ = false;
    std::shared_ptr<ThoughtBubble> bubble_;
    engine::Subscription frame_;
};

} // namespace clovo
