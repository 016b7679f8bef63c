#pragma once
// The level scene: one level played from its file. The scene builds the world from the
// level's descriptions (the factory, the cow, the dark matter), composes the camera's
// layers, shows the heads-up display, and runs one frame handler that turns the frame's
// duration into the time factor, hands every mover its gravity, keeps held dark matter
// under the finger, moves the camera and restarts the level when the cow leaves it.
//
// Layers of the scene group, bottom to top: the camera's root (stars, parallax, and the
// front layer with the back particles, the world group, the middle particles, the cow and
// the front particles), the heads-up display, the level label, the tutorial layer, the
// pause layer and the results layer.
//
// Time. The previous frame time is taken afresh whenever play starts or resumes, so the
// first frame after a wait (a tutorial, the pause menu, a suspend) has a normal time
// factor. Stopped periods count neither in the frame time nor in the level time: resuming
// moves the previous frame time and the level clock's start on by the stopped time.
//
// Restart. The level restarts behind a white shutter into a new scene opened with
// `levelRestart`; the physics world stays paused until the old scene is removed, and the
// new scene's frame loop does nothing until the world runs again.
//
// Every level run (the first opening and all its restarts) is summed up in a run record
// for the command line's report: how the latest attempt ended, its bells, score, level
// time, the meter left, the restarts and whether the cow was launched.

#include "platform/Events.h"
#include "platform/SceneManager.h"
#include "platform/Timer.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/level/Hud.h"
#include "scripts/level/LevelEnd.h"
#include "scripts/level/LevelLoader.h"
#include "scripts/level/PauseMenu.h"
#include "scripts/world/Broom.h"
#include "scripts/world/Clovo.h"
#include "scripts/world/Magrathea.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace clovo {

// The level run as the report tells it.
struct LevelRun {
    std::string galaxy, level;
    // "playing" (an attempt under way), "won", "lost" (the cow crashed, was swallowed or
    // left the bounds, and has not been launched again since), "restarted" (the player
    // restarted and has not launched again since), "quit" (the level was left).
    std::string outcome = "playing";
    int cowbells = 0;
    std::optional<double> score;
    std::optional<double> levelTimeMs;
    std::optional<double> meterLeft; // the dark matter's capacity; absent without dark matter
    int restarts = 0;
    bool launched = false;
    bool empty = false; // the level file was refused: nothing to play
    bool active = false;
};

// One frame of a flight, for --trace.
struct TraceRow {
    std::uint64_t frame = 0;
    double x = 0, y = 0, vx = 0, vy = 0; // level units, level units per second
    bool launched = false;
};

class GamePlay : public engine::Scene {
  public:
    static constexpr double kTimeFactorPerMs = 0.06;
    static constexpr double kLoadingFadeMs = 200;
    static constexpr double kOpeningWaitMs = 1000;
    static constexpr double kPanMs = 1000;
    static constexpr double kShutterMs = 100;
    static constexpr double kTutorialFadeMs = 400;
    static constexpr double kFlickDeceleration = 0.001; // world units per ms squared
    static constexpr double kFlickLastMoveMs = 50;
    static constexpr double kFlickMaxMs = 200;
    static constexpr double kSingleTapMs = 100;

    // The scene factory (registered as "GamePlay").
    static engine::GroupPtr create(const engine::SceneParams& params);
    static void registerScene();

    explicit GamePlay(const engine::SceneParams& params);
    void initVars() override;
    void clean() override;
    void report(nlohmann::json& out) const override;

    // ---- shared with the input, the display, the pause menu and the level end
    Force computeGravity(Mover& body);
    void stopPlay();
    void resumePlay();
    void startPlay();
    void startLevelClock();
    void restartLevel();
    void leaveLevel(std::function<void()> continuation);
    void showTutorial(std::optional<int> first, std::optional<int> last, std::function<void()> continuation);
    void pause();          // the pause button and the back key
    void restartAction();  // the restart button and the R key
    void showPauseMenu();
    void onGrassPlanetReached();
    void onCowbellCollected();
    void onMassChanged(double capacity);
    // The one back-key handler of the scene (the play, pause-menu or results one).
    void setBackKey(std::function<void()> onRelease);
    void removeBackKey();

