/*
 * Runs the whole game runtime under a test's control: a harness wipes the state left by earlier
 * runs, starts the application headless on a fixed time step, and wipes again when it goes. Input
 * goes straight to Input at the current clock time, while timers, tweens and scene changes move on
 * only when frames are run.
 */
#include "platform/TestHarness.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/GameService.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/Timing.h"
#include "platform/TweenTimerManager.h"

namespace engine {

namespace fs = std::filesystem;

// Timers are cancelled before the scenes go. A scene's scope may cancel the same handles again
// later, which does nothing to a timer that is already done.
void resetPlatformState() {
    Runtime::clear();
    TweenTimerManager::get().cancelAll();
    timing::reset();
    Physics::get().reset();
    SceneManager::get().reset();
    Input::get().reset();
    Stage::get().reset();
    Clock::get().reset();
    device::setUrlOpener(nullptr);
    Audio::get().shutdown();
    gameservice::install(nullptr);
    Files::setResourceDir("");
    Files::setDocumentsDir("");
    seedRandom(1);
}

namespace {
// Exists for its initializer, which adds the reset to runState's engine layer at program start.
const bool kRunStateRegistered = runState::add("engine", resetPlatformState, runState::Layer::engine);
} // namespace

namespace {
// A function-local static is built on first use, so static initialization order does not matter to
// callers.
GameIdentity& defaultIdentitySlot() {
    static GameIdentity id;
    return id;
}
} // namespace

void TestHarness::setDefaultIdentity(const GameIdentity& identity) { defaultIdentitySlot() = identity; }
const GameIdentity& TestHarness::defaultIdentity() { return defaultIdentitySlot(); }

TestHarness::TestHarness(HarnessConfig cfg) {
    App::get().shutdown();
    runState::resetAll();

    documents_ = cfg.documentsDir;
    if (documents_.empty()) {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test programs apart, the counter successive harnesses;
        // remove_all then clears what an earlier process with the same id left.
        fs::path dir = fs::temp_directory_path() /
                       ("clovo-harness-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        documents_ = dir.string();
        ownDocuments_ = true;
    }

    RuntimeConfig rc;
    rc.identity = cfg.identity ? *cfg.identity : defaultIdentity();
    rc.headless = true;
    rc.fixedStep = true;
    rc.width = cfg.width;
    rc.height = cfg.height;
    rc.resourcesDir = cfg.resourcesDir;
    rc.documentsDir = documents_;
    rc.seed = cfg.seed;
    rc.lang = cfg.lang;
    rc.date = cfg.date;
    rc.edition = cfg.edition;
    rc.render = cfg.render;
    ok_ = App::get().init(rc);
}

TestHarness::~TestHarness() {
    App::get().shutdown();
    runState::resetAll();
    // A folder named by the config stays on disk, so a later harness can start from its files.
    if (ownDocuments_) {
        std::error_code ec;
        fs::remove_all(documents_, ec);
    }
}

void TestHarness::frames(int n) {
    for (int i = 0; i < n; ++i) App::get().frame();
}

void TestHarness::advance(double ms) {
    // Rounds up to whole frames: 20 ms is 1.2 frames, so 2 run. The 1e-9 keeps rounding noise in
    // an exact multiple, such as 50 ms for 3 frames, from costing one more.
    int n = static_cast<int>(std::ceil(ms / Clock::kFrameMs - 1e-9));
    frames(std::max(n, 0));
}

double TestHarness::now() const { return Clock::get().now(); }

bool TestHarness::touchBegan(double x, double y, std::int64_t id) { return Input::get().touch(id, TouchPhase::Began, x, y); }
bool TestHarness::touchMoved(double x, double y, std::int64_t id) { return Input::get().touch(id, TouchPhase::Moved, x, y); }
bool TestHarness::touchEnded(double x, double y, std::int64_t id) { return Input::get().touch(id, TouchPhase::Ended, x, y); }
bool TestHarness::touchCancelled(double x, double y, std::int64_t id) {
    return Input::get().touch(id, TouchPhase::Cancelled, x, y);
}

void TestHarness::tap(double x, double y, std::int64_t id) {
    touchBegan(x, y, id);
    frames(1);
    touchEnded(x, y, id);
}

void TestHarness::drag(double x0, double y0, double x1, double y1, int steps, std::int64_t id) {
    // At least one step, as t divides by it. From x 0 to 100 in 4 steps the moves go to 25, 50, 75
    // and 100, each after a frame; the release follows the last move at once.
    steps = std::max(steps, 1);
    touchBegan(x0, y0, id);
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        double t = double(i) / steps;
        touchMoved(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, id);
    }
    touchEnded(x1, y1, id);
}

bool TestHarness::pressBack() {
    Input::get().key("back", KeyPhase::Down);
    return Input::get().key("back", KeyPhase::Up);
}

bool TestHarness::key(const std::string& keyName, KeyPhase phase) {
    return Input::get().key(keyName, phase);
}

void TestHarness::suspend() { App::get().suspend(); }
void TestHarness::resume() { App::get().resume(); }

DisplayPtr TestHarness::find(const std::string& name) const { return findByName(Stage::get().root(), name); }

bool TestHarness::screenshot(const std::string& path) {
    if (!Renderer::get().isInitialized()) return false;
    // Draws again, so changes made since the last frame are in the picture.
    Renderer::get().render();
    return Renderer::get().screenshot(path);
}

} // namespace engine
