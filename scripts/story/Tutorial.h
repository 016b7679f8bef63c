#pragma once
// The tutorial: illustrated instruction panels, one at a time, in the large thought bubble
// of the small seated cow in the lower left corner. A level shows it over play for the
// level's panels (overlay) and the pause menu for all panels; the Instructions scene shows
// it on its own blue screen.
//
// Panels. The full and free editions have 18 panels, lite has 10 (lite panel 10 is the
// rubber planet, text "Instruction_11"). Panel numbers given to the tutorial are always
// in the full numbering; lite maps 1..9 to themselves and 10..18 to 10.
//
// Range of a call: first F (given, else 1), last L (given and after F, else the panel
// count; never beyond it), single-panel mode when a first panel is given and the last is
// not after it (no arrows, no navigation). The starting panel is the given first panel,
// else the saved position `currentInstructionSlide`. In lite the given first and last
// panels are mapped before anything else, and the starting panel always ends up inside
// F..L: a damaged save, or one written by another edition, may hold any number.
//
// The screen, in drawing order: backdrop (a dark veil over a level that swallows taps,
// or the blue background), the close button (a grass planet with flowers and the check
// or back icon), the close icon on the bubble's corner, the cow's tail, the cow, the
// bubble, the panel, the two arrows. It answers once the bubble has appeared: arrows,
// swipes (left goes forward), the back key, and on the desktop Left and Right (while that
// arrow is active). A touch that begins on the close button or the close icon closes the
// tutorial when it ends, wherever it ends; a cancelled touch does nothing.
//
// Closing plays "button", saves the panel on show when it differs from the saved one,
// stops the cow and everything the tutorial recorded (panel and arrow fades, the
// screen-wide handlers), and calls the host's callback. Blinking lasts until the host
// removes the screen. The release operation cancels the bubble's tweens, takes the screen
// out of its parent and releases the font.

#include "platform/Display.h"
#include "platform/Scope.h"
#include "platform/Tween.h"
#include "scripts/foundation/Edition.h"
#include "scripts/kit/BitMapFonts.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace clovo {

class SeatedCow;
struct ThoughtBubble;

namespace Tutorial {

constexpr int kFullPanels = 18;
constexpr int kLitePanels = 10;
constexpr double kPanelWidth = 192, kPanelHeight = 128;
constexpr double kPanelOutMs = 100, kPanelInMs = 200, kArrowFadeMs = 200, kCloseIconMs = 200;
constexpr double kBlinkMs = 500;
constexpr double kInactiveAlpha = 0.5;

struct Panel {
    const char* image; // "tutorial_launch.gnp"
    int textKey;       // the number after "Instruction_"
};

// Panels in the edition's own numbering (1-based); out-of-range numbers are clamped.
int panelCount(Edition e);
const Panel& panel(Edition e, int number);
// A full-edition panel number as the edition numbers it (lite: 10..18 -> 10).
int editionPanel(Edition e, int fullNumber);

struct Range {
    int first = 1, last = 1; // F and L, in the edition's numbering
    bool singlePanel = false;
    int start = 1;           // the starting panel, inside F..L
};
Range range(Edition e, std::optional<int> first, std::optional<int> last, int saved);

// The close button and the close icon, shared with the info screen.
// The button: "grass_planet_small.gnp" with four flowers and the icon on top, centred
// 5 in from the left and bottom edges plus half its width.
engine::GroupPtr makeCloseButton(const engine::GroupPtr& parent, bool check);
// The icon: "thought_bubble_big.gnp" at 0.8 with the small cross, at alpha 0, on the
// upper right corner of a large bubble at the screen centre.
engine::GroupPtr makeCloseIcon(const engine::GroupPtr& parent);
// Whether a content point lies on one of a control's pictures.
bool isOnControl(const engine::GroupPtr& control, double x, double y);
// The seated cow's place for a close button: (button x - 10, button y - 38).
engine::Point cowPlace(const engine::DisplayObject& closeButton);
// The small seated cow at that place, turned -20, with its tail beneath it at (cow x - 20,
// cow y + tailDrop), turned 180; a Christmas hat in December.
std::shared_ptr<SeatedCow> makeCow(const engine::GroupPtr& parent, const engine::DisplayObject& closeButton,
                                   double tailDrop);

// The built screen: a group in the host's parent group that holds every element.
class Screen : public engine::Group {
  public:
    // ---- reading (tests, the host)
    const Range& panels() const { return range_; }
    bool overlay() const { return overlay_; }
    int current() const { return current_; }
    bool interactive() const { return interactive_; }
    bool closed() const { return closed_; }
    bool released() const { return released_; }
    bool arrowActive(int direction) const; // -1 previous, +1 next
    engine::GroupPtr panelGroup() const { return panel_; }
    engine::GroupPtr closeButton() const { return closeButton_; }
    engine::GroupPtr closeIcon() const { return closeIcon_; }
    engine::DisplayPtr backdrop() const { return backdrop_; }
    std::shared_ptr<engine::Image> arrow(int direction) const;
    std::shared_ptr<SeatedCow> cow() const { return cow_; }
    std::shared_ptr<ThoughtBubble> bubble() const { return bubble_; }

    // ---- what the player does (also the tests' way in)
    bool move(int direction); // one panel back (-1) or on (+1) while that arrow is active
    void close();
    void release();

    ~Screen() override;

    // Builds the screen into `parent` (what create does).
    static std::shared_ptr<Screen> build(const engine::GroupPtr& parent, std::optional<int> first,
                                         std::optional<int> last, bool overlay, std::function<void()> onClose);

  private:
    struct Arrow {
        std::shared_ptr<engine::Image> image;
        bool active = false;
        bool answering = false;
        engine::TweenHandle blink;
    };
    void buildElements(bool namedFirst);
    void onBubbleShown();
    void showPanel();
    void updateArrow(Arrow& a, bool shouldBeActive);
    void startBlink(Arrow& a);
    void blinkStep(Arrow& a, double to);
    void stopBlink(Arrow& a);
    bool onArrowTouch(int direction, engine::Event& e);
    bool onCloseTouch(engine::Event& e);
    bool onSwipeTouch(engine::Event& e);
    bool onKey(engine::Event& e);
    Arrow& arrowFor(int direction) { return direction < 0 ? arrows_[0] : arrows_[1]; }

    bool overlay_ = false;
    Range range_;
    int saved_ = 1;
    int current_ = 1;
    bool interactive_ = false, closed_ = false, released_ = false;
    std::function<void()> onClose_;
    FontPtr font_;
    engine::Scope scope_; // panel and arrow fades, the close icon's fade, the screen-wide handlers
    engine::DisplayPtr backdrop_;
    engine::GroupPtr closeButton_, closeIcon_, tailLayer_, cowLayer_, panelArea_, panel_;
    std::shared_ptr<SeatedCow> cow_;
    std::shared_ptr<ThoughtBubble> bubble_;
    std::array<Arrow, 2> arrows_;
};

// Builds the tutorial into `parent` and answers the release operation. first/last: the
// level's panels (full numbering), or nothing to browse all panels from the saved one.
// overlay: shown over a level. onClose: called once, when the player closes it; the host
// then removes or fades out what the tutorial built and calls the release operation.
std::function<void()> create(const engine::GroupPtr& parent, std::optional<int> first, std::optional<int> last,
                             bool overlay, std::function<void()> onClose);

// The screen the latest create built while it is on screen (tests).
std::shared_ptr<Screen> latest();

} // namespace Tutorial
} // namespace clovo
