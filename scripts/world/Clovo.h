#pragma once
// The hero: a cow seen from above (body, four legs, a head with pupils and eyelids, a
// swinging tail), an aiming arrow and an invisible touch area. In a level the player
// drags it back like a sling (the tail stretches towards the finger, the legs spread, the
// arrow grows) and lets go to launch it; from then on it flies under gravity, turns its
// head into its flight and leaves a trail of small clouds. The intro and the galaxy
// selection use a display-only cow (no body, no touch handler).

#include "scripts/world/SpaceObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace clovo {

class Clovo : public Mover {
  public:
    static constexpr double kRadius = 12;
    static constexpr double kMaxPull = 75;      // pull length of a full-power launch
    static constexpr double kMinPull = 12;      // a pull of this or less launches nothing
    static constexpr double kImpulse = 7.5;     // at full power
    static constexpr double kTouchRadius = 64;
    static constexpr double kFartMs = 500;

    bool launched = false;
    double defaultRotation = 0;
    bool isFocus = false;

    std::shared_ptr<engine::Group> visuals;
    std::shared_ptr<engine::Image> bodyImage, leftForeLeg, rightForeLeg, leftHindLeg, rightHindLeg, head;
    std::shared_ptr<engine::Image> leftPupil, rightPupil, leftEyelid, rightEyelid, pointedHat, bobble;
    struct Tail : engine::Group {
        std::vector<std::shared_ptr<engine::Image>> parts; // 1 the tip, 3 the root
        double span = 20;
        int direction = 1;
        bool move = false;
    };
    std::shared_ptr<Tail> tail;
    struct Arrow : engine::Group {
        std::shared_ptr<engine::Image> start, part, head;
        double arrowLength = 0;
    };
    std::shared_ptr<Arrow> arrow;
    std::shared_ptr<engine::Circle> touchArea;

    // x, y in level units; onEnd: the level's restart (the cow's end); displayOnly: no
    // body and no touch handler.
    static std::shared_ptr<Clovo> create(double x, double y, std::function<void()> onEnd = {},
                                         bool displayOnly = false);

    void setLaunchStatus(bool on) { launched = on; }
    bool getLaunchStatus() const { return launched; }
    // The frame: the tail swing with a time factor; with the camera's scale too, the
    // mover frame step and the turn into the flight (launched) or the touch area's size.
    void update(std::optional<double> cameraScale, std::optional<double> timeFactor);
    void jumpingJack(std::optional<double> pose = std::nullopt);
    void drawArrow(std::optional<double> length = std::nullopt);
    void cancelTailAnimation();
    void destroy() override;

    // The sling: pull length from the finger's distance to the cow, and the power of it.
    static double pullLength(double distance) { return std::min(distance - 10, kMaxPull); }
    static double launchPower(double pull) { return (pull - kMinPull) / (kMaxPull - kMinPull); }
    // The shorter turn from rotation c to heading h (degrees), as the flight uses it.
    static double turnTowards(double heading, double rotation);

    // The trail record (emitted every 500 ms after launch).
    static EmitterRecord trailRecord();

  private:
    std::function<void()> onEnd_;
    engine::ListenerId touchListener_ = 0;
    double pull_ = 20;
    std::int64_t touchId_ = 0;

    bool onTouch(engine::Event& e);
    void addTouchHandler();
    void removeTouchHandler();
    void resetTail();
    void startSwing();
    void swing(double t);
    void aim(const engine::Event& e);
    void release(bool launch, double power);
    void retractArrow(double step);
    void launch(double power);
};
using ClovoPtr = std::shared_ptr<Clovo>;

} // namespace clovo
