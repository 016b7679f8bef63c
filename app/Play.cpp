/*
 * Supports scripted, recorded and reported runs. Input scripts are loaded here, and a recording is
 * written in the same line form, with everything that is not an event behind "#". The report
 * merges what the scene or the last level run tells with the app's own figures. quitWhenScriptEnds
 * checks every frame whether a script has run its course, relying on the run state and ending
 * count kept by GamePlay.
 */
#include "app/Play.h"

#include "scripts/level/GamePlay.h"

#include <sstream>

#include "platform/App.h"
#include "platform/Device.h"
#include "platform/SceneManager.h"

namespace clovo::play {

std::optional<engine::InputScript> readScript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto r = engine::parseInputScript(text.str());
    if (!r.ok) {
        // Gives file and line in front of the message, as in "run.txt:12: ...".
        error = path + ":" + std::to_string(r.line) + ": " + r.error;
        return std::nullopt;
    }
    return std::move(r.script);
}

std::string replayOptions(const Options& o, const engine::RuntimeConfig& c, const std::string& file) {
    auto d = engine::device::localDate();
    char date[16];
    // The remainders cap the digits, so the text needs 10 characters and a terminator, within the
    // 16 bytes.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
    std::string s = "--headless --fixed-step --size " + std::to_string(c.width) + "x" + std::to_string(c.height);
    // Size, seed, edition and scene come from c, while language and date are asked from the
    // device, so they are stated even if no option set them.
    if (c.seed) s += " --seed " + std::to_string(*c.seed);
    s += " --lang " + engine::device::language() + " --date " + date;
    if (!c.edition.empty()) s += " --edition " + c.edition;
    if (o.level) s += " --level " + o.level->galaxyIndex + "-" + o.level->levelIndex;
    if (!c.scene.empty()) s += " --scene " + c.scene;
    return s + " --input " + file;
}

bool Recorder::open(const std::string& path, const std::string& heading, std::string& error) {
    path_ = path;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    std::istringstream lines(heading);
    // Each heading line gets its own "#", otherwise its second line would be read as an event.
    for (std::string line; std::getline(lines, line);) out_ << "# " << line << "\n";
    out_ << std::flush;
    return true;
}

void Recorder::write(const engine::InputEvent& e) {
    if (!out_.is_open()) return;
    // Flushed per event, so a run that ends without close still leaves its events in the file.
    out_ << engine::formatInputEvent(e) << "\n" << std::flush;
}

bool Recorder::close(std::uint64_t frames) {
    if (!out_.is_open()) return true;
    out_ << "# " << frames << " frames played\n";
    out_.close();
    // Stream errors stick, so this also tells of a write that failed earlier. A recorder that was
    // never opened counts as success.
    return !out_.fail();
}

nlohmann::json report() {
    nlohmann::json r = nlohmann::json::object();
    auto& scenes = engine::SceneManager::get();
    if (auto scene = std::dynamic_pointer_cast<engine::Scene>(scenes.currentScene())) scene->report(r);
    // A level left for another scene still tells how its run ended.
    if (!r.contains("outcome")) GamePlay::reportRun(r);
    // Written last: a scene cannot change what the run itself reports.
    r["frames"] = engine::App::get().frameCount();
    r["scene"] = scenes.currentSceneName();
    return r;
}

bool writeReport(const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << report().dump(2) << "\n";
    // Closed before the test, because buffered data may fail to be written only now.
    out.close();
    if (!out) {
        error = "cannot write the report " + path;
        return false;
    }
    return true;
}

std::uint64_t lastScriptFrame(const engine::InputScript& script) {
    // Takes the last element, so it counts on events being in frame order.
    return script.events.empty() ? 0 : script.events.back().frame;
}

bool levelRunOver() {
    const LevelRun& r = GamePlay::run();
    if (!r.active) return false;
    if (r.empty) return true;
    // A win is over only once its score is there, so the report does not miss it.
    if (r.outcome == "won") return r.score.has_value();
    return r.outcome == "lost" || r.outcome == "restarted" || r.outcome == "quit";
}

bool scriptRunFinished(std::uint64_t frames, std::uint64_t lastEventFrame, int endingsBeforeLastEvent) {
    if (frames <= lastEventFrame) return false;
    // The test above guarantees frames > lastEventFrame, so the unsigned difference cannot wrap.
    if (frames - lastEventFrame > kScriptTailFrames) return true;
    if (!levelRunOver()) return false;
    // A loss or restart from before the last event is an attempt the script went on from
    // (its last event may be the launch that follows it): only a later ending counts.
    const LevelRun& r = GamePlay::run();
    // With one loss before the last event, endings() is 1 against 1 and the run goes on; the next
    // ending makes it 2 and finishes it.
    return r.empty || r.outcome == "won" || GamePlay::endings() > endingsBeforeLastEvent;
}

engine::Subscription quitWhenScriptEnds(std::uint64_t lastEventFrame) {
    // Shared so that the count survives from one call of the listener to the next.
    auto endingsBefore = std::make_shared<int>(0);
    return engine::Runtime::addEventListener("enterFrame", [lastEventFrame, endingsBefore](engine::Event&) {
        auto& app = engine::App::get();
        const std::uint64_t frames = app.frameCount();
        // Stops updating at the last event's frame, which freezes the count for the comparison.
        if (frames < lastEventFrame) *endingsBefore = GamePlay::endings();
        if (scriptRunFinished(frames, lastEventFrame, *endingsBefore)) app.quit(0);
        return false;
    });
}

} // namespace clovo::play
