#pragma once
// The results screen of a won level, built by the level end in the scene's results layer:
// a dark veil over the level, the big grass planet with blossoms, the big seated cow on
// top (chewing, with one small bell at its neck per bell of the run, its tail to pull),
// a thought bubble that remembers the record, the score panel with its count-up, and the
// four planet buttons: next, restart, level selection, home.
//
// The count-up starts 500 ms after the screen is built and runs in phases (cowbells, dark
// matter unless the level disables it, time, the final score). Each quantity counts in
// ticks (countTicks): one a second for small quantities, at most one every 33 ms for big
// ones with a step that keeps the whole count near a second.
//
// Buttons act on release, once: the first action marks the screen left. They take no
// touches while a full-screen advert is up.

#include "platform/Display.h"
#include "platform/Scope.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/level/LevelEnd.h"

#include <memory>
#include <string>
#include <vector>

namespace clovo {

class SeatedCow;
struct ThoughtBubble;

namespace countup {
inline constexpr double kShortestTickMs = 33;
// The tick interval for a quantity: 1000 / q ms, 1000 for 0, at least 33.
double interval(int q);
// The step of each tick: 1, or q / (1000 / 33) rounded when the interval had to grow.
int step(int q);
// The amounts every tick takes, in order; they add up to q (one tick of 0 for 0).
std::vector<int> ticks(int q);
} // namespace countup

class ResultsScreen {
public:
    static constexpr double kFadeInMs = 400;
    static constexpr double kBannerShift = 20;
    static constexpr double kCountUpDelayMs = 500;
    static constexpr double kPhaseFadeMs = 500;
    static constexpr double kCounterDelayMs = 250;
    static constexpr double kButtonRadius = 175;
    static constexpr double kButtonTurnMs = 60000;

    // What the screen needs: the scene's facts and hooks, the score, what the records step
    // found, whether the banner has room and whether adverts are active.
    struct Setup {
        const LevelEndScene* scene = nullptr;
        levelend::Score score;
        levelend::RecordsOutcome records;
        bool bannerRoom = false;
        bool adverts = false;
    };
    explicit ResultsScreen(const Setup& setup);
    ~ResultsScreen();
    ResultsScreen(const ResultsScreen&) = delete;
    ResultsScreen& operator=(const ResultsScreen&) = delete;

    // leaveLevel: the tail stops, the count-up's timers and tweens end.
    void stop();

    // ---- the actions (buttons, swipes, the back key)
    enum class Action { next, restart, levelSelection, home };
    // Runs an action unless the screen was left or a full-screen advert is up; answers
    // whether it ran.
    bool act(Action a);
    bool left() const { return left_; }

    // ---- parts (tests, screenshots)
    engine::GroupPtr group() const { return group_; }
    engine::GroupPtr planet() const { return planet_; }
    std::shared_ptr<SeatedCow> cow() const { return cow_; }
    engine::GroupPtr button(Action a) const { return buttons_[static_cast<int>(a)]; }
    std::shared_ptr<ThoughtBubble> bubble() const { return bubble_; }
    std::vector<engine::DisplayPtr> neckBells() const { return neckBells_; }
    TextPtr praise() const { return praise_; }
    TextPtr label() const { return label_; }
    TextPtr value() const { return value_; }
    TextPtr total() const { return total_; }
    int runningTotal() const { return runningTotal_; }
    int phase() const { return phase_; } // 0 before the count-up, 1 .. 3, 4 the final score
    bool countUpDone() const { return phase_ == 4; }

private:
    void build();
    void buildButtons();
    void buildPanel();
    void buildBubble();
    void turnForever(const engine::GroupPtr& body);
    void onHead();
    void startPhase(int phase);
    void runCounter(int q, std::function<void(int amount, int left)> onTick, std::function<void()> done);
    void endPhase(int phase);
    void showFinal();

    Setup setup_;
    LevelEndScene scene_;
    engine::Scope scope_;
    FontPtr font_, outlineFont_;
    engine::GroupPtr group_, planet_;
    std::shared_ptr<SeatedCow> cow_;
    std::array<engine::GroupPtr, 4> buttons_{};
    std::vector<engine::DisplayPtr> neckBells_;
    std::shared_ptr<ThoughtBubble> bubble_;
    TextPtr praise_, label_, value_, total_;
    bool bubbleBusy_ = false;
    bool left_ = false;
    bool shifted_ = false;
    int runningTotal_ = 0;
    int phase_ = 0;
    int countersRunning_ = 0;
    double rowY_[3] = {0, 0, 0}; // label, value, total
};

} // namespace clovo
