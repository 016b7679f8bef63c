/*
 * Boots the game's runtime in the tool's own process and steps it frame by frame to time a level,
 * play a planned launch, replay a script or draw a level. Every run opens a Session, which resets
 * the run-wide state, empties the save folder and starts the level scene. A probe has to come
 * before a planned run, since its timing tells playFrames when the aim may begin and whether holds
 * apply. playFrames turns the plan into touches and records them in the attempt's script, which
 * replay can feed back later. The report taken at the end fills in the attempt's figures.
 */
#include "tools/levelcheck/Run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "app/Identity.h"
#include "app/Play.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/RunState.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/Main.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"
#include "scripts/view/Camera.h"

namespace levelcheck {

// Binary mode keeps the bytes as they are on disk, which syncLevel relies on when it compares two
// level files through this function.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace fs = std::filesystem;
using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

// regex_match has to cover the whole text, so "3-12" gives galaxy 3, level 12, while "03-12",
// "0-4" and "3-12x" give nothing. At most three digits per number also means that stoi cannot
// overflow.
std::optional<LevelId> parseLevelId(const std::string& text) {
    static const std::regex form("([1-9][0-9]{0,2})-([1-9][0-9]{0,2})");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    return LevelId{std::stoi(m[1]), std::stoi(m[2])};
}

// The header is split so that each of its lines gets its own "# ". An empty header adds no line at
// all, and an empty script leaves the header alone; solve uses both forms to put its plan line
// between the two.
std::string scriptText(const engine::InputScript& script, const std::string& header) {
    std::ostringstream out;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
    for (const auto& e : script.events) out << engine::formatInputEvent(e) << "\n";
    return out.str();
}

namespace {
// Seventeen significant digits bring a double back bit for bit when it is read again. With fewer,
// a stored plan could launch at a slightly different angle than the one that won.
std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
} // namespace

std::string formatPlan(const Plan& plan) {
    std::string s = "angle=" + num(plan.angle) + " power=" + num(plan.power) + " release=" +
                    std::to_string(plan.releaseFrame);
    for (const Hold& h : plan.holds)
        s += " hold=" + num(h.dx) + "," + num(h.dy) + "," + std::to_string(h.start) + "," + std::to_string(h.length);
    return s;
}

// The words may come in any order. Angle, power and release must all be there, holds are optional
// and add up in the order given, and an unknown key or a word without "=" rejects the whole line.
std::optional<Plan> parsePlan(const std::string& line) {
    Plan p;
    bool angle = false, power = false, release = false;
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        auto eq = w.find('=');
        if (eq == std::string::npos) return std::nullopt;
        std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        // stod and stoi throw when a value has no number at its start or is out of range; the
        // catch below turns both into "no plan".
        try {
            if (key == "angle") p.angle = std::stod(value), angle = true;
            else if (key == "power") p.power = std::stod(value), power = true;
            else if (key == "release") p.releaseFrame = std::stoi(value), release = true;
            else if (key == "hold") {
                Hold h;
                if (std::sscanf(value.c_str(), "%lf,%lf,%d,%d", &h.dx, &h.dy, &h.start, &h.length) != 4)
                    return std::nullopt;
                p.holds.push_back(h);
            } else return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!angle || !power || !release) return std::nullopt;
    return p;
}

std::optional<Plan> planOfScript(const std::string& scriptText) {
    static const std::string tag = "# levelcheck plan: ";
    std::istringstream lines(scriptText);
    // rfind with position 0 tests for the tag at the start of the line and nowhere else. The first
    // tagged line decides: if it does not parse, later ones are not tried.
    for (std::string l; std::getline(lines, l);)
        if (l.rfind(tag, 0) == 0) return parsePlan(l.substr(tag.size()));
    return std::nullopt;
}

namespace {

// Null while another scene is current. Callers ask again after each frame, because a frame may
// change the scene.
std::shared_ptr<clovo::GamePlay> level() {
    return std::dynamic_pointer_cast<clovo::GamePlay>(engine::SceneManager::get().currentScene());
}

// One booted runtime with the level scene opened as `clovo --level G-L` opens it.
class Session {
public:
    // The order matters: state is reset and the save folder emptied before the runtime boots, and
    // the level scene is opened last. The documents folder is deleted with all its contents, so it
    // must be one the run owns.
    Session(const LevelId& id, const RunSetup& setup, std::optional<std::uint64_t> quitAfterScript = std::nullopt) {
        auto& app = engine::App::get();
        engine::runState::resetAll();
        // The engine's part lives beside the test harness; named here so that the linker
        // keeps it (and its registration) in this program too.
        static const bool engineRegistered = [] {
            auto n = engine::runState::names();
            return std::find(n.begin(), n.end(), "engine") != n.end();
        }();
        if (!engineRegistered) engine::resetPlatformState();
        std::error_code ec;
        fs::remove_all(setup.documentsDir, ec);
        fs::create_directories(setup.documentsDir, ec);
        engine::RuntimeConfig cfg;
        cfg.identity = clovo::gameIdentity();
        cfg.headless = true;
        cfg.fixedStep = true;
        cfg.render = setup.draw;
        cfg.seed = setup.seed;
        cfg.documentsDir = setup.documentsDir;
        cfg.resourcesDir = setup.resourcesDir;
        cfg.edition = setup.edition;
        ok_ = app.rerun(cfg);
        // After a failed boot there is no scene to open. Callers must check ok() before they touch
        // the level or ask for a report.
        if (!ok_) return;
        // As app/main.cpp: the end rule first, then the start-up opens the level.
        if (quitAfterScript) scriptEnd_ = clovo::play::quitWhenScriptEnds(*quitAfterScript);
        clovo::Main::Options start;
        start.firstScene = "GamePlay";
        start.edition = cfg.edition;
        start.firstParams = engine::SceneParams(
            {{"galaxyIndex", std::to_string(id.galaxy)}, {"levelIndex", std::to_string(id.level)}});
        start.firstEffect = engine::SceneEffect::None;
        clovo::Main::start(start);
    }
    ~Session() { scriptEnd_.reset(); }
    bool ok() const { return ok_; }

