#pragma once
// Boots the platform for a test the way a player's device runs it, only faster: headless
// (real offscreen renderer), the virtual clock (each frame exactly 1000/60 ms), the
// simulated audio backend, a fixed seed and a fresh documents folder. A test advances
// frames or milliseconds, touches and taps at content coordinates, presses the back key,
// suspends and resumes the application, finds display objects by name and takes
// screenshots.
//
// One harness at a time. Its constructor resets the run's state (runState::resetAll():
// every game module that registered, then the platform's singletons: stage, clock,
// listeners, tweens and timers, input, scenes but not their registrations, audio, the
// game service, the files' folders, the random source); the destructor shuts the runtime
// down and resets again.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/App.h"
#include "platform/Display.h"
#include "platform/SceneManager.h"

namespace engine {

struct HarnessConfig {
    int width = 960, height = 640;  // device pixels
    std::string resourcesDir;       // default: the build's resources folder
    std::string documentsDir;       // default: a fresh, empty temporary folder
    std::uint64_t seed = 1;
    std::string lang = "en";
    std::string date;               // YYYY-MM-DD, default: today
    std::string edition;            // default: the edition file's
    std::optional<GameIdentity> identity; // default: TestHarness::defaultIdentity()
    bool render = true;             // false: frames only update (long runs that take no screenshot)
};

class TestHarness {
public:
    explicit TestHarness(HarnessConfig cfg = {});
    // The game's identity every harness uses unless its config names one; the test
    // programs' main sets it to the game's before any test runs.
    static void setDefaultIdentity(const GameIdentity& identity);
    static const GameIdentity& defaultIdentity();
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    bool ok() const { return ok_; }                  // the runtime started
    const RuntimeConfig& config() const { return App::config(); }
    const std::string& documentsDir() const { return documents_; }

    // ---- time
    void frames(int n = 1);
    // Runs whole frames until at least ms more milliseconds have passed on the clock
    // (while suspended, frames run but the clock stands still: the frames that ms would
    // take are run all the same).
    void advance(double ms);
    double now() const;

    // ---- input, delivered at once at the current clock time (content coordinates)
    bool touchBegan(double x, double y, std::int64_t id = 0);
    bool touchMoved(double x, double y, std::int64_t id = 0);
    bool touchEnded(double x, double y, std::int64_t id = 0);
    bool touchCancelled(double x, double y, std::int64_t id = 0);
    // A quick press and release at one point (a tap, with its touch events).
    void tap(double x, double y, std::int64_t id = 0);
    // Began at (x0, y0), moves in `steps` frames to (x1, y1), ended there.
    void drag(double x0, double y0, double x1, double y1, int steps = 10, std::int64_t id = 0);
    // Back key down and up; answers whether the "up" was handled.
    bool pressBack();
    bool key(const std::string& keyName, KeyPhase phase);

    void suspend();
    void resume();

    // ---- looking
    DisplayPtr find(const std::string& name) const;
    template <class T> std::shared_ptr<T> find(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(find(name));
    }
    SceneManager& scenes() const { return SceneManager::get(); }
    // Draws the current state and writes it as a PNG.
    bool screenshot(const std::string& path);

private:
    bool ok_ = false;
    bool ownDocuments_ = false;
    std::string documents_;
};

// Puts the platform's singletons back to their start state (no runtime shutdown): the
// engine's part of runState::resetAll().
void resetPlatformState();

} // namespace engine
