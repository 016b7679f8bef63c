/*
 * Carries a run from its settings to its exit code. init() or rerun() passes through beginRun(),
 * which clears the state of the previous run, and run() then repeats frame() until a quit or the
 * frame limit. Device input and scripted input end in the same Input, suspend(), resume() and
 * wheel() calls, and record() turns either into events a script can play back. frameCount_ ties
 * recording and playback together: record() stamps with it and playScript() compares against it.
 * suspended_ holds back timers, scene, physics and drawing, while events are still pumped so that
 * a resume can arrive.
 */
#include "platform/App.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "platform/SceneManager.h"
#include "platform/Physics.h"
#include "platform/Timing.h"

namespace engine {

namespace fs = std::filesystem;

App& App::get() {
    static App app;
    return app;
}

// Fills in only what is empty, so a second pass over the same settings changes nothing; rerun()
// relies on that when it hands resolved settings on to beginRun() or init().
void resolveDefaultFolders(RuntimeConfig& cfg) {
    if (cfg.resourcesDir.empty()) {
        std::string chosen = CLOVO_DEFAULT_RESOURCES;
        if (char* base = SDL_GetBasePath()) {
            fs::path nextToBinary = fs::path(base) / "resources";
            SDL_free(base);
            // With an error code the check answers false on a file system error instead of
            // throwing.
            std::error_code ec;
            if (fs::is_directory(nextToBinary, ec)) chosen = nextToBinary.string();
        }
        cfg.resourcesDir = chosen;
    }
    if (cfg.documentsDir.empty()) {
        const std::string& name = cfg.identity.saveFolder;
        // The one name serves SDL as both organisation and application. An empty name, or SDL
        // answering null, leads to the working directory.
        char* pref = name.empty() ? nullptr : SDL_GetPrefPath(name.c_str(), name.c_str());
        if (pref) {
            cfg.documentsDir = pref;
            SDL_free(pref);
        } else {
            cfg.documentsDir = ".";
        }
    }
}

// Drops any script that was set, so setInputScript() has to come after init() or rerun(). The
// recorder is left in place and hears the next run too.
void App::beginRun(const RuntimeConfig& cfg) {
    config_ = cfg;
    resolveDefaultFolders(config_);
    quitRequested_ = false;
    startSent_ = false;
    suspended_ = false;
    exitCode_ = 0;
    frameCount_ = 0;
    script_.clear();
    scriptNext_ = 0;
    recordedDown_.clear();

    Files::setSaveFolderName(config_.identity.saveFolder);
    Files::setResourceDir(config_.resourcesDir);
    Files::setDocumentsDir(config_.documentsDir);

    // A fixed-step run's clock starts at 0 whatever time passed before it: every time the
    // run sees (and every frame's duration, down to the last bit) is the same on a replay.
    if (config_.fixedStep) Clock::get().reset();
    else Clock::get().setMode(Clock::Mode::Real);
    // Tests whether a seed is present, not its value: a seed of 0 counts as given.
    if (config_.seed)
        seedRandom(*config_.seed);
    else
        seedRandom(static_cast<std::uint64_t>(SDL_GetPerformanceCounter()));
}

bool App::rerun(const RuntimeConfig& given) {
    RuntimeConfig cfg = given;
    // Resolved before the comparison, because config_ holds resolved folders: an empty
    // resourcesDir would otherwise differ from the very folder it stands for.
    resolveDefaultFolders(cfg);
    const RuntimeConfig& was = config_;
    // was refers to config_ itself, so the comparison has to be finished before beginRun()
    // overwrites it.
    const bool sameDrawing = initialized_ && cfg.headless && was.headless && cfg.width == was.width &&
                             cfg.height == was.height && cfg.resourcesDir == was.resourcesDir &&
                             cfg.identity.contentWidth == was.identity.contentWidth &&
                             cfg.identity.contentHeight == was.identity.contentHeight;
    if (!sameDrawing) return init(cfg);
    beginRun(cfg);
    // If the previous run's backend is still up, Audio::init() returns at once and keeps it.
    if (!Audio::get().init(config_.headless)) log("audio: no backend could start; the game runs silent");
    device::setIdleTimer(device::idleTimerEnabled());
    SceneManager::get().attachToStage();
    return true;
}

bool App::init(const RuntimeConfig& cfg) {
    if (initialized_) shutdown();
    beginRun(cfg);

    // The mouse is one finger and a finger is no mouse: no synthesised duplicates.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Makes Android's back button arrive as a key event, which keyNameOf() calls "back", instead
    // of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log(std::string("SDL could not start: ") + SDL_GetError());
        return false;
    }
    // Set before the renderer starts: if that fails, initialized_ is still false and this flag
    // alone makes shutdown() call SDL_Quit().
    sdlStarted_ = true;

