#pragma once
// Thought bubbles: a big cloud with a trail of ever smaller round bubbles leading from a
// thinker to it. A bubble fades in bubble by bubble (smallest first, the cloud last),
// can show one of the cow's thoughts in the cloud, and fades out in the reverse order.
//
// The main menu's cow thinks in them; the level end, the intro, the tutorial and the
// info screen put their own content into the cloud (`mainBubble`).
//
// Every tween a bubble starts goes through the tween-and-timer manager and is also
// listed in the bubble, so that its owner can `clean` it when its scene ends before the
// bubble is done. The fade steps chain through the tweens' completion; callbacks hold
// the bubble weakly, so a bubble whose owner let go simply stops.

#include "platform/Display.h"
#include "platform/Tween.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clovo {

struct BitMapFont;
struct BitMapText;

// The cloud: a group at the target point holding the main image as `background`.
// Callers add their own content to it.
struct MainBubble : engine::Group {
    std::shared_ptr<engine::Image> background;
};

struct ThoughtBubble : engine::Group {
    enum class Phase { FadingIn, Shown, FadingOut, Removed };

    std::vector<std::shared_ptr<engine::Image>> smallBubbles; // the trail, from the thinker outward
    std::shared_ptr<MainBubble> mainBubble;

    // Puts a thought into the cloud: the edition thought when `editionThought` is set,
    // otherwise the next thought of the run (Christmas thoughts in December). A thought
    // shown earlier by this bubble is replaced.
    void showQuote(bool editionThought = false);
    // Puts the thought of a given localisation key into the cloud (what showQuote does
    // once it has chosen the key), fading it in; answers the text object.
    std::shared_ptr<BitMapText> showThought(const std::string& key);
    // Fades the cloud out, then the trail from the biggest to the smallest; then calls
    // `done` and removes the bubble from its parent. A bubble still fading in stops
    // fading in first (its shown callback never comes). A second call is ignored.
    void destroy(std::function<void()> done = {});
    // Cancels every tween the bubble started, newest first, and disposes of its font if
    // it loaded one. The bubble stays where it is; no callback of it comes any more.
    void clean();

    Phase phase() const { return phase_; }
    const std::string& size() const { return size_; }
    const std::string& quoteKey() const { return quoteKey_; } // the last thought shown
    std::shared_ptr<BitMapText> quote() const { return quote_; }
    const std::vector<engine::TweenHandle>& tweens() const { return tweens_; }
    const std::shared_ptr<BitMapFont>& font() const { return font_; }

  private:
    friend struct ThoughtBubbleBuilder;
    engine::TweenHandle fade(const engine::DisplayPtr& target, double to, std::function<void()> then);
    void fadeInFrom(std::size_t index);
    void fadeOutTrail(std::size_t remaining);
    void finishDestroy();

    Phase phase_ = Phase::FadingIn;
    bool cleaned_ = false;
    std::string size_;
    std::string quoteKey_;
    std::shared_ptr<BitMapFont> font_;
    std::shared_ptr<BitMapText> quote_;
    std::vector<engine::TweenHandle> tweens_;
    std::function<void()> onShown_;
    std::function<void()> onDestroyed_;
};

namespace ThoughtBubbles {

constexpr double kFadeTime = 200; // ms, every step of fading in and out
constexpr double kTrailGap = 2;   // between trail bubbles (and the ends of the room)
constexpr int kThoughtCount = 13; // "Thought_1" .. "Thought_13"

struct TrailBubble {
    const char* image;
    double width; // the bubbles are round: width = height
};
// Trail bubbles 1 to 5, from the thinker outward.
const std::array<TrailBubble, 5>& trailBubbles();

struct MainSize {
    std::string name;
    std::string image;
    double width, height;
    double reach; // the part of the line the cloud takes, measured from its centre
};
// "tiny", "small", "big", "large"; any other name (or none) is "tiny".
const MainSize& mainSize(const std::string& name);

// The number of trail bubbles that fit into a room of length `room`: the largest n of
// 5 .. 1 with room >= 2 (n + 1) + the widths of bubbles 1 .. n, or 0.
int trailCount(double room);

// Where the trail goes between the thinker and the target for a cloud of a size.
struct TrailLayout {
    double angle = 0;    // degrees from the thinker to the target
    double distance = 0; // between the two points
    double room = 0;     // distance minus the cloud's reach
    double spacing = 0;  // before, between and after the trail bubbles
    int count = 0;
    std::vector<engine::Point> centres; // trail bubble centres, from the thinker outward
};
TrailLayout layoutTrail(double fromX, double fromY, double toX, double toY, const std::string& size);

// Builds a bubble from the thinker's point to the target point, starts its fade-in and
// returns it; with a parent it is inserted into it. `onShown` comes when the cloud has
// faded in.
std::shared_ptr<ThoughtBubble> create(const engine::GroupPtr& parent, double fromX, double fromY, double toX,
                                      double toY, const std::string& size = "tiny",
                                      std::function<void()> onShown = {});
std::shared_ptr<ThoughtBubble> create(double fromX, double fromY, double toX, double toY,
                                      const std::string& size = "tiny", std::function<void()> onShown = {});

// The key of the next thought, advancing the run's thought state: with `editionThought`
// "Free_Version_Thought" in the lite edition and "Full_Version_Thought" in the others
// (the state stays as it is); otherwise in December every third thought, starting with
// the first, is "Christmas_Thought"; the rest are "Thought_<n>", n from 1 to 13 at
// random, never the same twice in a row.
std::string nextThoughtKey(bool editionThought);

// The run's thought state: the last random thought (0 at start), the December flag
// (taken from the device's date at first use) and the December counter (1 at start).
struct ThoughtState {
    int lastThought = 0;
    bool december = false;
    int decemberCounter = 1;
};
ThoughtState thoughtState();
// Back to the start of a run; the December flag is taken again at the next use.
void resetThoughtState();

} // namespace ThoughtBubbles
} // namespace clovo
