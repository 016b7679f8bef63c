#pragma once
// What the intro and the outro share: the letterbox with its skip icon, the black cover,
// endless spins, tinted planet pictures and their decorations, the sine-eased quarter
// moves of a circle, the player's ways out of a story screen (the skip icon, swipes,
// the back key, and on the desktop Return or Space to skip), and the scene that holds
// them with its steps.

#include "platform/Display.h"
#include "platform/Events.h"
#include "platform/SceneManager.h"
#include "platform/Scope.h"
#include "scripts/foundation/Helper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace clovo::StoryParts {

constexpr double kBarHeight = 40;

struct Letterbox {
    engine::GroupPtr group;
    std::shared_ptr<engine::Rect> top, bottom;
    std::shared_ptr<engine::Image> skip; // "storySkip"
};
// Two black bars 40 high at the top and bottom edges and the skip icon in the bottom bar,
// halfway between (centre x + 150) and the right edge, 20 above the bottom edge.
Letterbox makeLetterbox();
// A black rectangle over the whole screen, opaque.
std::shared_ptr<engine::Rect> makeCover();

// An endless spin: the rotation goes from 0 by `degrees` over `ms`, then again from 0.
void spin(engine::Scope& scope, const engine::DisplayPtr& obj, double degrees, double ms);

// An image into a group at a point, rotated (nullptr when the image is missing).
std::shared_ptr<engine::Image> place(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     double x, double y, double rotation = 0, Anchor anchor = Anchor::Center);
// Tints an image with a colour of the palette by name.
void tint(const std::shared_ptr<engine::Image>& img, const std::string& color);
// A filling tinted with the colour under its outline, both w x h and centred: the images
// base + "_filling.gnp" and base + "_outline.gnp".
void tintedPlanet(const engine::GroupPtr& parent, const std::string& base, double w, double h,
                  const std::string& color);
// A flower or a tree: anchored at its bottom centre.
std::shared_ptr<engine::Image> plant(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     double x, double y, double rotation);

// The grass planet of the cow's home: "grass_planet_small.gnp" with its three blossoms and
// five flowers (the intro's home planet and the picture in the cow's thought bubble).
engine::GroupPtr homePlanet();

// The ways out of a story screen, wired to the scene's handlers. Every handler the
// screen registered ends with end() (the scene's stop), not only with the scene.
class Exits {
public:
    std::function<void()> onSkip;  // the skip icon (after its click), a left swipe, Return, Space
    std::function<void()> onBack;  // a right swipe, the back key (Escape on the desktop)
    std::function<void()> onClick; // plays the skip icon's click before onSkip

    // Listens on the skip icon, and globally for touches (swipes) and keys.
    void start(const std::shared_ptr<engine::Image>& skip);
    // Ends the touch and key handlers and releases every touch focus they took.
    void end();
    bool active() const { return active_; }

private:
    bool onSkipTouch(engine::Event& e);
    bool onTouch(engine::Event& e);
    bool onKey(engine::Event& e);
    void releaseFocus();

    bool active_ = false;
    std::weak_ptr<engine::Image> skip_;
    std::int64_t skipListener_ = 0;
    engine::Subscription touch_, key_;
    std::set<std::int64_t> focused_;
};

// A story screen: its letterbox, cover and ways out, and its steps. The report names the
// step and when each began (on the scene's clock).
class StoryScene : public engine::Scene {
public:
    void report(nlohmann::json& out) const override;

protected:
    // A step begins now.
    void begin(int step);
    // Starts the ways out on the letterbox's skip icon; the icon's click plays on through
    // the scene change that follows.
    void startExits(std::function<void()> onSkip, std::function<void()> onBack);

    Letterbox letterbox_;
    std::shared_ptr<engine::Rect> cover_;
    Exits exits_;
    int step_ = 0;
    std::vector<double> stepTimes_;
    bool leaving_ = false;
};

} // namespace clovo::StoryParts
