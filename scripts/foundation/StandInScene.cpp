/*
 * Provides a simple placeholder scene for a given scene name. create() builds a StandIn that keeps
 * the name and the parameters; initVars() then draws the sky, stars, planet and moon and listens
 * for the back key, and report() hands the parameters back out. The name drives both the planet's
 * colour and what the back key does.
 */
#include "scripts/foundation/StandInScene.h"

#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"

#include <functional>

namespace clovo::StandInScene {

namespace {

engine::Color colourFor(const std::string& name) {
    // Three bytes of the hash become the channels, each mapped to 0.35-0.95, so the planet stays
    // brighter than the dark sky. A byte of 128 gives 0.35 + 0.6 * 128 / 255, about 0.65.
    // std::hash promises equal results within one run, so the colour need not be the same in the
    // next.
    std::size_t h = std::hash<std::string>{}(name);
    float r = 0.35f + 0.6f * ((h >> 0) & 255) / 255.0f;
    float g = 0.35f + 0.6f * ((h >> 8) & 255) / 255.0f;
    float b = 0.35f + 0.6f * ((h >> 16) & 255) / 255.0f;
    return {r, g, b, 1};
}

class StandIn : public engine::Scene {
public:
    StandIn(std::string n, engine::SceneParams params) : name_(std::move(n)), params_(std::move(params)) {}

    // The record it was opened with, as the scene that replaces it would get it.
    void report(nlohmann::json& out) const override { out["params"] = params_.values; }

    void initVars() override {
        // shared_from_this() needs an owning shared_ptr, so this cannot move into the constructor;
        // create() supplies one through make_shared.
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        auto sky = newRect(self, screenLeft, screenTop, screenWidth, screenHeight);
        sky->setFillColor(0.04f, 0.05f, 0.12f);
        for (int i = 0; i < 70; ++i) {
            auto s = newCircle(self, engine::looks::random() * screenWidth, engine::looks::random() * screenHeight,
                               0.4 + engine::looks::random() * 1.1);
            s->setFillColor(1, 1, 0.9f, 0.4f + 0.6f * static_cast<float>(engine::looks::random()));
        }
        engine::Color c = colourFor(name_);
        auto planet = newCircle(self, centerX, centerY, 60);
        planet->setFillColor(c.r, c.g, c.b);
        planet->strokeWidth = 4;
        planet->setStrokeColor(0.1f, 0.1f, 0.15f);
        planet->name = "standin-planet";
        auto moon = newCircle(self, centerX + 95, centerY - 30, 14);
        moon->setFillColor(0.85f, 0.85f, 0.9f);
        moon->strokeWidth = 3;
        moon->setStrokeColor(0.1f, 0.1f, 0.15f);
        // The moon starts at centerY - 30, so this moves it 60 units in 2.4 seconds, slowest at
        // both ends.
        scope.to(moon, {{engine::Prop::Y, centerY + 30}}, {.time = 2400, .easing = engine::easing::inOutSine});

        // The name is copied into the listener, which therefore holds no pointer to the scene.
        // Acting on Up makes one press count once, and true is returned for other keys and phases
        // too.
        scope.listen("key", [name = name_](engine::Event& e) {
            if (e.keyName == "back" && e.keyPhase == engine::KeyPhase::Up) {
                if (name == "MainMenu") engine::device::quit();
                else engine::SceneManager::get().switchScene("MainMenu", engine::SceneEffect::Crossfade);
            }
            return true;
        });
    }

private:
    std::string name_;
    engine::SceneParams params_;
};

} // namespace

engine::GroupPtr create(const std::string& sceneName, const engine::SceneParams& params) {
    auto s = std::make_shared<StandIn>(sceneName, params);
    s->name = sceneName;
    return s;
}

} // namespace clovo::StandInScene
