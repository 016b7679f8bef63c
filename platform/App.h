#pragma once
// The runtime: boots SDL, the renderer and the audio device, runs the 60 fps frame loop
// and pumps the platform's events into the display tree and the global listeners.
//
// One frame, in this order:
//   1. the virtual clock moves on by 1000/60 ms (fixed-step runs and tests);
//   2. SDL events -> touch, tap, key and system dispatch (Input.h);
//   3. tweens and timers (Tween.h, Timer.h);
//   4. "enterFrame" listeners (Events.h) with the frame's time;
//   5. the physics step when the world runs, then its collision reports;
//   6. audio housekeeping (finished channels, music streaming);
//   7. drawing, and presenting it when there is a window (not when the run draws nothing).
// A script of input (InputScript.h) is played in step 2, right after the device's events.
// Real-time runs sleep to the next 16.67 ms deadline whatever the display refresh;
// headless fixed-step runs do not sleep at all.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/InputScript.h"

namespace engine {

// What the game tells the engine about itself; the engine knows no game of its own.
struct GameIdentity {
    std::string title;        // the window's title
    std::string saveFolder;   // name of the per-user data folder (SDL's preference path)
    // The content area in landscape numbers, letterboxed onto the device (see Stage);
    // 0 x 0: one content unit per device pixel.
    double contentWidth = 0, contentHeight = 0;
};

// Settings of one run, mostly from the command line. Game code reads them through
// App::config().
struct RuntimeConfig {
    GameIdentity identity;            // from the game (title, save folder, content size)
    bool headless = false;            // offscreen rendering, simulated audio
    bool fixedStep = false;           // virtual clock: each frame exactly 1000/60 ms
    bool render = true;               // false: no drawing at all, frames only update
    int frames = 0;                   // quit after this many frames (0: run until quit)
    std::string screenshot;           // PNG written from the last frame, when set
    int width = 960, height = 640;    // device pixels of the window / offscreen target
    std::string resourcesDir;         // game data; empty: the default (see App::init)
    std::string documentsDir;         // save files; empty: the user's preference folder
    std::optional<std::uint64_t> seed;// random seed; absent: from the system timer
    std::string lang;                 // "en", "de"; empty: from the device locale
    std::string date;                 // "YYYY-MM-DD" seen as the local date; empty: today
    std::string scene;                // first scene instead of the start-up's; empty: none
    std::string edition;              // one of the game's edition names; empty: the edition file's
    // Frames a texture outlives the last object showing it (two seconds at 60 fps): a
    // scene change finds the art both scenes show (backgrounds, font pages, buttons)
    // still decoded. See RenderConfig.
    int textureRetentionFrames = 120;
};

class App {
public:
    static App& get();
    static const RuntimeConfig& config() { return get().config_; }

    // Boots SDL (events, timer), the renderer (window or offscreen), the audio device
    // (or its simulation when headless), the clock mode, the random seed, and puts the
    // scene manager's view on the stage. Sends "applicationStart" once the first frame
    // is about to run (see run()/frame()). Answers false with one console line when a
    // part cannot start.
    bool init(const RuntimeConfig& cfg);
    bool initialized() const { return initialized_; }

    // A new run on the runtime that is up, for programs that play many runs in one process
    // (the level checker): the caller has put the run's state back to its start
    // (runState::resetAll()); SDL and the renderer, with the images it has loaded, stay
    // when the new run is headless and draws at the same size from the same folder;
    // otherwise it is init(). Everything else starts as init() starts it.
    bool rerun(const RuntimeConfig& cfg);

    // Runs frames until quit() or the frame limit; sends "applicationExit", writes the
    // screenshot when one was asked for, and answers the exit code.
    int run();

    // One frame (steps 1 to 7 above), without sleeping. The test harness drives it.
    void frame();

    // Ends the loop after the current frame with the given exit code.
    void quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }

    // Writes what the last frame drew as a PNG.
    bool screenshot(const std::string& path);

    // Closes audio, renderer and SDL. Safe to call twice.
    void shutdown();

    std::uint64_t frameCount() const { return frameCount_; }

    // Plays a script of input on the frame clock: the events of frame N (the N+1-th
    // frame, counted from init) are delivered in that frame right after the device's own,
    // in the script's order. Replaces the script before; events of frames already played
    // are dropped.
    void setInputScript(InputScript script);
    // Hears every input of the run as script events of the frame they came in: what the
    // player gives through the device (mouse, fingers, keys, the window's suspend and
    // resume; a key when it is released) and what a script plays. nullptr: nobody.
    void setInputRecorder(std::function<void(const InputEvent&)> recorder);
    // Delivers one event now, as the device would deliver it (its frame is not looked at;
    // the recorder hears it in the current frame).
    void deliver(const InputEvent& e);

    // Application suspend / resume (from SDL, from minimising the window, or from tests):
    // the clock stops while suspended, so suspended time is left out everywhere.
    void suspend();
    void resume();
    bool suspended() const { return suspended_; }

    // The mouse wheel turned `notches` (positive away from the user) with the pointer at
    // content (x, y): one "mouseWheel" event to the runtime's listeners.
    void wheel(double x, double y, double notches);

private:
    App() = default;
    void pumpEvents();
    void playScript();
    void record(InputEvent e);
    void sendStartIfNeeded();
    void beginRun(const RuntimeConfig& cfg); // the part of init that every run repeats

    RuntimeConfig config_;
    bool initialized_ = false;
    bool sdlStarted_ = false;
    bool startSent_ = false;
    bool quitRequested_ = false;
    bool suspended_ = false;
    int exitCode_ = 0;
    std::uint64_t frameCount_ = 0;
    double lastPhysicsTime_ = 0;
    std::vector<InputEvent> script_;
    std::size_t scriptNext_ = 0;
    std::function<void(const InputEvent&)> recorder_;
    std::vector<std::int64_t> recordedDown_; // touches the recorder heard go down
};

// Fills in the defaults that depend on the machine: the resources folder (a "resources"
// folder next to the binary when one exists, otherwise the build's own), the documents
// folder (SDL's preference path for the game's save folder name).
void resolveDefaultFolders(RuntimeConfig& cfg);

} // namespace engine
