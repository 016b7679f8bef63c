// Clovo Drifto: command line, start-up and the main loop.
#include <cstdio>
#include <filesystem>

#include "app/FirstScene.h"
#include "app/Identity.h"
#include "app/Options.h"
#include "platform/App.h"
#include "platform/SceneManager.h"
#include "scripts/foundation/Main.h"
#include "scripts/foundation/Scenes.h"

namespace {
// The scene opened at start-up while the main menu is still a stand-in.
constexpr const char* kStartScene = clovo::kFirstSceneName;
} // namespace

int main(int argc, char** argv) {
    auto parsed = clovo::parseOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "clovo: %s (see clovo --help)\n", parsed.error.c_str());
        return clovo::kBadUsageExit;
    }
    if (parsed.options.help) {
        std::fputs(clovo::helpText().c_str(), stdout);
        return 0;
    }
    engine::RuntimeConfig cfg = parsed.options.runtime;
    cfg.identity = clovo::gameIdentity();
    std::error_code ec;
    if (!cfg.resourcesDir.empty() && !std::filesystem::is_directory(cfg.resourcesDir, ec)) {
        std::fprintf(stderr, "clovo: --resources '%s' is not a folder\n", cfg.resourcesDir.c_str());
        return clovo::kBadUsageExit;
    }

    // Every scene by name, before the command line's --scene is checked against them.
    auto& scenes = engine::SceneManager::get();
    clovo::registerFirstScene();
    clovo::registerScenes();
    const std::string first = cfg.scene.empty() ? kStartScene : cfg.scene;
    if (!scenes.hasScene(first)) {
        std::string known;
        for (auto& n : scenes.sceneNames()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "clovo: --scene '%s' is not a scene (scenes: %s)\n", first.c_str(), known.c_str());
        return clovo::kBadUsageExit;
    }

    auto& app = engine::App::get();
    if (!app.init(cfg)) {
        std::fprintf(stderr, "clovo: the platform could not start\n");
        app.shutdown();
        return 1;
    }
    clovo::Main::Options start;
    start.firstScene = first;
    start.edition = cfg.edition;
    clovo::Main::start(start);
    int code = app.run();
    app.shutdown();
    return code;
}