    // ---- reading (tests, the report)
    bool isRunning() const { return running_; }
    bool isRestarting() const { return restartInProgress_; }
    bool isRestart() const { return levelRestart_; }
    std::optional<double> levelClockStart() const { return clockStart_; }
    std::optional<double> levelEndTime() const { return levelEnd_; }
    bool openingPanPending() const { return panTimer_ != nullptr; }
    double lastTimeFactor() const { return lastTimeFactor_; }
    std::uint64_t playedFrames() const { return playedFrames_; }
    const LevelData& level() const { return level_; }
    const std::string& galaxyIndex() const { return galaxy_; }
    const std::string& levelIndex() const { return levelText_; }
    WorldPtr world() const { return world_; }
    ClovoPtr cow() const { return cow_; }
    DarkMatterPtr darkMatter() const { return darkMatter_; }
    std::shared_ptr<SpaceObject> goal() const { return goal_; }
    Hud& hud() { return hud_; }
    PauseMenu& pauseMenu() { return pauseMenu_; }
    engine::GroupPtr tutorialLayer() const { return tutorialLayer_; }
    engine::GroupPtr pauseLayer() const { return pauseLayer_; }
    engine::GroupPtr resultsLayer() const { return resultsLayer_; }
    const FontPtr& font() const { return font_; }
    const FontPtr& outlineFont() const { return outlineFont_; }

    // The run record of the latest level run (also after its scene has gone).
    static const LevelRun& run();
    // How many level attempts have ended (lost, restarted, won or left) since the start:
    // a headless replay tells an ending that came after its script's last event from the
    // stale outcome of an earlier attempt (a cow lost, then launched again by that event).
    static int endings();
    static void reportRun(nlohmann::json& out);
    // Called once per played frame with the cow's state (--trace); empty: nothing.
    static void setTrace(std::function<void(const TraceRow&)> trace);
    // Forgets the run record and the trace (tests, the run-wide reset).
    static void reset();

  private:
    // ---- set-up and flow
    void build();
    void begin();
    void addPlayListeners();
    void removePlayListeners();
    void installPlayBackKey();
    void releaseFocus();
    bool onFrame(engine::Event& e);
    bool onSystem(engine::Event& e);
    void onCowEnd();
    void lose();
    void updateRun();
    void setOutcome(const char* outcome); // updateRun, then an ending of the attempt
    PauseMenu::Actions pauseActions();
    bool nextTargetOpen() const;
    void finishLevel();
    levelend::Navigation navigation();
    void markLeft();
    void goHome();
    void goLevelSelection();
    void goNext();

    // ---- input (PlayInput.cpp)
    bool onTouch(engine::Event& e);
    bool onTap(engine::Event& e);
    bool onKey(engine::Event& e);
    bool onWheel(engine::Event& e);
    void onCowTouched();
    void flick(const engine::Event& e);

    engine::SceneParams params_;
    std::string galaxy_ = "1", levelText_ = "1";
    bool levelRestart_ = false;
    LevelData level_;
    Settings settings_;
    Galaxies galaxies_;
    FontPtr font_, outlineFont_;

    WorldPtr world_;
    std::array<engine::GroupPtr, 3> particles_;
    ClovoPtr cow_;
    DarkMatterPtr darkMatter_;
    std::shared_ptr<SpaceObject> goal_;
    engine::GroupPtr cameraRoot_;
    engine::GroupPtr hudGroup_, tutorialLayer_, pauseLayer_, resultsLayer_;
    std::function<void()> releaseTutorial_; // the tutorial on show, until its layer has faded out
    Hud hud_;
    PauseMenu pauseMenu_;
    std::shared_ptr<LevelEnd> levelEnd; // after a win

    bool running_ = false;
    bool restartInProgress_ = false;
    bool won_ = false;
    double previousFrameTime_ = 0;
    double stopTime_ = 0;
    std::optional<double> clockStart_, levelEnd_;
    engine::TimerHandle panTimer_;
    engine::TimerHandle singleTap_;
    double lastTimeFactor_ = 1;
    std::uint64_t playedFrames_ = 0;

    engine::Subscription frameListener_, systemListener_, wheelListener_, keyListener_, backKey_;
    engine::ListenerId touchListener_ = 0, tapListener_ = 0;
    bool playListeners_ = false;
    std::set<std::int64_t> focused_; // touches the camera root holds
    bool heldOnRoot_ = false;        // the gesture's first finger is down
};

} // namespace clovo