    RenderConfig rc;
    rc.headless = config_.headless;
    rc.deviceWidth = config_.width;
    rc.deviceHeight = config_.height;
    rc.title = config_.identity.title;
    rc.contentWidth = config_.identity.contentWidth;
    rc.contentHeight = config_.identity.contentHeight;
    rc.resourceDir = config_.resourcesDir;
    rc.vsync = false; // the loop keeps its own 60 fps deadline, whatever the display does
    // A run that draws nothing needs no GPU: SDL's software renderer starts at once and
    // keeps no driver threads.
    rc.forceSoftware = !config_.render;
    rc.textureRetentionFrames = config_.textureRetentionFrames;
    if (!Renderer::get().init(rc)) {
        shutdown();
        return false;
    }
    if (!Audio::get().init(config_.headless)) log("audio: no backend could start; the game runs silent");

    device::setIdleTimer(device::idleTimerEnabled());
    SceneManager::get().attachToStage();
    initialized_ = true;
    return true;
}

void App::setInputScript(InputScript script) {
    script_ = std::move(script.events);
    scriptNext_ = 0;
}

// The new recorder has heard no touch go down, so it must not be sent cancels for touches its
// predecessor heard.
void App::setInputRecorder(std::function<void(const InputEvent&)> recorder) {
    recorder_ = std::move(recorder);
    recordedDown_.clear();
}

// Recording comes before handling, so an event stands in the recording ahead of anything its
// handlers deliver in turn.
void App::deliver(const InputEvent& e) {
    record(e);
    auto& input = Input::get();
    using K = InputEvent::Kind;
    switch (e.kind) {
    case K::Down: input.touch(e.id, TouchPhase::Began, e.x, e.y); break;
    case K::Move: input.touch(e.id, TouchPhase::Moved, e.x, e.y); break;
    case K::Up: input.touch(e.id, TouchPhase::Ended, e.x, e.y); break;
    case K::Cancel: input.cancel(e.id); break;
    case K::Tap: input.tap(e.x, e.y, e.count); break;
    // One key event stands for a whole press, down and up in the same frame.
    case K::Key:
        input.key(e.key, KeyPhase::Down);
        input.key(e.key, KeyPhase::Up);
        break;
    case K::Suspend: suspend(); break;
    case K::Resume: resume(); break;
    case K::Wheel: wheel(e.x, e.y, e.notches); break;
    }
}

// Needs the events in ascending frame order, since one index walks the list. Set during frame 5, a
// script with frames 0, 5, 5, 9 drops the first, delivers both 5s and waits at 9. An event placed
// behind a later one would be dropped when the index reached it.
void App::playScript() {
    while (scriptNext_ < script_.size() && script_[scriptNext_].frame < frameCount_) ++scriptNext_;
    while (scriptNext_ < script_.size() && script_[scriptNext_].frame == frameCount_) deliver(script_[scriptNext_++]);
}

// Takes a copy so that it can stamp the current frame, also over the frame a script event came
// with. recordedDown_ holds each id once, however often its Down is heard, so losing the focus
// records one Cancel per touch.
void App::record(InputEvent e) {
    if (!recorder_) return;
    using K = InputEvent::Kind;
    e.frame = frameCount_;
    if (e.kind == K::Down) {
        if (std::find(recordedDown_.begin(), recordedDown_.end(), e.id) == recordedDown_.end())
            recordedDown_.push_back(e.id);
    } else if (e.kind == K::Up || e.kind == K::Cancel) {
        std::erase(recordedDown_, e.id);
    } else if (e.kind == K::Suspend) {
        recordedDown_.clear(); // suspending cancels them, on replay too
    }
    recorder_(e);
}

// The flag goes up before the event goes out, so a listener that leads back here does not send it
// twice.
void App::sendStartIfNeeded() {
    if (startSent_) return;
    startSent_ = true;
    Input::get().system("applicationStart");
}

// The first request decides the exit code: quit(2) followed by the window's quit(0) still ends
// with 2.
void App::quit(int exitCode) {
    if (!quitRequested_) exitCode_ = exitCode;
    quitRequested_ = true;
}

// Minimising and going to the background may both report the same pause; the guard lets one
// through. Touches are cancelled while the clock still runs, and the game hears of the suspend
// once the clock has stopped.
void App::suspend() {
    if (suspended_) return;
    suspended_ = true;
    Input::get().cancelAll();
    Clock::get().suspend();
    Input::get().system("applicationSuspend");
    // After the game's own handling, so that what it paused itself stays paused on resume.
    Audio::get().suspend();
}