    // The report as clovo writes it at exit.
    nlohmann::json finish() {
        // The exit event goes out before the report is read, so that whatever the game settles on
        // leaving is already in it.
        engine::Input::get().system("applicationExit");
        return clovo::play::report();
    }

private:
    bool ok_ = false;
    engine::Subscription scriptEnd_;
};

void fillFromReport(Attempt& a) {
    const auto& r = a.report;
    a.outcome = r.value("outcome", std::string("none"));
    a.cowbells = r.value("cowbells", 0);
    // value() would throw on a score that is present but null, so the type is tested first and
    // anything but a number counts as 0.
    a.score = r.contains("score") && r["score"].is_number() ? r["score"].get<double>() : 0;
    if (!a.won()) a.score = 0;
    a.levelTimeMs = r.contains("levelTimeMs") && r["levelTimeMs"].is_number() ? r["levelTimeMs"].get<double>() : 0;
}

// Measures the gap between the two surfaces: centres 100 apart with radii 20 and 10 leave 70, and
// an overlap gives a negative value. Frames before the launch don't count, or the starting
// position would pass for a near miss.
void noteGoalDistance(Attempt& a) {
    auto gp = level();
    if (!gp || !gp->cow() || !gp->goal() || !gp->cow()->getLaunchStatus()) return;
    const auto& c = *gp->cow();
    const auto& g = *gp->goal();
    double d = std::hypot(c.x - g.x, c.y - g.y) - g.radius - c.radius;
    a.closestToGoal = std::min(a.closestToGoal, d);
}

engine::Point screenOf(double x, double y) { return clovo::Camera::get().getScreenPosition(x, y); }

// Aim and holds share finger id 1. That works because a hold starts at least one frame after the
// aim's release, and it requires that the holds of one plan do not overlap.
InputEvent touch(Kind k, std::uint64_t frame, engine::Point p) {
    InputEvent e;
    e.kind = k;
    e.frame = frame;
    e.id = 1;
    e.x = p.x, e.y = p.y;
    return e;
}

} // namespace

Runner::Runner() { clovo::registerScenes(); }

// Runs the level without touching the cow until its screen position has stayed the same for ten
// more frames while the level clock runs. Comparing positions exactly means that the slightest
// camera movement starts the count again.
std::optional<LevelTiming> Runner::probe(const LevelId& id, const RunSetup& setup, std::string& error) {
    Session s(id, setup);
    if (!s.ok()) {
        error = "the runtime could not start";
        return std::nullopt;
    }
    auto& app = engine::App::get();
    LevelTiming t;
    constexpr int kProbeFrames = 600;
    std::optional<engine::Point> lastPos;
    int settledSince = -1;
    bool seen = false;
    for (int f = 0; f < kProbeFrames; ++f) {
        auto gp = level();
        if (gp && !seen) {
            seen = true;
            // A refused level file will not get better with more frames; the check after the loop
            // reports it.
            if (!gp->level().ok) break;
            t.tutorial = gp->level().firstTutorial && gp->level().lastTutorial;
        }
        if (t.tutorial && f == kTutorialCloseFrame)
            app.setInputScript({{InputEvent{.frame = static_cast<std::uint64_t>(f), .kind = Kind::Key, .key = "back"}}});
        app.frame();
        gp = level();
        if (!gp || !gp->cow()) continue;
        engine::Point p = screenOf(gp->cow()->x, gp->cow()->y);
        bool still = lastPos && lastPos->x == p.x && lastPos->y == p.y;
        lastPos = p;
        bool playing = gp->isRunning() && gp->levelClockStart().has_value();
        // Holds the first frame of the current still stretch, or -1 while the cow moves on screen
        // or play has not begun.
        if (!(still && playing)) settledSince = -1;
        else if (settledSince < 0) settledSince = f;
        if (settledSince >= 0 && f - settledSince >= 10) break;
    }
    auto gp = level();
    if (!gp || !gp->level().ok) {
        error = "the level file levels/" + id.fileName() + " cannot be played (see the loader's message above)";
        return std::nullopt;
    }
    if (settledSince < 0) {
        error = "the level never settles on the cow within " + std::to_string(kProbeFrames) + " frames";
        return std::nullopt;
    }
    t.darkMatter = gp->darkMatter() != nullptr;
    // The aim takes kAimFrames, so the cow is touched two frames after the stretch began: still
    // since frame 200 gives a first release at 220 and a touch at 202.
    t.firstLaunchFrame = settledSince + 2 + kAimFrames;
    t.cowX = gp->cow()->x, t.cowY = gp->cow()->y;
    if (gp->goal()) t.goalX = gp->goal()->x, t.goalY = gp->goal()->y;
    t.width = gp->level().width, t.height = gp->level().height;
    return t;
}

namespace {

// Where a plan's touches stand between frames.
struct PlanState {
    // The aiming finger's last screen point, and one fixed world point per hold. They outlive a
    // single frame because the finger lifts where it last was and a hold keeps its place while the
    // camera moves.
    engine::Point last{};
    std::vector<engine::Point> holdAt;
};

// Moves a release that is too early up to the first allowed frame. With a probed timing the result
// is at least 20, so taking kAimFrames off the unsigned value cannot wrap below zero.
std::uint64_t releaseOf(const Plan& plan, const LevelTiming& timing) {
    return static_cast<std::uint64_t>(std::max(plan.releaseFrame, timing.firstLaunchFrame));
}

// Plays the frames from the current one up to `until` (exclusive), the plan's touches
// computed from the live camera frame by frame; without a plan only the tutorial is closed.
// Answers true once the level run is over after the release.
bool playFrames(Attempt& a, PlanState& st, const LevelTiming& timing, const Plan* plan, std::uint64_t until) {
    auto& app = engine::App::get();
    const std::uint64_t release = plan ? releaseOf(*plan, timing) : 0;
    const std::uint64_t press = release - kAimFrames;
    const double r = plan ? plan->angle * M_PI / 180.0 : 0;
    // Power 0 pulls 22 level units, 0.5 pulls 53.5 and 1 pulls 85; anything outside 0 to 1 is
    // clamped first.
    const double pull = plan ? 22 + 63 * std::clamp(plan->power, 0.0, 1.0) : 0; // the finger's distance for that power
    if (plan) st.holdAt.resize(plan->holds.size());
    // Counting from the runtime's own frame count lets a forked run carry on where the shared part
    // stopped.
    for (std::uint64_t f = app.frameCount(); f < until; ++f) {
        std::vector<InputEvent> now;
        auto gp = level();
        if (timing.tutorial && f == kTutorialCloseFrame) now.push_back({.frame = f, .kind = Kind::Key, .key = "back"});
        if (plan && gp && gp->cow()) {
            const auto& cow = *gp->cow();
            if (f == press) {
                st.last = screenOf(cow.x, cow.y);
                now.push_back(touch(Kind::Down, f, st.last));
            } else if (f > press && f < release && ((f - press) % 4 == 0 || f == release - 1)) {
                // The pull grows over the aim, the last move sets it exactly.
                double k = f == release - 1 ? 1.0 : double(f - press) / kAimFrames;
                // The finger goes to the side opposite the launch. Moves fall 4, 8, 12, 16 and 17
                // frames after the touch; the first covers 4/18 of the pull, and the last is set
                // to the full pull, since 17/18 would fall short of the planned power.
                st.last = screenOf(cow.x - std::cos(r) * pull * k, cow.y - std::sin(r) * pull * k);
                now.push_back(touch(Kind::Move, f, st.last));
            } else if (f == release) {
                now.push_back(touch(Kind::Up, f, st.last));
            }
            for (std::size_t i = 0; i < plan->holds.size() && timing.darkMatter; ++i) {
                const Hold& h = plan->holds[i];
                // With start 5 and length 10 the finger goes down 5 frames after the release,
                // moves with the view, and lifts in frame 15. Both values are raised to at least
                // 1, so down and up never share a frame.
                const std::uint64_t h0 = release + static_cast<std::uint64_t>(std::max(1, h.start));
                const std::uint64_t h1 = h0 + static_cast<std::uint64_t>(std::max(1, h.length));
                if (f < h0 || f > h1) continue;
                if (f == h0) st.holdAt[i] = {cow.x + h.dx, cow.y + h.dy};
                engine::Point p = screenOf(st.holdAt[i].x, st.holdAt[i].y);
                now.push_back(touch(f == h0 ? Kind::Down : f == h1 ? Kind::Up : Kind::Move, f, p));
            }
        }
        if (!now.empty()) {
            // The touches are handed over before the frame they are stamped with is run, and the
            // same events are kept so that the attempt can be replayed without its plan.
            app.setInputScript({now});
            a.script.events.insert(a.script.events.end(), now.begin(), now.end());
        }
        app.frame();
        noteGoalDistance(a);
        if (plan && f > release && clovo::play::levelRunOver()) return true;
        if (app.quitRequested()) return true;
    }
    return false;
}

} // namespace

Attempt Runner::play(const LevelId& id, const LevelTiming& timing, const Plan& plan, const RunSetup& setup) {
    Attempt a;
    Session s(id, setup);
    if (!s.ok()) {
        a.outcome = "none";
        return a;
    }
    PlanState st;
    playFrames(a, st, timing, &plan, releaseOf(plan, timing) + static_cast<std::uint64_t>(setup.maxFlightFrames) + 1);
    a.report = s.finish();
    fillFromReport(a);
    return a;
}

void Runner::playForked(const LevelId& id, const LevelTiming& timing, const std::vector<Plan>& plans,
                        const std::vector<std::size_t>& which, const RunSetup& setup,
                        const std::function<void(std::size_t, const Attempt&)>& done) {
    // Plans that touch the cow in the same frame share everything before it.
    std::map<std::uint64_t, std::vector<std::size_t>> byPress;
    // Grouping uses the clamped release, so plans asking for frames 0 and 220 fall together when
    // 220 is the first allowed one.
    for (std::size_t i : which) byPress[releaseOf(plans[i], timing) - kAimFrames].push_back(i);
    for (const auto& [press, group] : byPress) {
        Session s(id, setup);
        if (!s.ok()) {
            for (std::size_t i : group) {
                Attempt a;
                a.outcome = "none";
                done(i, a);
            }
            continue;
        }
        Attempt base;
        PlanState st0;
        // Stops just before the touch. What was recorded so far, such as the key closing the
        // tutorial, stays in base and goes into each child's script.
        playFrames(base, st0, timing, nullptr, press);
        for (std::size_t i : group) {
            // Text still buffered at the fork would be in both processes and come out twice.
            std::fflush(stdout);
            std::fflush(stderr);
            pid_t pid = fork();
            if (pid == 0) {
                Attempt a = base;
                PlanState st = st0;
                playFrames(a, st, timing, &plans[i],
                           releaseOf(plans[i], timing) + static_cast<std::uint64_t>(setup.maxFlightFrames) + 1);
                a.report = s.finish();
                fillFromReport(a);
                // This call runs in the child, whose memory is gone a moment later, so done must
                // pass the result on by some means that outlives the process. For failed runs done
                // is called in the parent instead.
                done(i, a);
                std::fflush(stdout);
                std::fflush(stderr);
                // Leaves without running destructors or exit handlers, which belong to the parent.
                // _exit does not flush stdio either, hence the two calls before it.
                _exit(0);
            }
            int status = 0;
            if (pid > 0) waitpid(pid, &status, 0);
            if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                Attempt a;
                a.outcome = "none"; // the run crashed: counted as no win
                done(i, a);
            }
        }
    }
}

