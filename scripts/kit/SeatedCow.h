#pragma once
// The seated cow in side view with its pullable tail, in two sizes: the big cow of the
// main menu, the results screen and the story's end, and the small cow of the tutorial
// and the info screen.
//
// The figure: shadow, body and a head group (jaw with grass tufts behind the big head,
// head, a pointed hat and bobble in December, two pupils and two eyelids). The big cow
// chews: its jaw runs round a circle of radius 3 in quarter turns of 375 ms.
//
// The tail is a group of its own that the host places (it is usually drawn behind the
// figure's ground) turned 180 degrees: a chain of five parts hanging from its root, the
// tip first. It swings by itself, from the root outward; a finger on it pulls it into one
// stretched part pointing at the finger, the eyes cross as it stretches, and at full
// stretch the cow breaks wind: a cloud puff every 50 ms and the fart sounds, with one
// "pull_my_tail" achievement step per full stretch reached. Letting go springs it back.
//
// Timers and tweens go through the tween-and-timer manager (a host can pause or cancel
// them all) and are also held in the cow's own scope, which stop() clears.

#include "platform/Display.h"
#include "platform/Scope.h"
#include "scripts/view/Particles.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace clovo {

enum class CowVariant { big, small };

// What differs between the two sizes.
struct SeatedCowLook {
    // tail
    const char* tipImage;
    double tipWidth, tipHeight;
    const char* partImage;
    double partWidth, partHeight;
    double step;            // spacing of the chain (part height - 1)
    double rootDistance;    // the root's distance from the tail's origin
    double minStretch, maxStretch;
    double touchRadius;
    double swingMax, swingMin; // root rotation bounds, degrees
    double puffScaleMin, puffScaleMax, puffRadiusRange;
    // eyes at rest: pupils and eyelids (left first); the pupils' movement per unit k
    std::array<engine::Point, 2> pupilRest, eyelidRest;
    std::array<engine::Point, 2> pupilPerK;
    std::array<double, 2> eyelidPerK; // degrees
};
const SeatedCowLook& seatedCowLook(CowVariant v);

class SeatedCow : public std::enable_shared_from_this<SeatedCow> {
public:
    static constexpr double kSwingSpeed = 0.25;   // degrees per ms at the root
    static constexpr double kFollow = 0.2;        // of the way toward the neighbour's rotation, per frame
    static constexpr double kPuffEveryMs = 50;
    static constexpr double kEyesBackMs = 100;
    static constexpr double kChewQuarterMs = 375;
    static constexpr double kJawRadius = 3;

    struct Options {
        CowVariant variant = CowVariant::big;
        engine::GroupPtr figureParent;  // the figure goes in here at (figureX, figureY)
        double figureX = 0, figureY = 0, figureRotation = 0;
        engine::GroupPtr tailParent;    // the tail goes in here at (tailX, tailY), turned 180
        double tailX = 0, tailY = 0;
        std::size_t tailIndex = SIZE_MAX; // where in tailParent (default: on top)
        bool christmas = false;
        bool pullable = true;           // false: the tail only swings
        bool shadow = true;             // false: the host draws the shadow itself (the intro's
                                        // grazing cow leaves its shadow behind when beamed up)
    };
    static std::shared_ptr<SeatedCow> create(const Options& options);
    ~SeatedCow();
    SeatedCow(const SeatedCow&) = delete;
    SeatedCow& operator=(const SeatedCow&) = delete;

    // The big cow chews for ever (the small one has no jaw).
    void startChewing();
    // Builds the tail afresh at rest and swings it every frame.
    void startSwing();
    void stopSwing();
    // Ends everything the cow runs: swing, chewing, puffs and fart sounds, eye tweens.
    void stop();

    // A release on the head (after a touch that began on it) calls this; a cancelled
    // touch does not.
    std::function<void()> onHeadReleased;
    bool headAnswers = true;

    // ---- parts
    engine::GroupPtr figure() const { return figure_; }
    engine::GroupPtr headGroup() const { return headGroup_; }
    engine::DisplayPtr head() const { return head_; }
    engine::GroupPtr jaw() const { return jaw_; }
    engine::GroupPtr tail() const { return tail_; }
    engine::GroupPtr touchArea() const { return touchArea_; }
    // Tail parts from the tip (index 0) to the root; two while pulled.
    const std::vector<std::shared_ptr<engine::Image>>& parts() const { return parts_; }
    std::array<engine::DisplayPtr, 2> pupils() const { return pupils_; }
    std::array<engine::DisplayPtr, 2> eyelids() const { return eyelids_; }

    // ---- state
    const SeatedCowLook& look() const { return look_; }
    bool swinging() const { return swinging_; }
    bool pulled() const { return pulled_; }
    bool farting() const { return fartTimer_ != nullptr; }
    bool tailAnswers() const { return tailAnswers_; }
    double stretch() const { return stretch_; }
    int swingDirection() const { return direction_; }

    // Where the pulled tail points for a finger at content (x, y): sets parts and eyes as
    // the touch does (tests and the touch handler).
    void pullTowards(double contentX, double contentY);

private:
    explicit SeatedCow(const Options& options);
    void buildFigure();
    void buildTail();
    void buildRestParts();
    void clearParts();
    bool onFrame(engine::Event& e);
    bool onTailTouch(engine::Event& e);
    bool onHeadTouch(engine::Event& e);
    void release(std::int64_t touchId);
    void startFarting();
    void stopFarting();
    void chew(int quarter);
    void setEyes(double k);

    Options options_;
    const SeatedCowLook& look_;
    engine::Scope scope_;
    engine::Subscription frame_;
    engine::GroupPtr figure_, headGroup_, jaw_, tail_, touchArea_;
    engine::DisplayPtr head_;
    std::shared_ptr<engine::Circle> touchCircle_;
    std::vector<std::shared_ptr<engine::Image>> parts_;
    std::array<engine::DisplayPtr, 2> pupils_{}, eyelids_{};
    std::shared_ptr<EmitterRecord> puff_;
    bool swinging_ = false, pulled_ = false, tailAnswers_ = true, chewing_ = false;
    int direction_ = 1;
    double previousFrame_ = -1;
    double stretch_ = 0;
    engine::TimerHandle fartTimer_;
    std::vector<engine::TweenHandle> eyeTweens_;
};

} // namespace clovo
