/*
 * Runs the launch sequence and leaves up to two timers behind: the advert retry and the tween
 * clean-up. Later steps of start() read what earlier ones set up: the edition override goes in
 * before the save data is initialised, the resulting flavor decides about adverts, and the saved
 * audio setting is read after that. The opening scene comes last, once scenes are registered and
 * the sound state is set. reset() cancels both timers and clears this state, and is also
 * registered with the run state under "Main".
 */
#include "scripts/foundation/Main.h"

#include "platform/RunState.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/SceneManager.h"
#include "platform/Timer.h"
#include "platform/TweenTimerManager.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/services/Achievements.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Music.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/kit/Sound.h"

namespace clovo::Main {

namespace {

std::function<bool()> g_networkTest;
int g_advertAttempts = 0;
engine::TimerHandle g_advertRetry, g_cleanUp;

// An empty function object falls through to testNetworkConnection(), which is why setting nullptr
// brings the normal test back.
bool networkUp() { return g_networkTest ? g_networkTest() : testNetworkConnection(); }

// A failed test arms one further call to this function; success arms none. The counter goes up
// before the test, so success at the third try leaves it at 3.
void startAdverts() {
    ++g_advertAttempts;
    if (networkUp()) {
        AdNetwork::initialize();
        g_advertRetry.reset();
        return;
    }
    // A plain platform timer: it must outlive every scene change.
    g_advertRetry = engine::timer::performWithDelay(60000, [] { startAdverts(); });
}

} // namespace

void setNetworkTest(std::function<bool()> test) { g_networkTest = std::move(test); }
int advertAttempts() { return g_advertAttempts; }

void reset() {
    // Cancel while the handles still refer to the timers; once emptied below, they could not stop
    // them.
    engine::timer::cancel(g_advertRetry);
    engine::timer::cancel(g_cleanUp);
    g_advertRetry.reset();
    g_cleanUp.reset();
    g_advertAttempts = 0;
    g_networkTest = nullptr;
}

void start(const Options& options) {
    engine::device::hideStatusBar();                               // 1

    auto& physics = engine::Physics::get();                        // 2
    physics.setScale(20);
    physics.setGravity(0, 0);
    physics.start();
    physics.pause();

    Config::get().load();
    Helper::init();                                                // 3

    auto& scenes = engine::SceneManager::get();                    // 4
    registerScenes();

    if (!options.edition.empty()) DataManager::setEditionOverride(options.edition);
    flavor = DataManager::initialize();                            // 5

    if (editionFacts(flavor).adverts) startAdverts();              // 6

    if (platform.ios || platform.android) Achievements::init();    // 7

    g_cleanUp = engine::timer::performWithDelay(                   // 8
        2000, [] { engine::TweenTimerManager::get().cleanUp(); }, 0);

    Music::start();                                                // 9
    const AudioSetting audio = DataManager::settings().audio;
    if (audio == AudioSetting::off) {
        Sound::mute();
    } else {
        Sound::unmute();
        if (audio == AudioSetting::on) Music::play();
    }

    scenes.attachToStage();                                        // 10
    std::string first = options.firstScene.empty() ? "MainMenu" : options.firstScene;
    // The main menu ignores firstParams and firstEffect. Another scene uses them, and if
    // switchScene answers false the main menu opens instead.
    if (first == "MainMenu") {
        scenes.switchScene(engine::SceneParams(json{{"checkRatingDialog", true}}), first, engine::SceneEffect::Fade);
    } else if (!scenes.switchScene(options.firstParams.value_or(engine::SceneParams()), first,
                                   options.firstEffect)) {
        engine::log("Opening the main menu instead of \"" + first + "\"");
        scenes.switchScene(engine::SceneParams(json{{"checkRatingDialog", true}}), "MainMenu", engine::SceneEffect::Fade);
    }
}

const bool kRunStateRegistered = engine::runState::add("Main", reset);

} // namespace clovo::Main
