/*
 * Runs one attempt at a level as a scene, from loading through the frame loop to its end. build
 * loads the level and makes the groups, initVars fills them, and begin starts play once the
 * loading screen is gone. onFrame then moves the cow, the asteroids and the camera. A pause, a
 * tutorial, a loss or a win halts all this through stopPlay, and resumePlay shifts the stored
 * times by the length of the break. A restart replaces the scene with a new one, so what has to
 * survive it is kept in g_run.
 */
#include "scripts/level/GamePlay.h"

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/RunState.h"
#include "platform/Tween.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/kit/Sound.h"
#include "scripts/level/LevelEnd.h"
#include "scripts/services/Achievements.h"
#include "scripts/story/Tutorial.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Asteroid.h"
#include "scripts/world/Gravity.h"

#include <cmath>
#include <utility>

namespace clovo {

namespace {

// Outlives the scene objects: a restart creates a new GamePlay that goes on with this record,
// which is how the restart count adds up.
LevelRun g_run;
int g_endings = 0; // attempts ended (lost, restarted, won, left) since the program's start
std::function<void(const TraceRow&)> g_trace;

double now() { return engine::Clock::get().now(); }

std::string textParam(const engine::SceneParams& p, const std::string& key) {
    auto t = p.text(key);
    return t ? *t : "1";
}

const bool kRunStateRegistered = engine::runState::add("GamePlay", &GamePlay::reset);

} // namespace

// ---------------------------------------------------------------- the run record

const LevelRun& GamePlay::run() { return g_run; }

int GamePlay::endings() { return g_endings; }

void GamePlay::setOutcome(const char* outcome) {
    // Comes first because updateRun may itself write "playing" over the outcome. Later refreshes
    // leave the new outcome alone once won_ or restartInProgress_ is set; for leaving the level,
    // "quit" is exempted by name.
    updateRun();
    g_run.outcome = outcome;
    ++g_endings;
}

void GamePlay::reportRun(nlohmann::json& out) {
    if (!g_run.active) return;
    // A figure that was never set is written as null, so its key is still there. "empty", in
    // contrast, appears only when it is true.
    auto opt = [](const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    out["level"] = g_run.galaxy + "-" + g_run.level;
    out["outcome"] = g_run.outcome;
    out["cowbells"] = g_run.cowbells;
    out["score"] = opt(g_run.score);
    out["levelTimeMs"] = opt(g_run.levelTimeMs);
    out["meterLeft"] = opt(g_run.meterLeft);
    out["restarts"] = g_run.restarts;
    out["launched"] = g_run.launched;
    if (g_run.empty) out["empty"] = true;
}

void GamePlay::setTrace(std::function<void(const TraceRow&)> trace) { g_trace = std::move(trace); }

void GamePlay::reset() {
    g_run = LevelRun{};
    g_endings = 0;
    g_trace = nullptr;
}

void GamePlay::report(nlohmann::json& out) const {
    // updateRun writes to g_run and to no member of the scene, so the cast changes nothing in this
    // object.
    const_cast<GamePlay*>(this)->updateRun();
    reportRun(out);
}

void GamePlay::updateRun() {
    // Without a cow the level was refused or initVars hasn't run yet; the record then keeps what
    // it holds, such as the figures of the attempt before a restart.
    if (!cow_) return;
    g_run.cowbells = hud_.count;
    g_run.meterLeft = darkMatter_ ? std::optional<double>(darkMatter_->capacity) : std::nullopt;
    if (cow_->getLaunchStatus()) {
        g_run.launched = true;
        if (!won_ && g_run.outcome != "quit" && !restartInProgress_) g_run.outcome = "playing";
    } else if (!restartInProgress_ && !won_) {
        g_run.launched = false;
    }
    if (clockStart_) {
        // The time ends at the win, else at this moment while play runs, else where play stopped.
        // With a clock start of 1000, a pause at 4000 and a report at 9000 the level time is 3000
        // ms.
        double end = levelEnd_ ? *levelEnd_ : running_ ? now() : stopTime_;
        g_run.levelTimeMs = end - *clockStart_;
    } else {
        g_run.levelTimeMs.reset();
    }
}

// ---------------------------------------------------------------- construction

engine::GroupPtr GamePlay::create(const engine::SceneParams& params) {
    auto s = std::make_shared<GamePlay>(params);
    s->name = "GamePlay";
    s->build();
    return s;
}

void GamePlay::registerScene() { engine::SceneManager::get().registerScene("GamePlay", &GamePlay::create); }

GamePlay::GamePlay(const engine::SceneParams& params) : params_(params) {}

void GamePlay::build() {
    // 1. Multitouch on; the parameters.
    engine::Input::get().setMultitouch(true);
    galaxy_ = textParam(params_, "galaxyIndex");
    levelText_ = textParam(params_, "levelIndex");
    levelRestart_ = params_.flag("levelRestart").value_or(false);
    restartInProgress_ = levelRestart_;

    // 2. The live sections and the level.
    settings_ = DataManager::settings();
    galaxies_ = DataManager::galaxies();
    level_ = LevelLoader::load(galaxy_, levelText_);

    // The record goes on only for a restart of the very level it describes; any other entry starts
    // a fresh one with zero restarts.
    if (!levelRestart_ || !g_run.active || g_run.galaxy != galaxy_ || g_run.level != levelText_) {
        g_run = LevelRun{};
        g_run.galaxy = galaxy_, g_run.level = levelText_;
        g_run.active = true;
    }
    g_run.empty = !level_.ok;
    // From here on a refused level has no world, camera or layers, so initVars has to branch on
    // the same flag before it touches them.
    if (!level_.ok) return;
    // The fonts' pages start decoding on the renderer's workers now, side by side, while
    // the sounds load; step 5 then only uploads them.
    BitMapFonts::prefetchPages("Vanilla");
    BitMapFonts::prefetchPages("Vanilla_Outline");

    // 3. Parallax factors from the fit scale.
    const double W = level_.width, H = level_.height;
    const double middle = Camera::middleFactorFor(W, H), back = Camera::backFactorFor(W, H);

    // 4. The level's sound effects; held until play begins.
    Sound::load(level_.soundUse);
    if (settings_.audio != AudioSetting::off) Sound::pauseAll();

    // 5. Fonts.
    font_ = BitMapFonts::loadFont("Vanilla");
    outlineFont_ = BitMapFonts::loadFont("Vanilla_Outline");

    // 6. The groups, the particle layers, the camera and the layers above it.
    world_ = std::make_shared<WorldGroup>();
    world_->name = "world";
    particles_ = Particles::initialize();
    std::string color = "blue";
    // The index counts from 1, so "3" takes galaxies_[2].color. Text that isn't a number gives 0
    // from atoi and, like an index past the end, keeps blue.
    if (int g = std::atoi(galaxy_.c_str()); g >= 1 && g <= static_cast<int>(galaxies_.size()))
        color = galaxies_[g - 1].color;
    auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
    cameraRoot_ = Camera::get().initialize(self, W, H, middle, back, color, std::nullopt, font_);
    auto layer = [](const char* n) {
        auto g = std::make_shared<engine::Group>();
        g->name = n;
        return g;
    };
    hudGroup_ = layer("hud");
    tutorialLayer_ = layer("tutorial-layer");
    pauseLayer_ = layer("pause-layer");
    resultsLayer_ = layer("results-layer");
}

void GamePlay::initVars() {
    if (!level_.ok) {
        // A refused level: a quiet sky, and the back key leads home.
        auto sky = newRect(std::static_pointer_cast<engine::Group>(shared_from_this()), screenLeft, screenTop,
                           screenWidth, screenHeight);
        sky->setFillColor(0.02f, 0.02f, 0.06f);
        if (auto top = getTopView(); top && top->numChildren() > 0) LoadingScreen::destroy();
        setBackKey([this] { goHome(); });
        return;
    }
    auto& camera = Camera::get();
    auto& physics = engine::Physics::get();
    physics.setWorldGroup(world_);
    const double W = level_.width, H = level_.height;

    // 1. Every described object, in list order.
    Magrathea::setupWormHoleClasses();
    // The callbacks below go to objects that the scene itself owns, so they hold the scene weakly;
    // strong pointers would tie the two together in a cycle.
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    for (const auto& d : level_.objects) {
        std::function<void()> callback;
        if (d.objectType == ObjectType::GrassPlanet)
            callback = [wself] {
                if (auto s = wself.lock()) s->onGrassPlanetReached();
            };
        else if (d.objectType == ObjectType::CowBell)
            callback = [wself] {
                if (auto s = wself.lock()) s->onCowbellCollected();
            };
        auto made = Magrathea::addObject(*world_, d.objectType, d.params, W, H, callback);
        // With several grass planets the last one made becomes the goal that the cow's rotation,
        // the opening view and the marker use. A null result leaves goal_ as it was.
        if (d.objectType == ObjectType::GrassPlanet && made) goal_ = made;
    }

    // 2. The cow, turned towards the goal.
    cow_ = Clovo::create(level_.cowStart.x, level_.cowStart.y, [wself] {
        if (auto s = wself.lock()) s->onCowEnd();
    });
    if (goal_) {
        // The direction from cow to goal in degrees: a goal 300 further in x and 300 further in y
        // gives atan2(300, 300), which is 45.
        double a = std::atan2(goal_->y - cow_->y, goal_->x - cow_->x) * 180 / std::numbers::pi;
        cow_->rotation = cow_->defaultRotation = a;
    }
    // A touch on the cow during the opening pan (or the wait before it) starts the clock
    // like a touch anywhere else; the cow's own handler still takes the touch.
    if (cow_->touchArea)
        cow_->touchArea->addEventListener("touch", [wself](engine::Event& e) {
            if (e.phase == engine::TouchPhase::Began)
                if (auto s = wself.lock()) s->onCowTouched();
            return false;
        });

    // 3. Dark matter.
    if (!level_.disableDarkMatter)
        darkMatter_ = Broom::create([wself](double c) {
            if (auto s = wself.lock()) s->onMassChanged(c);
        });

    // 4. The heads-up display.
    hud_.group = hudGroup_;
    hud_.onPause = [this] {
        if (!hud_.pause.isActive) return;
        hud_.setButtonsActive(false);
        pause();
    };
    hud_.onRestart = [this] { restartAction(); };
    hud_.build(std::static_pointer_cast<engine::Group>(shared_from_this()), galaxy_, levelText_,
               darkMatter_ != nullptr, outlineFont_);
    // The label is taken out of the parent hud_.build gave it and put back in step 7 as a direct
    // child of the scene, between the display's group and the tutorial layer. The local pointer
    // keeps it alive in between.
    auto label = hud_.levelLabel;
    if (label) label->removeSelf();

    // 5. Dark matter behind every other object; the cow in front.
    if (darkMatter_) world_->insert(0, darkMatter_);
    cow_->toFront();

    // 6. The camera's front layer.
    camera.compose(particles_[0]);
    camera.compose(world_);
    camera.compose(particles_[1]);
    camera.compose(cow_);
    camera.compose(particles_[2]);

    // 7. The layers above the camera.
    insert(hudGroup_);
    if (label) insert(label);
    insert(tutorialLayer_);
    insert(pauseLayer_);
    insert(resultsLayer_);

    // 8. The view starts on the goal.
    if (goal_) {
        engine::Point f = camera.getRelativePosition(goal_->x, goal_->y);
        camera.focusOn(f.x, f.y);
    }
    camera.update();

    // 9, 10. Running; the loading screen goes first.
    running_ = true;
    if (auto loading = LoadingScreen::get()) {
        engine::tween::to(loading, {{engine::Prop::Alpha, 0}}, {.time = kLoadingFadeMs, .onComplete = [wself] {
                                                                   LoadingScreen::destroy();
                                                                   if (auto s = wself.lock()) s->begin();
                                                               }});
    } else {
        begin();
    }
}

void GamePlay::begin() {
    // There are three ways into play. A first entry with tutorial pages shows them and goes on
    // through resumePlay and startPlay. A restart skips the tutorial and the opening pan and
    // starts the clock at once. Any other entry starts physics here and leaves the pan and the
    // clock to startPlay.
    if (level_.firstTutorial && level_.lastTutorial && !levelRestart_) {
        showTutorial(level_.firstTutorial, level_.lastTutorial, [this] {
            resumePlay();
            startPlay();
        });
    } else {
        installPlayBackKey();
        addPlayListeners();
        // Physics isn't started in this branch: the old scene's clean does that, and onFrame idles
        // until the world runs.
        if (levelRestart_) {
            if (auto s = shutter())
                engine::tween::to(s, {{engine::Prop::Alpha, 0}}, {.time = kShutterMs, .onComplete = [] { destroyShutter(); }});
            engine::Point f = Camera::get().getRelativePosition(cow_->x, cow_->y);
            Camera::get().focusOn(f.x, f.y);
            Camera::get().update();
            if (settings_.audio != AudioSetting::off) Sound::resumeAll();
            previousFrameTime_ = now();
            startLevelClock();
        } else {
            engine::Physics::get().setTimeStep(0);
            engine::Physics::get().start();
            startPlay();
        }
    }
    // A restarted scene carries this flag from build up to here. Until it falls, updateRun keeps
    // the previous attempt's outcome, and lose, restartLevel and onGrassPlanetReached do nothing.
    restartInProgress_ = false;
}

void GamePlay::showTutorial(std::optional<int> first, std::optional<int> last, std::function<void()> continuation) {
    // Coming from the pause menu, play has stopped already. Another stopPlay would move stopTime_
    // forward, and the part of the pause before it would count as play time.
    if (running_) stopPlay();
    tutorialLayer_->alpha = 0;
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    releaseTutorial_ = Tutorial::create(tutorialLayer_, first, last, true, [wself, continuation] {
        auto s = wself.lock();
        if (!s) return;
        auto layer = s->tutorialLayer_;
        engine::TweenTimerManager::get().to(
            layer, {{engine::Prop::Alpha, 0}}, {.time = kTutorialFadeMs, .onComplete = [wself, layer, continuation] {
                auto s = wself.lock();
                // The exchange empties the member before the call, so clean can't release the same
                // tutorial again. The layer is captured strongly and gets emptied even when the
                // scene has gone.
                if (s && s->releaseTutorial_) std::exchange(s->releaseTutorial_, nullptr)();
                while (layer->numChildren() > 0) layer->remove(layer->numChildren() - 1);
                layer->alpha = 1;
                // Going on while a pause menu is in its layer would run the level beneath the
                // menu.
                if (s && !s->running_ && s->pauseLayer_->numChildren() == 0 && continuation) continuation();
            }});
    });
    engine::TweenTimerManager::get().to(tutorialLayer_, {{engine::Prop::Alpha, 1}}, {.time = kTutorialFadeMs});
}

void GamePlay::startPlay() {
    if (!backKey_) installPlayBackKey();
    if (AdNetwork::isActive()) AdNetwork::hideBanner();
    if (settings_.audio != AudioSetting::off) Sound::unmute();
    previousFrameTime_ = now();
    auto& camera = Camera::get();
    // When the camera has to travel to the cow, the clock starts only at the end of the wait and
    // the pan, unless a touch on the cow starts it sooner. Without a journey it starts at once.
    Camera::Movement m = camera.checkMovement({cow_->x, cow_->y});
    if (m.moves) {
        std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
        panTimer_ = engine::TweenTimerManager::get().performWithDelay(kOpeningWaitMs, [wself] {
            auto s = wself.lock();
            if (!s) return;
            s->panTimer_.reset();
            Camera::get().moveTo({s->cow_->x, s->cow_->y}, PanEase::InOut, kPanMs, [wself] {
                if (auto s2 = wself.lock()) s2->startLevelClock();
            });
        });
    } else {
        startLevelClock();
    }
}

void GamePlay::startLevelClock() {
    // A set panTimer_ means the opening wait is still running, since the timer clears it when it
    // fires. Left alone, it would start the pan after the player had begun.
    if (panTimer_) {
        engine::timer::cancel(panTimer_);
        panTimer_.reset();
    }
    clockStart_ = now();
}

void GamePlay::onCowTouched() {
    if (cow_->getLaunchStatus()) return;
    auto& camera = Camera::get();
    // The first test covers a touch during the pan, the one after it a touch during the wait.
    // startLevelClock clears panTimer_, so one touch doesn't start the clock twice, and the
    // clockStart_ check keeps a running clock from being set back.
    if (camera.isTracking) {
        camera.stopPan();
        if (!clockStart_) startLevelClock();
    }
    if (panTimer_) startLevelClock();
}

Force GamePlay::computeGravity(Mover& body) { return Gravity::compute(*world_, body, cow_.get()); }

bool GamePlay::onFrame(engine::Event& e) {
    if (!running_) return false;
    // The world is still paused while a restart's old scene goes: nothing moves, nothing
    // piles up, and the first frame that runs has a normal time factor.
    if (!engine::Physics::get().isRunning()) {
        previousFrameTime_ = e.time;
        return false;
    }
    // 1. The time factor.
    const double dt = e.time - previousFrameTime_;
    const double f = dt * kTimeFactorPerMs;
    lastTimeFactor_ = f;
    // Read before the cow and the asteroids are updated, so step 5 goes by the state at the start
    // of the frame, while `frozen` is read only when it gets there.
    const bool holding = darkMatter_ && darkMatter_->isBeefingUp();
    previousFrameTime_ = e.time;
    ++playedFrames_;
    auto& camera = Camera::get();

    // 2, 3. The cow.
    if (cow_->getLaunchStatus()) cow_->setGravity(computeGravity(*cow_));
    cow_->update(camera.getScale(), f);

    // 4. Every live asteroid.
    std::vector<MoverPtr> movers;
    for (auto& [id, w] : world_->asteroids)
        if (auto m = w.lock()) movers.push_back(m);
    for (auto& m : movers) {
        m->setGravity(computeGravity(*m));
        // The asteroid's own update: the level-bounds rule, then the force step.
        if (auto a = std::dynamic_pointer_cast<Asteroid>(m)) a->update();
        else m->forceStep();
    }

    // 5. Held dark matter under the finger.
    if (holding && !darkMatter_->frozen) darkMatter_->followFinger();

    // 6. The camera.
    camera.update();

    if (g_trace) {
        TraceRow row;
        row.frame = playedFrames_;
        row.x = cow_->x, row.y = cow_->y;
        if (cow_->body) {
            engine::Point v = cow_->body->linearVelocity();
            row.vx = v.x, row.vy = v.y;
        }
        row.launched = cow_->getLaunchStatus();
        g_trace(row);
    }

    // 7. Beyond the level's bounds.
    const double r = cow_->radius;
    // The cow is lost when its centre lies more than one radius outside the level. With a width of
    // 1000 and a radius of 20, x = 1020 still counts as inside and x = 1021 doesn't; on the other
    // side the limit is -20.
    if (cow_->x > level_.width + r || cow_->x < -r || cow_->y > level_.height + r || cow_->y < -r) {
        hud_.pause.isActive = false;
        Achievements::update("lost_in_space", 1);
        lose();
        return false;
    }

    // 8, 9. The display.
    hud_.fadeFor(camera.getScreenPosition(cow_->x, cow_->y).y);
    hud_.updateMarker(goal_, camera);
    return false;
}

void GamePlay::onCowEnd() { lose(); }

void GamePlay::lose() {
    // The cow's own end and the bounds check can both report the same loss. The first one sets
    // restartInProgress_ through restartLevel, so the second adds no ending; after a win a loss no
    // longer counts.
    if (restartInProgress_ || won_) return;
    setOutcome("lost");
    restartLevel();
}

void GamePlay::restartAction() {
    if (!hud_.restart.isActive) return;
    hud_.setButtonsActive(false);
    playButtonClick(true);
    if (!restartInProgress_ && !won_) setOutcome("restarted");
    restartLevel();
}

bool GamePlay::onSystem(engine::Event& e) {
    // stopPlay removes this listener, so a suspension under an open pause menu or tutorial doesn't
    // stop play again or move stopTime_.
    if (e.type == "applicationSuspend") {
        Sound::pauseAll();
        stopPlay();
        showPauseMenu();
    }
    return false;
}

void GamePlay::releaseFocus() {
    auto& stage = engine::Stage::get();
    for (auto id : focused_) stage.clearFocus(id);
    focused_.clear();
    heldOnRoot_ = false;
}

void GamePlay::addPlayListeners() {
    // begin and resumePlay both come here; a second set of listeners would run onFrame twice per
    // frame.
    if (playListeners_) return;
    playListeners_ = true;
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    frameListener_ = engine::Runtime::addEventListener("enterFrame", [wself](engine::Event& e) {
        auto s = wself.lock();
        return s ? s->onFrame(e) : false;
    });
    systemListener_ = engine::Runtime::addEventListener("system", [wself](engine::Event& e) {
        auto s = wself.lock();
        return s ? s->onSystem(e) : false;
    });
    wheelListener_ = engine::Runtime::addEventListener("mouseWheel", [wself](engine::Event& e) {
        auto s = wself.lock();
        return s ? s->onWheel(e) : true;
    });
    if (cameraRoot_) {
        touchListener_ = cameraRoot_->addEventListener("touch", [wself](engine::Event& e) {
            auto s = wself.lock();
            return s ? s->onTouch(e) : true;
        });
        tapListener_ = cameraRoot_->addEventListener("tap", [wself](engine::Event& e) {
            auto s = wself.lock();
            return s ? s->onTap(e) : true;
        });
    }
}

void GamePlay::removePlayListeners() {
    playListeners_ = false;
    frameListener_.reset();
    systemListener_.reset();
    wheelListener_.reset();
    if (cameraRoot_) {
        // The runtime listeners end with their handles, but those on the camera root are known by
        // number and have to be removed by hand. Zero stands for none.
        if (touchListener_) cameraRoot_->removeEventListener("touch", touchListener_);
        if (tapListener_) cameraRoot_->removeEventListener("tap", tapListener_);
    }
    touchListener_ = tapListener_ = 0;
}

void GamePlay::setBackKey(std::function<void()> onRelease) {
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    // backKey_ holds a single handler, so installing one replaces the one before. The back key
    // acts on its release, and its press is answered with true as well.
    backKey_ = engine::Runtime::addEventListener("key", [wself, onRelease = std::move(onRelease)](engine::Event& e) {
        if (e.keyName == "back") {
            if (e.keyPhase == engine::KeyPhase::Up && onRelease) onRelease();
            return true;
        }
        // The desktop's keys (pause, restart) go with the handler in force.
        if (auto s = wself.lock()) return s->onKey(e);
        return true;
    });
}

void GamePlay::removeBackKey() { backKey_.reset(); }

void GamePlay::installPlayBackKey() {
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    setBackKey([wself] {
        auto s = wself.lock();
        // stopPlay leaves this handler installed, so the running_ test is what keeps the back key
        // quiet while a lost level fades out.
        if (s && s->running_ && s->hud_.pause.isActive) s->hud_.onPause();
    });
}

// Halts the manager's tweens and timers, physics and the play listeners together, and notes the
// time for resumePlay. Sound is left to the callers: pause and onSystem pause it, restartLevel and
// onGrassPlanetReached cancel it.
void GamePlay::stopPlay() {
    releaseFocus();
    running_ = false;
    auto& mgr = engine::TweenTimerManager::get();
    mgr.pauseAll();
    auto& physics = engine::Physics::get();
    physics.pause();
    physics.setTimeStep(1.0 / 60);
    removePlayListeners();
    stopTime_ = now();
}

void GamePlay::resumePlay() {
    if (settings_.audio != AudioSetting::off) Sound::resumeAll();
    running_ = true;
    engine::TweenTimerManager::get().resumeAll();
    auto& physics = engine::Physics::get();
    // stopPlay left the step at 1/60, so it is set back to 0 before the world starts, as begin and
    // clean do too.
    physics.setTimeStep(0);
    physics.start();
    installPlayBackKey();
    addPlayListeners();
    // Both times move on by the length of the stop, as if it had not happened. A clock started at
    // 1000, stopped at 4000 and resumed at 9000 now counts from 6000, so at 10000 the level time
    // is 4000 ms. Without the shift of previousFrameTime_ the next frame would get the whole pause
    // as its time factor. Relies on stopPlay having set stopTime_.
    const double stopped = now() - stopTime_;
    previousFrameTime_ += stopped;
    if (clockStart_) *clockStart_ += stopped;
}

void GamePlay::pause() {
    playButtonClick(true);
    Sound::pauseAll();
    stopPlay();
    showPauseMenu();
}

void GamePlay::showPauseMenu() {
    removeBackKey();
    pauseMenu_.show(pauseLayer_, pauseActions());
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    setBackKey([wself] {
        if (auto s = wself.lock()) s->pauseMenu_.pressLevelSelection();
    });
}

PauseMenu::Actions GamePlay::pauseActions() {
    PauseMenu::Actions a;
    a.advertsActive = AdNetwork::isActive();
    a.showNext = nextTargetOpen();
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    a.play = [wself] {
        auto s = wself.lock();
        if (!s) return;
            // Has to come before resumePlay, which installs the back key of play; the other way
            // round the new handler would be removed.
            s->removeBackKey();
        s->resumePlay();
        s->hud_.setButtonsActive(true);
    };
    a.home = [wself] {
        if (auto s = wself.lock()) s->goHome();
    };
    a.levelSelection = [wself] {
        if (auto s = wself.lock()) s->goLevelSelection();
    };
    a.next = [wself] {
        if (auto s = wself.lock()) s->goNext();
    };
    a.instructions = [wself] {
        auto s = wself.lock();
        if (!s) return;
        s->removeBackKey();
        s->hud_.setButtonsActive(true);
        // Play is still stopped here, so the tutorial runs within the same pause, and its
        // continuation brings the menu back instead of resuming the level.
        s->showTutorial(std::nullopt, std::nullopt, [wself] {
            if (auto s2 = wself.lock()) s2->showPauseMenu();
        });
    };
    return a;
}

void GamePlay::restartLevel() {
    // Further requests during the fade do nothing, so one attempt adds one restart and one scene
    // change.
    if (restartInProgress_) return;
    stopPlay();
    Sound::cancelAll();
    restartInProgress_ = true;
    ++g_run.restarts;
    Camera::get().saveZoomFactor();
    auto s = createShutter(255, 255, 255, 1);
    s->alpha = 0;
    // The shutter closes while the scene fades out over the same time. It stays up across the
    // scene change, and begin of the restarted scene fades it out and destroys it.
    engine::tween::to(s, {{engine::Prop::Alpha, 1}}, {.time = kShutterMs});
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    engine::tween::to(shared_from_this(), {{engine::Prop::Alpha, 0}}, {.time = kShutterMs, .onComplete = [wself] {
                                                                          auto s = wself.lock();
                                                                          if (!s) return;
                                                                          engine::SceneParams p;
                                                                          p.set("galaxyIndex", s->galaxy_);
                                                                          p.set("levelIndex", s->levelText_);
                                                                          p.set("levelRestart", true);
                                                                          s->leaveLevel([p] {
                                                                              engine::SceneManager::get().switchScene(
                                                                                  p, "GamePlay");
                                                                          });
                                                                      }});
}

void GamePlay::leaveLevel(std::function<void()> continuation) {
    removeBackKey();
    Sound::cancelAll();
    if (levelEnd) levelEnd->stop();
    engine::TweenTimerManager::get().cancelAll();
    // Comes after the cancelling: tweens and timers that the next scene starts with the manager
    // during this call would otherwise be cancelled along with this level's.
    if (continuation) continuation();
    // levelRestart_ tells how this scene was entered, not how it is being left; restartLevel has
    // saved the zoom factor itself before it comes here.
    if (!levelRestart_) Camera::get().saveZoomFactor();
}

void GamePlay::clean() {
    running_ = false;
    // stopPlay paused the world for the restart, and the new scene counts on the old one to start
    // it again. Other ways out leave physics as it is.
    if (restartInProgress_) {
        engine::Physics::get().setTimeStep(0);
        engine::Physics::get().start();
    }
    releaseFocus();
    removePlayListeners();
    removeBackKey();
    if (releaseTutorial_) std::exchange(releaseTutorial_, nullptr)();
    font_.reset();
    outlineFont_.reset();
}

void GamePlay::onCowbellCollected() { hud_.onCowbellCollected(); }

void GamePlay::onMassChanged(double capacity) { hud_.onMassChanged(capacity, Broom::getTimeStep()); }

void GamePlay::onGrassPlanetReached() {
    if (won_ || restartInProgress_) return;
    won_ = true;
    // Taken before stopPlay, so the level time ends at the moment of contact. won_ is already set,
    // which keeps the setOutcome call below from passing through "playing" and makes a later loss
    // count for nothing.
    levelEnd_ = now();
    stopPlay();
    Sound::cancelAll();
    // The display's buttons rest from now on (also under a full-screen advert).
    hud_.setButtonsActive(false);
    setOutcome("won");
    finishLevel();
}

// ---------------------------------------------------------------- leaving the level
// The next target and the navigation until the level end's shared actions take them over.

levelend::Navigation GamePlay::navigation() {
    levelend::Navigation nav;
    nav.galaxy = std::atoi(galaxy_.c_str());
    nav.level = std::atoi(levelText_.c_str());
    // These point at members of this scene, so a Navigation must not use them after the scene has
    // gone.
    nav.settings = &settings_;
    nav.galaxies = &galaxies_;
    nav.sceneGroup = std::static_pointer_cast<engine::Group>(shared_from_this());
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    nav.leaveLevel = [wself](std::function<void()> continuation) {
        if (auto s = wself.lock()) s->leaveLevel(std::move(continuation));
    };
    return nav;
}

bool GamePlay::nextTargetOpen() const {
    return levelend::nextTarget(galaxies_, std::atoi(galaxy_.c_str()), std::atoi(levelText_.c_str())).open;
}

void GamePlay::markLeft() {
    // Leaving after a win only refreshes the figures and keeps "won"; leaving before that counts
    // as an ending of its own.
    if (won_) updateRun();
    else setOutcome("quit");
}

void GamePlay::goHome() {
    markLeft();
    levelend::goHome(navigation());
}

void GamePlay::goLevelSelection() {
    markLeft();
    playButtonClick(true);
    levelend::goLevelSelection(navigation());
}

void GamePlay::goNext() {
    markLeft();
    levelend::goNext(navigation());
}

void GamePlay::finishLevel() {
    LevelEndScene scene;
    scene.nav = navigation();
    scene.cowbells = hud_.count;
    // A goal reached before the clock started counts as 0 ms. Without dark matter the level end
    // gets a meter of 1, whereas the run record leaves that figure unset.
    scene.levelTimeMs = clockStart_ && levelEnd_ ? *levelEnd_ - *clockStart_ : 0;
    scene.meterLeft = darkMatter_ ? darkMatter_->capacity : 1;
    scene.darkMatterDisabled = level_.disableDarkMatter;
    scene.resultsLayer = resultsLayer_;
    std::weak_ptr<GamePlay> wself = std::static_pointer_cast<GamePlay>(shared_from_this());
    scene.restartLevel = [wself] {
        if (auto s = wself.lock()) s->restartLevel();
    };
    scene.removeBackKey = [wself] {
        if (auto s = wself.lock()) s->removeBackKey();
    };
    scene.setBackKey = [wself](std::function<void()> onRelease) {
        if (auto s = wself.lock()) s->setBackKey(std::move(onRelease));
    };
    levelEnd = LevelEnd::start(std::move(scene));
    // The total is available only from the object LevelEnd::start returns, so the record has no
    // score for a win until this point.
    g_run.score = levelEnd->score().total;
}

} // namespace clovo
