#pragma once
// The level's heads-up display: three cowbell slots that fill as bells are collected, the
// mass meter of the dark matter, the pause and restart buttons, an arrow at the screen's
// edge pointing to the grass planet while it is off screen, and the level's number
// (the label sits in the scene group above the display group).
//
// The placement rules are pure functions (hudFadeStep, markerPlacement) so that the
// scene's frame and the tests share them.

#include "platform/Display.h"
#include "scripts/kit/BitMapFonts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace clovo {

class Camera;

namespace HudLayout {
inline constexpr double kMargin = 5;
inline constexpr double kFadeZone = 48;   // from the screen's top and bottom edges inwards
inline constexpr double kFadeBeyond = 16; // and this far beyond them
inline constexpr double kFadeAlpha = 0.5;
inline constexpr double kFadeMs = 250;
inline constexpr double kMeterWidth = 190;
// The pitches of the first, second and third bell: a major chord.
inline constexpr double kBellPitch[3] = {1, 1.2599210498948732, 1.4983070768766815};
} // namespace HudLayout

// What the display does when the cow's screen y is sy (at most one step a frame).
enum class HudFade { None, FadeTop, UnfadeTop, FadeBottom, UnfadeBottom };
HudFade hudFadeStep(double sy, bool topFaded, bool bottomFaded);

// Where the grass-planet marker goes for a planet seen at screen point (sx, sy): its
// position and its rotation (the arrow points at the planet).
struct MarkerPlace {
    double x = 0, y = 0, rotation = 0;
};
MarkerPlace markerPlacement(double sx, double sy);

// The mask file and mask scale of the mass meter for a content scale.
struct MeterMask {
    std::string file;
    double maskScale = 1;
};
MeterMask meterMaskFor(double contentScale);

// The touch of a round button (the display's and the pause menu's): a nearly transparent
// hit area of the radius over the group's pictures, the touch focus from the press, and
// the action on a release within 4 beyond the area.
void onRoundRelease(const std::shared_ptr<engine::Group>& g, double radius, std::function<void()> action);

class Hud {
  public:
    struct Button {
        std::shared_ptr<engine::Group> group;
        bool isActive = true;
    };
    std::shared_ptr<engine::Group> group;        // the display group
    std::shared_ptr<engine::Group> counter;      // the cowbell slots
    std::shared_ptr<engine::Group> slots[3];
    int count = 0;
    std::shared_ptr<engine::Group> massMeter;    // absent without dark matter
    std::shared_ptr<engine::Image> meterFilling, meterBorder;
    std::shared_ptr<engine::Group> meterFillingHolder;
    Button pause, restart;
    std::shared_ptr<engine::Group> marker;
    std::shared_ptr<engine::Image> markerPlanet;
    bool markerShown = false, markerFading = false;
    TextPtr levelLabel;
    bool topFaded = false, bottomFaded = false, fading = false;

    std::function<void()> onPause, onRestart;

    // Builds the display into `group` (and the label into `scene`) in the order: counter,
    // mass meter (when the level has dark matter), pause, restart, marker, level label.
    void build(const engine::GroupPtr& scene, const std::string& galaxy, const std::string& level, bool darkMatter,
               const FontPtr& outlineFont);

    void onCowbellCollected();
    // The meter shows the left max(capacity, 0) of its filling, tweened over `ms`.
    void onMassChanged(double capacity, double ms);
    // The frame's fading step for the cow's screen y.
    void fadeFor(double sy);
    // The frame's marker step for the goal (nullptr: nothing to point at).
    void updateMarker(const engine::DisplayPtr& goal, const Camera& camera);
    void setButtonsActive(bool on) { pause.isActive = restart.isActive = on; }

  private:
    std::shared_ptr<engine::Group> makeButton(const std::string& icon, double x, double y, Button& b,
                                              std::function<void()>& action);
    void fadeTo(std::initializer_list<engine::DisplayPtr> items, double alpha, std::function<void()> done);
};

} // namespace clovo

namespace clovo {
// The click every button plays before its action; `exempt` keeps its channel out of the
// global stop so the click is heard across a scene change.
void playButtonClick(bool exempt);
} // namespace clovo
