#pragma once
// The scene manager: every screen is a scene, a display group built by a factory that is
// registered under the scene's name. switchScene swaps the current scene for a new one
// with a "fade", a "crossfade" or no effect:
//
//  1. a change requested while another runs is ignored (answers false);
//  2. during a change a transparent full-screen blocker above the scenes swallows every
//     touch and tap;
//  3. objects put directly on the stage (outside every scene) are swept into the
//     outgoing scene's group and leave with it, except those marked keepAcrossScenes();
//  4. the factory builds the new scene, its group goes into the incoming slot, and its
//     initVars() runs at once, before the effect;
//  5. the effect: "fade" fades a black overlay in over 200 ms, swaps the scenes and fades
//     it out over 200 ms; "crossfade" takes the incoming scene's alpha from 0 to 1 and
//     the outgoing scene's from 1 to 0 over 400 ms; no effect swaps after 50 ms;
//  6. at the end the outgoing group is removed, its scope is cleared (every listener,
//     timer and tween made through it ends) and then its clean() runs.
//
// The view on the stage: [scenes (current, incoming), effect overlay, blocker, top view].
// The top view lies above everything and no scene change touches it.
//
// The effects run on the game clock, advanced by update() once per frame (the runtime
// calls it right after the tweens and timers). They are not tweens of the game's
// tween-and-timer manager, so cancelling or pausing all of those leaves a change alone.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "platform/Scope.h"

namespace engine {

// A scene's parameter record: values keep their type (number, text, true/false, list of
// records). Absent keys and values of another type read as nothing, so the receiving
// scene falls back to its defaults.
struct SceneParams {
    SceneParams() = default;
    explicit SceneParams(nlohmann::json v) : values(std::move(v)) {
        if (!values.is_object()) values = nlohmann::json::object();
    }
    nlohmann::json values = nlohmann::json::object();

    bool has(const std::string& key) const { return values.contains(key); }
    bool empty() const { return values.empty(); }
    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    std::optional<bool> flag(const std::string& key) const;
    const nlohmann::json* list(const std::string& key) const; // an array, or nullptr

    template <class T> SceneParams& set(const std::string& key, T&& v) {
        values[key] = std::forward<T>(v);
        return *this;
    }
};

// A scene's group with its two hooks and its scope. Override the hooks in a subclass or
// set the function fields; a factory may also answer a plain Group, which then has no
// hooks and no scope. What a scene starts in initVars through `scope` (frame, key and
// touch listeners, timers, tweens) ends when the scene is left, before clean() runs.
class Scene : public Group {
public:
    Scope scope;
    virtual void initVars() {
        if (onInitVars) onInitVars();
    }
    virtual void clean() {
        if (onClean) onClean();
    }
    // What the scene tells about itself in a run's report (the command line's --report):
    // it adds its own fields to out. Nothing by default.
    virtual void report(nlohmann::json& out) const { (void)out; }
    std::function<void()> onInitVars, onClean;
    std::string sceneName; // set by the manager
};
using ScenePtr = std::shared_ptr<Scene>;

using SceneFactory = std::function<GroupPtr(const SceneParams&)>;

// The effect of a scene change. In data and on the command line: "fade", "crossfade", and
// "" for none; parsing answers nothing for any other text.
enum class SceneEffect : std::uint8_t { None, Fade, Crossfade };
std::string_view toString(SceneEffect e);
std::optional<SceneEffect> parseSceneEffect(std::string_view name);

class SceneManager {
public:
    static SceneManager& get();

    static constexpr double kFadeHalfMs = 200;
    static constexpr double kCrossfadeMs = 400;
    static constexpr double kNoEffectMs = 50;

    void registerScene(const std::string& name, SceneFactory factory);
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;

    // Answers whether the change started. An unknown scene name, a factory that answers
    // nothing, or a change already running: nothing changes (the first two with one
    // console line).
    bool switchScene(const std::string& name, SceneEffect effect = SceneEffect::None);
    bool switchScene(const SceneParams& params, const std::string& name, SceneEffect effect = SceneEffect::None);

    bool isChanging() const { return change_.has_value(); }
    GroupPtr currentScene() const { return current_; }
    const std::string& currentSceneName() const { return currentName_; }
    GroupPtr incomingScene() const { return change_ ? change_->incoming : nullptr; }

    GroupPtr view() const { return view_; }           // what the runtime puts on the stage
    GroupPtr scenesView() const { return scenes_; }
    GroupPtr getTopView() const { return top_; }
    DisplayPtr effectOverlay() const { return overlay_; }
    DisplayPtr blocker() const { return blocker_; }

    // Puts the view on the stage root (at the bottom) if it is not there yet.
    void attachToStage();

    // Marks an object put directly on the stage that must survive scene changes (the
    // advertising client's banner, for example).
    void keepAcrossScenes(const DisplayPtr& obj);
    bool isKeptAcrossScenes(const DisplayObject* obj) const;

    // Advances a running change to the given time on the game clock.
    void update(double nowMs);

    // Drops the scenes, the view and any running change (registrations stay).
    void reset();
    void clearRegistry() { factories_.clear(); }

private:
    SceneManager();
    struct Change {
        SceneEffect effect;
        double start;
        GroupPtr outgoing, incoming;
        std::string incomingName;
        bool swapped = false;
    };
    void buildView();
    void sweepStage();
    void swap();
    void finish();
    void setBlocking(bool on);
    void coverScreen(DisplayObject& r) const;

    std::map<std::string, SceneFactory> factories_;
    GroupPtr view_, scenes_, top_;
    DisplayPtr overlay_, blocker_;
    GroupPtr current_;
    std::string currentName_;
    std::optional<Change> change_;
    std::vector<WeakDisplay> kept_;
};

} // namespace engine