bool Runner::overview(const LevelId& id, const RunSetup& setup, const std::string& png, std::string& error) {
    RunSetup drawn = setup;
    drawn.draw = true;
    Session s(id, drawn);
    if (!s.ok()) {
        error = "the runtime could not start";
        return false;
    }
    auto& app = engine::App::get();
    bool tutorial = false, seen = false;
    int still = 0;
    std::optional<engine::Point> lastPos;
    // Waits as probe does, but goes on to draw after 600 frames even if the view never came to
    // rest.
    for (int f = 0; f < 600 && still < 10; ++f) {
        auto gp = level();
        if (gp && !seen) {
            seen = true;
            if (!gp->level().ok) break;
            tutorial = gp->level().firstTutorial && gp->level().lastTutorial;
        }
        if (tutorial && f == kTutorialCloseFrame)
            app.setInputScript({{InputEvent{.frame = static_cast<std::uint64_t>(f), .kind = Kind::Key, .key = "back"}}});
        app.frame();
        gp = level();
        if (!gp || !gp->cow()) continue;
        engine::Point p = screenOf(gp->cow()->x, gp->cow()->y);
        bool playing = gp->isRunning() && gp->levelClockStart().has_value();
        still = playing && lastPos && lastPos->x == p.x && lastPos->y == p.y ? still + 1 : 0;
        lastPos = p;
    }
    auto gp = level();
    if (!gp || !gp->level().ok) {
        error = "the level file levels/" + id.fileName() + " cannot be played";
        return false;
    }
    auto& camera = clovo::Camera::get();
    // The camera is moved after the opening pan is over, and one more frame is run so that the
    // picture shows the new view.
    camera.zoomFactor = 0;
    camera.focusOn(gp->level().width / 2, gp->level().height / 2);
    camera.update();
    app.frame();
    if (!app.screenshot(png)) {
        error = "cannot write " + png;
        return false;
    }
    return true;
}

Attempt Runner::replay(const LevelId& id, const engine::InputScript& script, const RunSetup& setup) {
    Attempt a;
    a.script = script;
    // Needed before the session starts, because the end rule is set up there, ahead of the level.
    const std::uint64_t lastFrame = clovo::play::lastScriptFrame(script);
    Session s(id, setup, lastFrame);
    if (!s.ok()) {
        a.outcome = "none";
        return a;
    }
    auto& app = engine::App::get();
    app.setInputScript(script);
    // The end rule quits at the latest kScriptTailFrames after the script's end.
    while (!app.quitRequested()) {
        app.frame();
        noteGoalDistance(a);
    }
    a.report = s.finish();
    fillFromReport(a);
    return a;
}

} // namespace levelcheck