void App::wheel(double x, double y, double notches) {
    Event w;
    w.name = "mouseWheel";
    w.time = Clock::get().now();
    w.x = x, w.y = y;
    w.wheel = notches;
    Runtime::dispatch(w, true);
}

// The clock has to run again before the audio does, because resumeFromSuspend() takes each
// channel's new starting time from it. The game is told last, with both already going.
void App::resume() {
    if (!suspended_) return;
    suspended_ = false;
    Clock::get().resume();
    Audio::get().resumeFromSuspend();
    Input::get().system("applicationResume");
}

namespace {
// Escape and Android's back button become one key for the game. SDL answers an empty string for a
// key without a name, which pumpEvents() keeps out of the recording.
std::string keyNameOf(const SDL_Keysym& k) {
    if (k.sym == SDLK_ESCAPE || k.sym == SDLK_AC_BACK) return "back";
    std::string n = SDL_GetKeyName(k.sym);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// SDL finger ids are only unique per touch device and may be any number; the game sees
// small ids from 1 up (0 is the mouse), each kept while its finger is down.
std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t>& fingerIds() {
    static std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t> m;
    return m;
}

// Only a finger going down may create an id. A move or lift of an unknown finger gets -1, and
// pumpEvents() drops it.
std::int64_t fingerId(SDL_TouchID t, SDL_FingerID f, bool create) {
    auto& m = fingerIds();
    auto it = m.find({t, f});
    if (it != m.end()) return it->second;
    if (!create) return -1;
    std::int64_t id = 1;
    // Looks for the lowest id no finger holds: with 1 and 3 taken, 1 fails, 2 passes, and the
    // break leaves before ++id can move past it.
    for (bool used = true; used; ++id) {
        used = false;
        for (auto& [k, v] : m)
            if (v == id) used = true;
        if (!used) break;
    }
    m[{t, f}] = id;
    return id;
}
} // namespace

void App::pumpEvents() {
    SDL_Event ev;
    auto& input = Input::get();
    auto& renderer = Renderer::get();
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // suspend() ignores a repeated notice by itself; this check keeps the repeat out of
            // the recording as well.
            if (!suspended_) record({.kind = InputEvent::Kind::Suspend});
            suspend();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (suspended_) record({.kind = InputEvent::Kind::Resume});
            resume();
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit(0);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!suspended_) record({.kind = InputEvent::Kind::Suspend});
                suspend();
                break;
            // A window's first appearance also reports SHOWN; nothing is suspended then, so it is
            // neither recorded nor acted on.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (suspended_) record({.kind = InputEvent::Kind::Resume});
                resume();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // The button may come up elsewhere, unseen: end the touches now.
                for (auto id : std::vector<std::int64_t>(recordedDown_))
                    record({.kind = InputEvent::Kind::Cancel, .id = id});
                // The loop above walks a copy because record() erases each id from recordedDown_
                // as it goes.
                input.cancelAll();
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
                Point c = renderer.windowToContent(ev.button.x, ev.button.y);
                // Capturing the mouse keeps motion and the release coming when a drag leaves the
                // window.
                SDL_CaptureMouse(SDL_TRUE);
                record({.kind = InputEvent::Kind::Down, .id = 0, .x = c.x, .y = c.y});
                input.touch(0, TouchPhase::Began, c.x, c.y);
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only while touch 0 is down, so the rest of a drag whose touch was
            // cancelled is not passed on.
            if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK) && input.isDown(0)) {
                Point c = renderer.windowToContent(ev.motion.x, ev.motion.y);
                record({.kind = InputEvent::Kind::Move, .id = 0, .x = c.x, .y = c.y});
                input.touch(0, TouchPhase::Moved, c.x, c.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // The desktop's zoom: one "mouseWheel" event a scroll, at the pointer.
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            Point c = renderer.windowToContent(mx, my);
            // With natural scrolling SDL reports the turn reversed; negating it gives the wheel's
            // own direction, so a flipped -2 becomes 2.
            const double notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            if (notches == 0) break; // a sideways scroll
            record({.kind = InputEvent::Kind::Wheel, .x = c.x, .y = c.y, .notches = notches});
            wheel(c.x, c.y, notches);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
                Point c = renderer.windowToContent(ev.button.x, ev.button.y);
                SDL_CaptureMouse(SDL_FALSE);
                // A press that was cancelled in between has no Down left to match, so its Up stays
                // out of the recording.
                if (input.isDown(0)) record({.kind = InputEvent::Kind::Up, .id = 0, .x = c.x, .y = c.y});
                input.touch(0, TouchPhase::Ended, c.x, c.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            bool down = ev.type == SDL_FINGERDOWN;
            std::int64_t id = fingerId(ev.tfinger.touchId, ev.tfinger.fingerId, down);
            if (id < 0) break;
            Point c = renderer.normalizedToContent(ev.tfinger.x, ev.tfinger.y);
            TouchPhase phase = down ? TouchPhase::Began : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            // Frees the number for the next finger; id is a copy, so this lift is still delivered
            // under it below.
            if (ev.type == SDL_FINGERUP) fingerIds().erase({ev.tfinger.touchId, ev.tfinger.fingerId});
            using K = InputEvent::Kind;
            record({.kind = down ? K::Down : ev.type == SDL_FINGERUP ? K::Up : K::Move, .id = id, .x = c.x, .y = c.y});
            input.touch(id, phase, c.x, c.y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key gives the game one Down, not a stream of them.
            if (ev.key.repeat) break;
            bool down = ev.type == SDL_KEYDOWN;
            if (ev.key.keysym.sym == SDLK_F11) {
                if (down) renderer.toggleFullscreen();
                break;
            }
            std::string name = keyNameOf(ev.key.keysym);
            // A script line holds a key as "key NAME"; a name with '#' would read as a comment.
            if (!down && !name.empty() && name.find('#') == std::string::npos)
                record({.kind = InputEvent::Kind::Key, .key = name});
            // Downs are not recorded; the release stands for the whole press, so how long a key
            // was held is lost on replay.
            input.key(name, down ? KeyPhase::Down : KeyPhase::Up);
            break;
        }
        default:
            break;
        }
    }
}

