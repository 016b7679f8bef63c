// Clovo Drifto: command line, start-up and the main loop.
#include <cstdio>
#include <filesystem>

#include "app/FirstScene.h"
#include "app/Options.h"
#include "platform/App.h"
#include "platform/SceneManager.h"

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
    std::error_code ec;
    if (!cfg.resourcesDir.empty() && !std::filesystem::is_directory(cfg.resourcesDir, ec)) {
        std::fprintf(stderr, "clovo: --resources '%s' is not a folder\n", cfg.resourcesDir.c_str());
        return clovo::kBadUsageExit;
    }

    auto& scenes = engine::SceneManager::get();
    clovo::registerFirstScene();
    const std::string first = cfg.scene.empty() ? clovo::kFirstSceneName : cfg.scene;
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
    scenes.switchScene(first, "fade");
    int code = app.run();
    app.shutdown();
    return code;
}
