/*
 * Wraps the shared tutorial in a scene of its own: initVars() starts it with a callback that stops
 * all managed tweens and timers before the main menu is opened, and clean() releases it.
 */
#include "scripts/story/Instructions.h"

#include "platform/TweenTimerManager.h"
#include "scripts/story/Tutorial.h"

#include <functional>
#include <memory>
#include <optional>

namespace clovo::Instructions {

namespace {

class Scene : public engine::Scene {
  public:
    void initVars() override {
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        release_ = Tutorial::create(self, std::nullopt, std::nullopt, false, [] {
            auto& manager = engine::TweenTimerManager::get();
            manager.cancelAll();
            manager.cleanUp();
            engine::SceneManager::get().switchScene("MainMenu", engine::SceneEffect::Crossfade);
        });
    }
    void clean() override {
        if (release_) release_();
        // Dropped after the call, so a second clean() doesn't release the tutorial twice.
        release_ = nullptr;
    }

  private:
    std::function<void()> release_;
};

} // namespace

engine::GroupPtr create(const engine::SceneParams&) {
    auto s = std::make_shared<Scene>();
    s->name = "Instructions";
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("Instructions", create); }

} // namespace clovo::Instructions