void App::frame() {
    sendStartIfNeeded();
    auto& clock = Clock::get();
    // The clock moves before anything reads it, so the first fixed-step frame sees 1000/60 ms, not
    // 0.
    if (clock.mode() == Clock::Mode::Virtual) clock.advance(Clock::kFrameMs);
    pumpEvents();
    playScript();
    if (!suspended_) {
        timing::update();
        double now = clock.now();
        // The first frame has no predecessor; pretending there was one gives physics a single
        // frame's time whatever the clock reads.
        if (frameCount_ == 0) lastPhysicsTime_ = now - Clock::kFrameMs;
        SceneManager::get().update(now);
        Event e;
        e.name = "enterFrame";
        e.time = now;
        Runtime::dispatch(e, false);
        // Steps only while the world runs; delivers the step's collisions after it.
        Physics::get().update(std::max(0.0, now - lastPhysicsTime_));
    }
    Audio::get().update();
    // Kept current in suspended frames too, so physics is not owed that time after a resume.
    lastPhysicsTime_ = clock.now();
    if (!suspended_ && config_.render) {
        Renderer::get().render();
        if (!Renderer::get().isHeadless()) Renderer::get().present();
    }
    // Counted last, so that everything recorded or played in this frame carries the same number.
    ++frameCount_;
}

int App::run() {
    using clk = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    bool pace = !(config_.headless && config_.fixedStep);
    auto next = clk::now();
    while (!quitRequested_) {
        frame();
        if (config_.frames > 0 && frameCount_ >= static_cast<std::uint64_t>(config_.frames)) break;
        if (quitRequested_ || !pace) continue;
        // Counts on from the last deadline, not from now, so small delays are made up: a frame
        // ending at 20 ms skips its wait, and the next still aims at 33.3 ms. More than four
        // periods behind, about 67 ms, the debt is dropped.
        next += period;
        auto now = clk::now();
        if (now > next + 4 * period)
            next = now; // far behind (a debugger, a slow frame): start a new rhythm
        else
            std::this_thread::sleep_until(next);
    }
    Input::get().system("applicationExit");
    int code = exitCode_;
    if (!config_.screenshot.empty() && !screenshot(config_.screenshot)) {
        log("could not write the screenshot " + config_.screenshot);
        // A failed screenshot turns success into 1 but leaves an error code of the game's own
        // alone.
        if (code == 0) code = 1;
    }
    return code;
}

bool App::screenshot(const std::string& path) { return Renderer::get().screenshot(path); }

// Audio goes first because its shutdown still runs completions, which may call into the game; SDL
// goes last, after the parts built on it. The flags turn a second call into nearly nothing, and
// they also let a half-finished init() be cleaned up.
void App::shutdown() {
    if (initialized_ || sdlStarted_) {
        Audio::get().shutdown();
        Renderer::get().shutdown();
    }
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
    initialized_ = false;
    fingerIds().clear();
}

} // namespace engine
