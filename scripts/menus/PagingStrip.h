#pragma once
// The sideways strip of the two selection screens: the player drags it with a finger (it
// follows at 0.3 of the finger's movement beyond its ends, the rubber band), and when the
// finger lifts the strip travels to a page chosen by the screen's own rule.
//
// Both rules agree on the ends (at the first page a drag to the right, at the last a drag
// to the left, changes nothing) and on the flick (at most 300 ms and at least a tenth of
// the screen width: one page toward it). They differ for slow drags (longer than 300 ms):
//   galaxies: a strip left at least half a step from its page settles on the nearest page;
//   levels:   a strip left at least 5% of a step away goes one page on toward the drag.
// Travel takes |strip x - target| / step x 400 ms with quadratic ease-out and ends with the
// strip exactly on the page.

#include "platform/Display.h"
#include "platform/Scope.h"
#include "platform/Tween.h"

#include <functional>

namespace clovo {

enum class PagingRule { nearestAfterHalf, oneAfterFraction };

struct PagingConfig {
    double step = 0;        // distance between pages in the strip
    int count = 1;          // pages
    PagingRule rule = PagingRule::nearestAfterHalf;
    double flickMinDx = 48; // a tenth of the screen width
    double baseX = 0;       // strip x of page 0
};

constexpr double kFlickMaxMs = 300;
constexpr double kRubberBand = 0.3;
constexpr double kTravelMsPerStep = 400;
constexpr double kSlowDragShare = 0.05; // of a step, in the level selection's rule

// The page after a drag that ended: current page, strip x at the end, dx = end x - start x,
// dt = the gesture's duration. Answers a page from 0 to count - 1.
int settlePage(const PagingConfig& c, int current, double stripX, double dx, double dt);

class PagingStrip {
public:
    // strip: the group that holds the pages; scope: the screen's, for the travel tween.
    PagingStrip(engine::GroupPtr strip, PagingConfig config, engine::Scope& scope);

    const PagingConfig& config() const { return config_; }
    int current() const { return current_; }
    double placeOf(int page) const { return config_.baseX - config_.step * page; }
    // Puts the strip on a page at once (limited to the pages).
    void jumpTo(int page);

    void begin(double x, double now);
    void move(double x);
    // Ends the drag; answers whether it was a flick (a flick is never a tap).
    bool end(double x, double now);
    // The drag's start x and whether the last gesture was a flick.
    double startX() const { return startX_; }
    bool lastWasFlick() const { return flick_; }

    void travelTo(int page);
    bool travelling() const { return tween_ && !tween_->isDone(); }

    // Called when the strip has arrived on a page (the dots mark it).
    std::function<void(int)> onArrive;

private:
    engine::GroupPtr strip_;
    PagingConfig config_;
    engine::Scope& scope_;
    int current_ = 0;
    double startX_ = 0, lastX_ = 0, startTime_ = 0;
    bool flick_ = false;
    bool dragging_ = false;
    engine::TweenHandle tween_;
};

} // namespace clovo
