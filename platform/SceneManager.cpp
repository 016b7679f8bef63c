/*
 * Runs one scene change at a time: switchScene builds the incoming scene through its registered
 * factory and records the change, then later update calls move alpha and visibility by elapsed
 * time until finish makes the new scene current. The record in change_ links these steps, and
 * while it is set, further requests are refused and a blocker covers the content area. All of it
 * hangs under one view holding the scenes, the fade overlay, the blocker and a top group. A change
 * ends only through update, so that must keep being called with a time from the same clock
 * switchScene reads.
 */
#include "platform/SceneManager.h"

#include <algorithm>
#include <exception>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Names.h"

namespace engine {

// ------------------------------------------------------------------ SceneParams

std::optional<double> SceneParams::number(const std::string& key) const {
    // A missing key and a value of another type both give nullopt, with no conversion: 3 reads as
    // 3.0, but the string "3" is not a number here.
    auto it = values.find(key);
    if (it == values.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<std::string> SceneParams::text(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> SceneParams::flag(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

const nlohmann::json* SceneParams::list(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end() || !it->is_array()) return nullptr;
    // Points into values itself, so it is good only while these params live and stay unmodified.
    return &*it;
}

// ------------------------------------------------------------------ SceneEffect

namespace {
// The lookups below get nothing but this table and the enum, so position ties a name to its value:
// keep the order in step with SceneEffect.
constexpr std::string_view kEffectNames[] = {"", "fade", "crossfade"};
} // namespace

std::string_view toString(SceneEffect e) { return nameOf(kEffectNames, e); }
std::optional<SceneEffect> parseSceneEffect(std::string_view name) {
    return valueNamed<SceneEffect>(kEffectNames, name);
}

// ------------------------------------------------------------------ SceneManager

SceneManager& SceneManager::get() {
    static SceneManager m;
    return m;
}

SceneManager::SceneManager() { buildView(); }

void SceneManager::buildView() {
    view_ = make<Group>();
    view_->name = "sceneManager";
    scenes_ = make<Group>();
    scenes_->name = "scenes";
    auto overlay = make<Rect>(1, 1);
    overlay->name = "sceneEffectOverlay";
    overlay->setFillColor(0, 0, 0, 1);
    overlay->alpha = 0;
    overlay->isVisible = false;
    overlay_ = overlay;
    auto blocker = make<Rect>(1, 1);
    blocker->name = "sceneBlocker";
    blocker->setFillColor(0, 0, 0, 0);
    blocker->isVisible = false; // never drawn; takes touches only while a change runs
    blocker->addEventListener("touch", [](Event&) { return true; });
    blocker->addEventListener("tap", [](Event&) { return true; });
    blocker_ = blocker;
    top_ = make<Group>();
    top_->name = "topView";
    // coverScreen sets x and y as the top-left corner, which holds only with the anchor at 0, 0.
    for (auto* o : {static_cast<DisplayObject*>(overlay_.get()), static_cast<DisplayObject*>(blocker_.get())}) {
        o->setAnchor(0, 0);
    }
    // The overlay goes in after the scenes and before topView, so a fade darkens the scenes but
    // not what topView holds.
    view_->insert(scenes_);
    view_->insert(overlay_);
    view_->insert(blocker_);
    view_->insert(top_);
}

void SceneManager::attachToStage() {
    auto root = Stage::get().root();
    if (view_->parent() != root.get()) root->insert(0, view_);
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const { return factories_.count(name) > 0; }

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

void SceneManager::keepAcrossScenes(const DisplayPtr& obj) {
    // kept_ holds weak references: being listed does not keep an object alive, and sweepStage
    // drops the expired entries.
    if (obj && !isKeptAcrossScenes(obj.get())) kept_.push_back(obj);
}

bool SceneManager::isKeptAcrossScenes(const DisplayObject* obj) const {
    for (auto& w : kept_)
        if (auto p = w.lock(); p && p.get() == obj) return true;
    return false;
}

void SceneManager::coverScreen(DisplayObject& r) const {
    // Cover the whole content area and a margin beyond it (letterbox bars, shakes).
    const auto& m = Stage::get().metrics();
    // With a content width of 480 this spans x from -480 to 960, one full width beyond each side.
    r.x = -m.contentWidth;
    r.y = -m.contentHeight;
    r.width = 3 * m.contentWidth;
    r.height = 3 * m.contentHeight;
}

void SceneManager::setBlocking(bool on) {
    if (on) coverScreen(*blocker_);
    blocker_->isHitTestable = on;
}

// Moves loose objects on the stage root into the current scene, so that they fade and leave with
// it. Before the first scene there is nowhere to put them, and they stay where they are.
void SceneManager::sweepStage() {
    if (!current_) return;
    auto root = Stage::get().root();
    std::erase_if(kept_, [](const WeakDisplay& w) { return w.expired(); });
    // A copy, because inserting an object into current_ takes it out of the root's children during
    // the loop.
    auto snapshot = root->children();
    for (auto& obj : snapshot) {
        if (obj == view_ || isKeptAcrossScenes(obj.get())) continue;
        current_->insert(obj);
    }
}

bool SceneManager::switchScene(const std::string& name, SceneEffect effect) {
    return switchScene(SceneParams{}, name, effect);
}

// True means the change has started, not that it is done: current_ and currentName_ keep naming
// the old scene until finish.
bool SceneManager::switchScene(const SceneParams& params, const std::string& name, SceneEffect fx) {
    if (change_) return false; // the running change completes; this one is dropped
    auto it = factories_.find(name);
    if (it == factories_.end()) {
        log("switchScene: no scene named '" + name + "'");
        return false;
    }
    attachToStage();
    // Set before the factory runs, so a switchScene call made while the scene is being built is
    // refused too.
    change_ = Change{fx, Clock::get().now(), current_, nullptr, name};
    setBlocking(true);
    sweepStage();

    GroupPtr incoming;
    bool threw = false;
    try {
        incoming = it->second(params);
    } catch (const std::exception& e) {
        threw = true;
        log("switchScene: scene '" + name + "' failed to build: " + e.what());
    }
    if (!incoming) {
        if (!threw) log("switchScene: scene '" + name + "' built nothing");
        // The old scene's alpha and visibility have not been touched yet, so dropping the record
        // leaves it showing as before.
        change_.reset();
        setBlocking(false);
        return false;
    }
    change_->incoming = incoming;
    if (auto s = std::dynamic_pointer_cast<Scene>(incoming)) s->sceneName = name;
    // Hidden until the swap, except for a crossfade, which shows it from alpha 0.
    if (fx == SceneEffect::Crossfade) {
        incoming->alpha = 0;
        incoming->isVisible = true;
    } else {
        incoming->isVisible = false;
    }
    scenes_->insert(incoming);
    if (fx == SceneEffect::Fade) {
        coverScreen(*overlay_);
        overlay_->alpha = 0;
        overlay_->isVisible = true;
    }
    // Runs once the scene is in the tree with its starting visibility, but before it becomes
    // current.
    if (auto s = std::dynamic_pointer_cast<Scene>(incoming)) s->initVars();
    return true;
}

void SceneManager::swap() {
    // A fade calls this on every update of its second half; the flag makes the repeats do nothing.
    if (!change_ || change_->swapped) return;
    change_->swapped = true;
    if (change_->outgoing) change_->outgoing->isVisible = false;
    change_->incoming->isVisible = true;
}

void SceneManager::finish() {
    // Moving out of *change_ leaves the optional engaged, so change_ still tests true until the
    // reset below.
    Change c = std::move(*change_);
    current_ = c.incoming;
    currentName_ = c.incomingName;
    current_->isVisible = true;
    overlay_->isVisible = false;
    overlay_->alpha = 0;
    if (c.outgoing) {
        GroupPtr keep = c.outgoing;
        keep->removeSelf();
        if (auto s = std::dynamic_pointer_cast<Scene>(keep)) {
            // By now the old scene is off the stage and current_ is the new one, so clean()
            // already sees the state after the change.
            s->scope.clear();
            s->clean();
        }
    }
    // Changes requested from clean() are dropped like any other during the change.
    change_.reset();
    setBlocking(false);
}

void SceneManager::update(double now) {
    if (!change_) return;
    // A hair of slack so that frame times summing to 400 ms in floating point count as 400.
    double t = now - change_->start + 1e-6;
    switch (change_->effect) {
    case SceneEffect::None:
        if (t >= kNoEffectMs) {
            swap();
            finish();
        }
        break;
    case SceneEffect::Crossfade: {
        double p = std::clamp(t / kCrossfadeMs, 0.0, 1.0);
        change_->incoming->alpha = p;
        // A quarter of the way through, the incoming scene has alpha 0.25 and the outgoing one
        // 0.75.
        if (change_->outgoing) change_->outgoing->alpha = 1 - p;
        if (p >= 1) {
            if (change_->outgoing) change_->outgoing->isVisible = false;
            change_->swapped = true;
            finish();
        }
        break;
    }
    case SceneEffect::Fade:
        if (t < kFadeHalfMs) {
            overlay_->alpha = std::clamp(t / kFadeHalfMs, 0.0, 1.0);
        } else {
            // The scenes trade places while the overlay is opaque. At 1.5 times kFadeHalfMs p is
            // 0.5, leaving the overlay half transparent; one late frame past both halves swaps and
            // finishes in the same call.
            swap();
            double p = std::clamp((t - kFadeHalfMs) / kFadeHalfMs, 0.0, 1.0);
            overlay_->alpha = 1 - p;
            if (p >= 1) finish();
        }
        break;
    }
}

// Drops the scenes without calling clean(), unlike finish. Registered factories survive, and the
// fresh view stays off the stage until attachToStage runs again, which switchScene does itself.
void SceneManager::reset() {
    // The dropped scenes hear nothing more, even if someone still holds one.
    for (const auto& g : {current_, change_ ? change_->incoming : nullptr, change_ ? change_->outgoing : nullptr})
        if (auto s = std::dynamic_pointer_cast<Scene>(g)) s->scope.clear();
    change_.reset();
    current_.reset();
    currentName_.clear();
    kept_.clear();
    if (view_) view_->removeSelf();
    buildView();
}

} // namespace engine
