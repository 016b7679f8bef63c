// Clovo Drifto: command line, start-up and the main loop.
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <random>

#include "app/Identity.h"
#include "app/Options.h"
#include "app/Play.h"
#include "platform/App.h"
#include "platform/SceneManager.h"
#include "scripts/foundation/Main.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"

namespace {
// The scene opened at start-up.
constexpr const char* kStartScene = "MainMenu";
// The scene --level opens.
constexpr const char* kLevelScene = "GamePlay";

// Prints one line on stderr and hands back the bad-usage exit code, so a caller can reject the
// command line with a single return. It shuts nothing down: once the platform has been
// initialised, main calls shutdown() itself first.
int usage(const std::string& message) {
    std::fprintf(stderr, "clovo: %s\n", message.c_str());
    return clovo::kBadUsageExit;
}
} // namespace

int main(int argc, char** argv) {
    auto parsed = clovo::parseOptions(argc, argv);
    if (!parsed.ok) return usage(parsed.error + " (see clovo --help)");
    const clovo::Options& options = parsed.options;
    if (options.help) {
        std::fputs(clovo::helpText().c_str(), stdout);
        return 0;
    }
    engine::RuntimeConfig cfg = options.runtime;
    cfg.identity = clovo::gameIdentity();
    std::error_code ec;
    // An empty folder name skips the check. With the error_code overload a path that cannot be
    // examined counts as no folder, where the other overload would throw.
    if (!cfg.resourcesDir.empty() && !std::filesystem::is_directory(cfg.resourcesDir, ec))
        return usage("--resources '" + cfg.resourcesDir + "' is not a folder");

    // Every scene by name, before the command line's --scene is checked against them.
    auto& scenes = engine::SceneManager::get();
    clovo::registerScenes();
    // The level option wins over a named scene, and the start scene is used only when neither is
    // given.
    const std::string first = options.level ? kLevelScene : cfg.scene.empty() ? kStartScene : cfg.scene;
    if (!scenes.hasScene(first)) {
        std::string known;
        for (auto& n : scenes.sceneNames()) known += (known.empty() ? "" : ", ") + n;
        return usage("--scene '" + first + "' is not a scene (scenes: " + known + ")");
    }
    // The script is read whole and checked before anything starts.
    std::optional<engine::InputScript> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = clovo::play::readScript(options.inputFile, error);
        if (!script) return usage(error);
    }
    // A recording plays again only on the same clock and random numbers.
    if (!options.recordFile.empty()) {
        cfg.fixedStep = true;
        // A seed already given is kept. Drawing one must come before init, because the recording's
        // heading is built from the configuration the app then reports.
        if (!cfg.seed) cfg.seed = std::random_device{}();
    }

    auto& app = engine::App::get();
    if (!app.init(cfg)) {
        std::fprintf(stderr, "clovo: the platform could not start\n");
        app.shutdown();
        return 1;
    }
    clovo::play::Recorder recorder;
    // Opened after init because the heading quotes app.config(), including its documents folder.
    if (!options.recordFile.empty()) {
        std::string error;
        if (!recorder.open(options.recordFile,
                           "clovo " + clovo::play::replayOptions(options, app.config(), options.recordFile) +
                               "\nthe save file was the one in " + app.config().documentsDir +
                               " (a copy of it, given with --documents, starts the replay where this run started)",
                           error)) {
            app.shutdown();
            return usage(error);
        }
        // The callback holds a reference to the local recorder, so it is taken off again below
        // before the recorder is closed.
        app.setInputRecorder([&recorder](const engine::InputEvent& e) { recorder.write(e); });
    }
    // A headless replay without --frames ends with its level (app/Play.h).
    engine::Subscription scriptEnd;
    // The last event's frame has to be read here, since the next line moves the script away.
    if (script && cfg.headless && cfg.frames == 0) scriptEnd = clovo::play::quitWhenScriptEnds(clovo::play::lastScriptFrame(*script));
    if (script) app.setInputScript(std::move(*script));
    std::ofstream trace;
    if (!options.traceFile.empty()) {
        trace.open(options.traceFile, std::ios::binary | std::ios::trunc);
        if (!trace) {
            app.shutdown();
            return usage("cannot write the trace " + options.traceFile);
        }
        trace << "frame,x,y,vx,vy,launched\n";
        // 17 significant digits are enough to read any double back exactly; the stream's default
        // of 6 would round positions and speeds.
        trace.precision(17);
        clovo::GamePlay::setTrace([&trace](const clovo::TraceRow& r) {
            trace << r.frame << ',' << r.x << ',' << r.y << ',' << r.vx << ',' << r.vy << ',' << (r.launched ? 1 : 0)
                  << '\n';
        });
    }

    clovo::Main::Options start;
    start.firstScene = first;
    start.edition = cfg.edition;
    if (options.level) {
        // As the level selection opens a level: both indices as text, no effect.
        start.firstParams = engine::SceneParams(
            {{"galaxyIndex", options.level->galaxyIndex}, {"levelIndex", options.level->levelIndex}});
        start.firstEffect = engine::SceneEffect::None;
    }
    clovo::Main::start(start);
    // The run's own exit code takes precedence: the failures below turn a 0 into 1 but leave any
    // other code as it is.
    int code = app.run();

    std::string error;
    // Written before shutdown, while the scene the report describes can still be asked about
    // itself.
    if (!options.reportFile.empty() && !clovo::play::writeReport(options.reportFile, error)) {
        std::fprintf(stderr, "clovo: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    app.setInputRecorder(nullptr);
    clovo::GamePlay::setTrace(nullptr);
    if (trace.is_open()) {
        trace.close();
        // Checked after close, because buffered rows may reach the disk only then, and a full disk
        // would show up no earlier.
        if (trace.fail()) {
            std::fprintf(stderr, "clovo: the trace %s is incomplete\n", options.traceFile.c_str());
            if (code == 0) code = 1;
        }
    }
    // Reached without a recording too, so close() must answer true for a recorder that was never
    // opened, or every ordinary run would exit with 1.
    if (!recorder.close(app.frameCount())) {
        std::fprintf(stderr, "clovo: the recording %s is incomplete\n", options.recordFile.c_str());
        if (code == 0) code = 1;
    }
    app.shutdown();
    return code;
}
