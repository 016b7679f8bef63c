#pragma once
// The single view onto a level: four layers (a fixed backdrop with the level borders, a
// back and a middle parallax star layer, and the front layer that holds the world), a
// focus point in world units and a zoom factor from 0 (the whole level fits the screen)
// to 1 (natural size). update() places the layers from them once a frame; moveTo pans
// the focus over a tween, follow makes update track an object, zoom tweens the zoom
// factor, saveZoomFactor keeps the player's zoom in the saved settings.
//
// One instance for the whole run (Camera::get()); initialize() rebuilds its layers and
// resets its state for each scene that uses it. Its fields are public: the level scene's
// gestures read and write them directly (a pinch writes zoomFactor, which takes effect
// at the next update()).
//
// Levels no larger than the screen: each layer's scale at zoom 0 is capped at 1, so
// such a level is shown at natural size and centred at every zoom (zooming in never
// makes it smaller).

#include "platform/Display.h"
#include "platform/Tween.h"
#include "scripts/kit/BitMapFonts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

enum class CameraLayer { Front, Middle, Back };

// The easings of a pan: quadratic in-out (the default), quadratic in, exponential out,
// linear.
enum class PanEase { InOut, In, Out, Linear };

class Camera {
  public:
    static Camera& get();

    // ---- state the scenes read and write
    double zoomFactor = 1;
    double scale = 1;    // the front layer's scale
    double minScale = 1; // the front layer's scale at zoom factor 0
    double levelWidth = 0, levelHeight = 0;
    double middleWidth = 0, middleHeight = 0;
    double backWidth = 0, backHeight = 0;
    double focusX = 0, focusY = 0;
    double frameX = 0, frameY = 0; // the screen position of the world's origin
    bool automatic = false;        // update() puts the focus on the followed object
    std::weak_ptr<engine::DisplayObject> following;
    bool isTracking = false;
    engine::TweenHandle trackingShot;
    bool isZooming = false;
    engine::TweenHandle zoomShot;
    std::shared_ptr<engine::Group> borderLeft, borderRight, borderTop, borderBottom;

    // Scratch values of the level scene's gestures (initialize() clears them).
    double touchTime = 0, lastMoveTime = 0;
    double touchPosX = 0, touchPosY = 0, touchCamX = 0, touchCamY = 0;
    std::vector<engine::TweenHandle> zoomShots;
    std::map<std::int64_t, engine::Event> previousTouches;
    int numPreviousTouches = 0;
    std::optional<engine::Event> firstTouch;
    std::optional<double> distance;
    std::optional<double> originalZoomFactor;
    double originalScale = 0;

    // ---- set-up
    // Builds the root group into `parent` and the four layers; zoom: the given factor, or
    // the saved settings' currentZoomFactor. With a font, each border tile carries the
    // localised "Border_Text". Answers the root group.
    engine::GroupPtr initialize(const engine::GroupPtr& parent, double levelWidth, double levelHeight,
                                double middleFactor, double backFactor, const std::string& color,
                                std::optional<double> zoom = std::nullopt, const FontPtr& font = nullptr);
    // The factors the level scene passes for a level: m + 0.6 (1 - m) and m + 0.3 (1 - m),
    // m = min(screenWidth / w, screenHeight / h).
    static double middleFactorFor(double levelWidth, double levelHeight);
    static double backFactorFor(double levelWidth, double levelHeight);

    // Drops the layers and borders and clears the fields above (ends a running pan or zoom).
    void clean();

    // ---- per frame
    void update();

    // ---- layers
    void compose(const engine::DisplayPtr& object, CameraLayer layer = CameraLayer::Front);
    engine::GroupPtr getLevelGroup(CameraLayer layer = CameraLayer::Front) const;
    engine::GroupPtr root() const { return root_; }
    engine::GroupPtr fixedLayer() const { return fixed_; }

    // ---- moving
    struct Movement {
        bool moves = false;
        engine::Point focus;  // the clamped focus
        engine::Point target; // the clamped target
    };
    Movement checkMovement(engine::Point target) const;
    // Pans the focus to the target (clamped), 1000 ms unless told. A pan that would not
    // move calls onComplete at once. A new pan ends a running one (its completion is not
    // called).
    void moveTo(engine::Point target, PanEase ease = PanEase::InOut, std::optional<double> time = std::nullopt,
                std::function<void()> onComplete = {});
    void moveTo(engine::Point target, engine::Easing ease, std::optional<double> time = std::nullopt,
                std::function<void()> onComplete = {});
    // Ends a running pan where it stands (isTracking false, no completion).
    void stopPan();
    // A point clamped to the range a focus may take at the current scale.
    engine::Point getRelativePosition(double x, double y) const;
    void follow(const engine::DisplayPtr& object);
    void focusOn(double x, double y); // no clamping
    // Tweens zoomFactor to the target over 1000 ms (quadratic in-out); a new zoom ends a
    // running one.
    void zoom(double target);

    // ---- desktop controls (the level scene wires the mouse wheel and the arrow keys)
    // Changes the zoom factor by `steps` (clamped to 0..1) keeping the world point under
    // the screen point (sx, sy) where it is, as far as the level's edges allow. Ends a
    // running pan or zoom. Takes effect at once (the layers are placed).
    void zoomAbout(double sx, double sy, double steps);
    // Moves the view by (dx, dy) screen units, clamped inside the level. Ends a running pan.
    void panBy(double dx, double dy);
    static constexpr double kWheelStep = 0.1; // zoom factor per wheel notch
    static constexpr double kArrowStep = 24;  // screen units per arrow-key press

    // The zoom factor that gives the front layer the scale s (the pinch gesture), within
    // 0..1. A level whose zoom-0 scale is already 1 cannot zoom: the factor is unchanged.
    double zoomFactorForScale(double s) const;

    // ---- reading
    double getScale() const { return scale; }
    double getZoomFactor() const { return zoomFactor; }
    double getFrameX() const { return frameX; }
    double getFrameY() const { return frameY; }
    engine::Point getScreenPosition(double x, double y) const { return {frameX + x * scale, frameY + y * scale}; }
    // The screen point under a world point is getScreenPosition; this is the other way.
    engine::Point getWorldPosition(double sx, double sy) const { return {(sx - frameX) / scale, (sy - frameY) / scale}; }
    engine::Point getForegroundPosition(const engine::DisplayObject& object) const;
    // Whether the object overlaps the screen: a group by the bounds of what it draws, any
    // other object by its width x height box around its position in the front layer.
    bool onScreen(const engine::DisplayObject& object) const;
    double layerScale(CameraLayer layer) const;
    double layerMinScale(CameraLayer layer) const;

    // ---- saving and the curtain
    void saveZoomFactor() const; // settings.currentZoomFactor, written at once
    void openShutter();          // scrolling layers and borders to alpha 1 over 500 ms

    // Back to the start state without layers (the run-wide reset of tests).
    static void reset();

  private:
    Camera() = default;
    void applyZoom();
    void placeParallax();
    std::shared_ptr<engine::Group> makeBorder(int tiles, const FontPtr& font);
    double minFor(double w, double h) const;

    engine::GroupPtr root_, fixed_, back_, middle_, front_;
    double backMin_ = 1, middleMin_ = 1;
    double backScale_ = 1, middleScale_ = 1;
    std::optional<double> seenZoom_;
    std::shared_ptr<int> alive_; // owner of this set-up's tweens: a new set-up ends them
};

} // namespace clovo
