// The level scene's input: the camera gestures before launch (drag, pinch, flick, tap
// and double tap), dark matter under a held finger after launch, and the desktop keys.
#include "scripts/level/GamePlay.h"

#include "platform/Timer.h"
#include "platform/TweenTimerManager.h"
#include "scripts/view/Camera.h"

#include <cmath>

namespace clovo {

namespace {
// The other finger of a pinch: the first recorded touch that is not this one.
const engine::Event* otherFinger(const Camera& c, std::int64_t id) {
    for (const auto& [tid, ev] : c.previousTouches)
        if (tid != id) return &ev;
    return nullptr;
}
} // namespace

// Launch status splits the work. After launch a touch only steers dark matter. Before it, the
// first finger sets an anchor (touchPos on the screen, touchCam in the world), and moves are
// measured from that anchor rather than from the previous event, so rounding does not add up.
// Every path returns true.
bool GamePlay::onTouch(engine::Event& e) {
    using engine::TouchPhase;
    auto& camera = Camera::get();
    auto& stage = engine::Stage::get();
    const bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;

    if (cow_->getLaunchStatus()) {
        if (darkMatter_ && darkMatter_->capacity > 0) {
            if (e.phase == TouchPhase::Began) {
                darkMatter_->creationTime = e.time;
                stage.setFocus(cameraRoot_, e.id);
                focused_.insert(e.id);
                darkMatter_->isFocus = true;
                darkMatter_->focusTouch = e.id;
                darkMatter_->screenX = e.x, darkMatter_->screenY = e.y;
                darkMatter_->beefUp();
            } else if (e.phase == TouchPhase::Moved && darkMatter_->isFocus) {
                darkMatter_->screenX = e.x, darkMatter_->screenY = e.y;
            } else if (ending && darkMatter_->isFocus) {
                darkMatter_->isFocus = false;
                darkMatter_->focusTouch.reset();
                darkMatter_->slimDown();
            }
        }
        // Stands outside the capacity check so that a finger's focus is also given back when dark
        // matter is absent or used up.
        if (ending) {
            stage.clearFocus(e.id);
            focused_.erase(e.id);
        }
        return true;
    }

    // Any touch ends the opening pan (or the wait before it) and starts the clock.
    if (camera.isTracking) {
        camera.stopPan();
        if (!clockStart_) startLevelClock();
    }
    if (panTimer_) startLevelClock();

    const bool known = camera.previousTouches.count(e.id) > 0;
    // Fingers down including this one, recorded or not: with one recorded, a new id gives 1 + 1 -
    // 0 = 2; with two recorded, a move by either gives 1 + 2 - 1 = 2.
    const int n = 1 + camera.numPreviousTouches - (known ? 1 : 0);
    auto record = [&camera, &e] {
        // Counts an id only when it is not yet recorded, which keeps numPreviousTouches in step
        // with previousTouches.
        if (!camera.previousTouches.count(e.id)) ++camera.numPreviousTouches;
        camera.previousTouches.insert_or_assign(e.id, e);
    };
    auto clampedFocus = [&camera] { return camera.getRelativePosition(camera.focusX, camera.focusY); };

    if (e.phase == TouchPhase::Began) {
        stage.setFocus(cameraRoot_, e.id);
        focused_.insert(e.id);
        // First finger of a gesture. Leftover touches are cleared here, before record() below adds
        // this one, so the count restarts at 1.
        if (!heldOnRoot_) {
            heldOnRoot_ = true;
            camera.touchTime = e.time;
            camera.touchPosX = e.x, camera.touchPosY = e.y;
            engine::Point f = clampedFocus();
            camera.touchCamX = f.x, camera.touchCamY = f.y;
            camera.previousTouches.clear();
            camera.numPreviousTouches = 0;
            camera.firstTouch = e;
        } else if (!camera.distance && n >= 2) {
            if (const engine::Event* other = otherFinger(camera, e.id)) {
                const double vx = other->x - e.x, vy = other->y - e.y;
                const double len = std::hypot(vx, vy);
                // This length later divides the pinch ratio, so two fingers on one spot start no
                // pinch.
                if (len > 0) {
                    camera.distance = len;
                    camera.originalZoomFactor = camera.zoomFactor;
                    camera.originalScale = camera.scale;
                    camera.touchPosX = std::floor((other->x + e.x) / 2);
                    camera.touchPosY = std::floor((other->y + e.y) / 2);
                }
            }
        }
        record();
    } else if (e.phase == TouchPhase::Moved && heldOnRoot_) {
        const bool first = camera.firstTouch && camera.firstTouch->id == e.id;
        // With a third finger down during a pinch, distance is set but n is 3, so neither branch
        // runs and the view holds still.
        if (camera.distance && n == 2) {
            if (const engine::Event* other = otherFinger(camera, e.id)) {
                const double vx = other->x - e.x, vy = other->y - e.y;
                // Current spread over starting spread: 150 against 100 gives 1.5, which aims at
                // 1.5 times the scale the pinch began with. The other finger's position is its
                // last recorded one.
                const double ratio = std::hypot(vx, vy) / *camera.distance;
                if (ratio > 0) {
                    camera.zoomFactor = camera.zoomFactorForScale(camera.originalScale * ratio);
                    const double mx = std::floor((other->x + e.x) / 2), my = std::floor((other->y + e.y) / 2);
                    engine::Point f = camera.getRelativePosition(camera.touchCamX - (mx - camera.touchPosX) / camera.scale,
                                                                 camera.touchCamY - (my - camera.touchPosY) / camera.scale);
                    camera.focusX = f.x, camera.focusY = f.y;
                }
            }
        } else if (!camera.distance && first) {
            // Subtracting makes the world follow the finger: at scale 0.5, a 50 pixel drag to the
            // right asks for a focus 100 world units further left.
            engine::Point f = camera.getRelativePosition(camera.touchCamX - (e.x - camera.touchPosX) / camera.scale,
                                                         camera.touchCamY - (e.y - camera.touchPosY) / camera.scale);
            camera.focusX = f.x, camera.focusY = f.y;
        }
        if (first) camera.firstTouch = e;
        record();
        camera.lastMoveTime = e.time;
    } else if (ending && heldOnRoot_) {
        if (camera.previousTouches.erase(e.id)) --camera.numPreviousTouches;
        stage.clearFocus(e.id);
        focused_.erase(e.id);
        if (camera.numPreviousTouches == 1) {
            // The remaining finger drags on from the view as it stands.
            const engine::Event& rest = camera.previousTouches.begin()->second;
            // Without a distance the next move takes the drag branch, and firstTouch, set below,
            // lets this finger pass the id check there. Fresh anchors keep the view from jumping
            // when the drag resumes.
            camera.distance.reset();
            camera.touchPosX = rest.x, camera.touchPosY = rest.y;
            engine::Point f = clampedFocus();
            camera.touchCamX = f.x, camera.touchCamY = f.y;
            camera.firstTouch = rest;
        } else if (camera.numPreviousTouches <= 0) {
            // A finger that rested before lifting has an old lastMoveTime and so causes no flick.
            if (e.time - camera.lastMoveTime <= kFlickLastMoveMs) flick(e);
            releaseFocus();
            camera.distance.reset();
            camera.originalZoomFactor.reset();
            camera.previousTouches.clear();
            camera.numPreviousTouches = 0;
        }
    }
    return true;
}

// Takes the mean speed v from the anchor to the release and brakes it evenly at d: the way is v *
// v / (2 * d) and the time v / d. With v = 0.5 and d = 0.001 that is 125 units in 500 ms. The
// camera moves against the finger's direction, as in a drag.
void GamePlay::flick(const engine::Event& e) {
    auto& camera = Camera::get();
    const double elapsed = e.time - camera.touchTime;
    if (!(elapsed > 0) || elapsed > kFlickMaxMs) return;
    const double dx = (e.x - camera.touchPosX) / camera.scale, dy = (e.y - camera.touchPosY) / camera.scale;
    const double v = std::hypot(dx, dy) / elapsed;
    if (!(v > 0)) return;
    const double travel = v * v / (2 * kFlickDeceleration);
    const double theta = std::atan2(dy, dx);
    camera.moveTo({camera.focusX - std::cos(theta) * travel, camera.focusY - std::sin(theta) * travel}, PanEase::Out,
                  v / kFlickDeceleration);
}

bool GamePlay::onTap(engine::Event& e) {
    auto& camera = Camera::get();
    if (cow_->getLaunchStatus() || camera.isTracking) return true;
    if (e.numTaps == 1) {
        std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
        // Waits in case a second tap follows, which cancels this timer below. The weak pointer
        // lets the scene go away in the meantime.
        singleTap_ = engine::TweenTimerManager::get().performWithDelay(kSingleTapMs, [wself] {
            auto s = wself.lock();
            if (!s) return;
            s->singleTap_.reset();
            Camera::get().moveTo({s->cow_->x, s->cow_->y}, PanEase::InOut, kPanMs);
        });
    } else if (e.numTaps == 2) {
        if (singleTap_) {
            engine::timer::cancel(singleTap_);
            singleTap_.reset();
        }
        if (camera.zoomFactor <= 0.5) {
            // Converted before focusOn and zoom change the view that the screen position refers
            // to.
            engine::Point w = camera.getWorldPosition(e.x, e.y);
            camera.focusOn(w.x, w.y);
            camera.zoom(1);
        } else {
            camera.zoom(0);
        }
    }
    return true;
}

// The mouse wheel zooms about the pointer, as a pinch would (before launch only).
bool GamePlay::onWheel(engine::Event& e) {
    // A zero wheel step leaves here, before it could stop the pan or start the clock.
    if (cow_->getLaunchStatus() || e.wheel == 0) return true;
    auto& camera = Camera::get();
    if (camera.isTracking) {
        camera.stopPan();
        if (!clockStart_) startLevelClock();
    }
    if (panTimer_) startLevelClock();
    camera.zoomAbout(e.x, e.y, e.wheel);
    return true;
}

bool GamePlay::onKey(engine::Event& e) {
    // Acting on release means a key held down triggers once.
    if (e.keyPhase != engine::KeyPhase::Up) return true;
    const std::string& k = e.keyName;
    // The menu is asked first: space and p resume while it is open and pause otherwise, and r is
    // ignored until it closes.
    if (pauseMenu_.isOpen()) {
        if (k == "space" || k == "p") pauseMenu_.pressPlay();
    } else if (running_) {
        if ((k == "space" || k == "p") && hud_.onPause) hud_.onPause();
        else if (k == "r") restartAction();
    }
    return true;
}

} // namespace clovo
