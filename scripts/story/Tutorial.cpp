/*
 * Shows the instruction panels one at a time in a thought bubble, either over a running level or
 * as a screen of its own. range() settles which panels can be reached and where to start;
 * Screen::build() then sets up the backdrop, controls, cow, bubble and arrows, and input counts
 * only once the bubble has appeared. Arrow touches, swipes and keys all go through move(), which
 * changes the current panel and lets showPanel() cross-fade to it and update the arrows. Leaving
 * has two stages: close() saves the position and tells the host, and release(), reached through
 * the function that create() returns, takes the screen down.
 */
#include "scripts/story/Tutorial.h"

#include "platform/Events.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/menus/MenuParts.h"
#include "scripts/services/AdNetwork.h"

#include <algorithm>

namespace clovo::Tutorial {

namespace {

// The panels in full numbering; lite shows 1..9 and then 11 as its panel 10.
constexpr std::array<Panel, kFullPanels> kPanels{{
    {"tutorial_launch.gnp", 1},
    {"tutorial_goal.gnp", 2},
    {"tutorial_cowbell.gnp", 3},
    {"tutorial_zoom.gnp", 4},
    {"tutorial_move_camera.gnp", 5},
    {"tutorial_gravity.gnp", 6},
    {"tutorial_regular_planet.gnp", 7},
    {"tutorial_dark_matter.gnp", 8},
    {"tutorial_black_hole.gnp", 9},
    {"tutorial_moon.gnp", 10},
    {"tutorial_rubber_planet.gnp", 11},
    {"tutorial_ring.gnp", 12},
    {"tutorial_gas_planet.gnp", 13},
    {"tutorial_sun.gnp", 14},
    {"tutorial_solar_flare.gnp", 15},
    {"tutorial_white_hole.gnp", 16},
    {"tutorial_asteroid.gnp", 17},
    {"tutorial_wormhole.gnp", 18},
}};
constexpr int kLiteLastFull = 11; // the full panel lite shows as its panel 10

// Weak, so that remembering the newest screen doesn't keep it alive.
std::weak_ptr<Screen> g_latest;

// The screen's sounds join what the host has loaded (nothing the host uses is dropped).
void loadSounds() {
    Sound::Needs needs;
    for (Sfx s : Sound::loaded()) needs[s] = true;
    for (Sfx s : {Sfx::button, Sfx::fart_1, Sfx::fart_2, Sfx::fart_3}) needs[s] = true;
    Sound::load(needs);
}

// "button", heard across a scene change that may follow.
void click() {
    if (auto played = Sound::play(Sfx::button); played && !played->override) Sound::addWildCard(played->channel);
}

} // namespace

int panelCount(Edition e) { return e == Edition::lite ? kLitePanels : kFullPanels; }

// Numbers outside the edition's range are clamped, so 0 gives the first panel. Panel 10 is the
// moon in the full edition, but in lite it is entry 11, the rubber planet, which brings its own
// text key 11 along.
const Panel& panel(Edition e, int number) {
    const int n = std::clamp(number, 1, panelCount(e));
    if (e == Edition::lite && n == kLitePanels) return kPanels[kLiteLastFull - 1];
    return kPanels[static_cast<std::size_t>(n - 1)];
}

// In lite, 1 to 9 stay as they are and everything from 10 up becomes 10, so both 11 and 18 lead to
// the last lite panel. There is no lower bound here; range() clamps the results it uses.
int editionPanel(Edition e, int fullNumber) {
    if (e == Edition::lite) return std::min(fullNumber, kLitePanels);
    return fullNumber;
}

// In the full edition, first 4 and last 6 give panels 4 to 6, starting at 4. First 4 alone gives 4
// to 18, while first 4 with last 4 or 2 shows panel 4 alone. With neither given, a saved 7 opens 1
// to 18 at 7. In lite, first 12 and last 15 both map to 10 and so become a single panel.
Range range(Edition e, std::optional<int> first, std::optional<int> last, int saved) {
    const int count = panelCount(e);
    Range r;
    // Given panels are in full numbering: lite maps them before the rules apply.
    std::optional<int> f = first ? std::optional<int>(std::clamp(editionPanel(e, *first), 1, count)) : std::nullopt;
    std::optional<int> l = last ? std::optional<int>(editionPanel(e, *last)) : std::nullopt;
    r.first = f.value_or(1);
    // A last panel that is not above the first counts as absent here and the range runs to the
    // end; if both were given, the single-panel rule below narrows it again. A lone last of 1
    // therefore shows the whole range.
    r.last = l && r.first < *l ? *l : count;
    // The given last panel was not clamped above, so a 30 is cut to the edition's count here.
    r.last = std::min(r.last, count);
    r.singlePanel = f && l && *l <= *f;
    if (r.singlePanel) r.last = r.first;
    // The saved position may come from a damaged save or another edition.
    r.start = std::clamp(f ? *f : editionPanel(e, saved), r.first, r.last);
    return r;
}

// The check mark or the back arrow sits on the same small planet; the screen asks for the check
// mark when its caller named a first panel.
engine::GroupPtr makeCloseButton(const engine::GroupPtr& parent, bool check) {
    auto g = std::make_shared<engine::Group>();
    g->name = "tutorialClose";
    if (parent) parent->insert(g);
    auto planet = MenuParts::image(g, "grass_planet_small.gnp", 96, 96);
    struct Flower {
        const char* image;
        double w, x, y, rotation;
    };
    constexpr Flower kFlowers[] = {{"flower_a.gnp", 13, -25, 0, -90},
                                   {"flower_b.gnp", 13, 21, -17, 60},
                                   {"flower_d.gnp", 13, -17, 16, 210},
                                   {"flower_e.gnp", 14, 18, 20, 135}};
    for (const auto& f : kFlowers) {
        auto img = MenuParts::image(g, f.image, f.w, 32, Anchor::BottomCenter);
        img->x = f.x, img->y = f.y, img->rotation = f.rotation;
    }
    auto icon = check ? MenuParts::image(g, "icon_check.gnp", 39, 35) : MenuParts::image(g, "icon_back.gnp", 39, 29);
    icon->name = check ? "tutorialCloseCheck" : "tutorialCloseBack";
    // A planet 96 wide puts the centre 53 from the left and bottom edges, which leaves a margin of
    // 5 around it.
    const double w = planet->width;
    g->x = screenLeft + w / 2 + 5;
    g->y = screenBottom - (w / 2 + 5);
    return g;
}

engine::GroupPtr makeCloseIcon(const engine::GroupPtr& parent) {
    auto g = std::make_shared<engine::Group>();
    g->name = "tutorialCloseIcon";
    if (parent) parent->insert(g);
    auto disc = MenuParts::image(g, "thought_bubble_big.gnp", 51, 51);
    disc->setScale(0.8, 0.8);
    MenuParts::image(g, "icon_cross_small.gnp", 24, 24);
    // The icon is centred on the large bubble's right edge, with the disc's top level with the
    // bubble's top: at 0.8 scale a 51 high disc needs 51 * 0.8 / 2 = 20.4 downwards. It starts
    // transparent, and onBubbleShown() fades it in.
    const auto& large = ThoughtBubbles::mainSize("large");
    g->x = centerX + large.width / 2;
    g->y = centerY - large.height / 2 + disc->height * 0.8 / 2;
    g->alpha = 0;
    return g;
}

// Tests the visible children one by one, so the gaps between them inside the group's bounds don't
// count as the control.
bool isOnControl(const engine::GroupPtr& control, double x, double y) {
    if (!control) return false;
    for (const auto& child : control->children())
        if (child->isVisible && MenuParts::isOn(child, x, y)) return true;
    return false;
}

// Relative to the button's centre, so the cow follows wherever the button is placed. The bubble's
// starting point is derived from the same place.
engine::Point cowPlace(const engine::DisplayObject& closeButton) { return {closeButton.x - 10, closeButton.y - 38}; }

std::shared_ptr<SeatedCow> makeCow(const engine::GroupPtr& parent, const engine::DisplayObject& closeButton,
                                   double tailDrop) {
    const engine::Point cow = cowPlace(closeButton);
    SeatedCow::Options o;
    o.variant = CowVariant::small;
    o.figureParent = parent;
    o.figureX = cow.x, o.figureY = cow.y, o.figureRotation = -20;
    o.tailParent = parent;
    o.tailX = cow.x - 20, o.tailY = cow.y + tailDrop;
    // The child count is taken before the cow goes in, and the tail is given that index so that it
    // ends up beneath the figure.
    o.tailIndex = parent ? parent->numChildren() : SIZE_MAX;
    o.christmas = checkChristmas();
    return SeatedCow::create(o);
}

// ------------------------------------------------------------------ the screen

std::shared_ptr<Screen> Screen::build(const engine::GroupPtr& parent, std::optional<int> first,
                                      std::optional<int> last, bool overlay, std::function<void()> onClose) {
    // The screen must be owned by a shared pointer before buildElements() runs, since that calls
    // shared_from_this(); this is why the work is not done in a constructor. The parent group then
    // keeps the screen alive.
    auto s = std::make_shared<Screen>();
    s->name = "tutorial";
    if (parent) parent->insert(s);
    s->overlay_ = overlay;
    s->onClose_ = std::move(onClose);
    // 1. The settings, the range, the font.
    s->saved_ = DataManager::settings().currentInstructionSlide;
    // Fixed for the life of the screen. The saved position is kept beside it so that close() can
    // tell whether anything has to be written.
    s->range_ = range(flavor, first, last, s->saved_);
    s->current_ = s->range_.start;
    s->font_ = BitMapFonts::loadFont("Vanilla");
    loadSounds();
    s->buildElements(first.has_value());
    g_latest = s;
    return s;
}

// Blinks run on the tween manager itself and not in scope_, so they have to be cancelled
// separately.
Screen::~Screen() {
    for (auto& a : arrows_) stopBlink(a);
}

void Screen::buildElements(bool namedFirst) {
    // Handlers capture the screen weakly: they belong to its own children, and a strong reference
    // would form a cycle that keeps the screen alive for good.
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
    auto self = std::static_pointer_cast<engine::Group>(shared_from_this());

    // 1. Backdrop.
    if (overlay_) {
        auto veil = newRect(self, screenLeft, screenTop, screenWidth, screenHeight);
        veil->setFillColor(0, 0, 0);
        veil->alpha = 0.5;
        // The veil answers touches from the start, but until the bubble is up move() refuses, so
        // an early swipe changes nothing. If the screen is gone, the touch still counts as
        // handled.
        veil->addEventListener("touch", [weak](engine::Event& e) {
            auto s = weak.lock();
            return s ? s->onSwipeTouch(e) : true;
        });
        veil->addEventListener("tap", [](engine::Event&) { return true; }); // never reaches the level
        backdrop_ = veil;
    } else {
        auto bg = BackGroundCreator::create("blue", true);
        insert(bg);
        backdrop_ = bg;
    }
    backdrop_->name = "tutorialBackdrop";

    // 2, 3. The close button and the close icon; they answer once the bubble has appeared.
    closeButton_ = makeCloseButton(self, namedFirst);
    closeIcon_ = makeCloseIcon(self);
    for (const auto& control : {closeButton_, closeIcon_})
        control->addEventListener("touch", [weak](engine::Event& e) {
            auto s = weak.lock();
            return s ? s->onCloseTouch(e) : false;
        });

    // 4, 5. The cow and its tail (the tail beneath it).
    const engine::Point cow = cowPlace(*closeButton_);
    cow_ = makeCow(self, *closeButton_, 7);

    // 6. The bubble.
    bubble_ = ThoughtBubbles::create(self, cow.x + 20, cow.y - 25, centerX, centerY, "large", [weak] {
        // onBubbleShown() uses the panel area and the arrows made further down, so this callback
        // relies on the build being finished when it runs.
        if (auto s = weak.lock()) s->onBubbleShown();
    });
    bubble_->name = "tutorialBubble";

    // 7. The panel area.
    panelArea_ = std::make_shared<engine::Group>();
    // During a change the outgoing and the incoming panel both live in this group, with positions
    // relative to the screen's centre.
    panelArea_->name = "tutorialPanelArea";
    panelArea_->x = centerX, panelArea_->y = centerY;
    insert(panelArea_);

    // 8. The arrows.
    if (!range_.singlePanel) {
        // The distance of each arrow from its edge grows with the room beside a 256 wide middle: a
        // 480 wide screen gives 0.33 * 224, about 74, and a 256 wide one gives 0.
        const double inset = 0.33 * (screenWidth - 256);
        for (int d : {-1, 1}) {
            Arrow& a = arrowFor(d);
            a.image = MenuParts::image(self, d < 0 ? "icon_previous.gnp" : "icon_next.gnp", 37, 64);
            a.image->name = d < 0 ? "tutorialPrevious" : "tutorialNext";
            a.image->x = d < 0 ? screenLeft + inset : screenRight - inset;
            a.image->y = centerY;
            // An arrow is active only while there is a panel on its side: opening at the first
            // panel leaves the previous arrow dimmed and the next one blinking.
            a.active = d < 0 ? current_ > range_.first : current_ < range_.last;
            if (a.active) startBlink(a);
            else a.image->alpha = kInactiveAlpha;
            a.image->addEventListener("touch", [weak, d](engine::Event& e) {
                auto s = weak.lock();
                return s ? s->onArrowTouch(d, e) : false;
            });
        }
    }

    cow_->startSwing();
    if (AdNetwork::isActive()) AdNetwork::showBanner();
}

void Screen::onBubbleShown() {
    // The bubble may finish after the screen was closed or released, and then nothing may start.
    if (closed_ || released_) return;
    interactive_ = true;
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
    // These listeners go through scope_, so that its clear() in close() or release() ends them
    // together with the fades.
    scope_.listen("touch", [weak](engine::Event& e) {
        auto s = weak.lock();
        return s ? s->onSwipeTouch(e) : false;
    });
    scope_.listen("key", [weak](engine::Event& e) {
        auto s = weak.lock();
        return s ? s->onKey(e) : false;
    });
    showPanel();
    scope_.to(closeIcon_, {{engine::Prop::Alpha, 1}}, {.time = kCloseIconMs});
}

// A single panel builds no arrows, so neither direction is active and arrow() has no image to
// return.
bool Screen::arrowActive(int direction) const {
    if (range_.singlePanel) return false;
    return (direction < 0 ? arrows_[0] : arrows_[1]).active;
}

std::shared_ptr<engine::Image> Screen::arrow(int direction) const {
    return direction < 0 ? arrows_[0].image : arrows_[1].image;
}

void Screen::startBlink(Arrow& a) {
    // Any running blink is cancelled first, or two chains would pull the same alpha in different
    // directions.
    stopBlink(a);
    blinkStep(a, kInactiveAlpha);
}

// Half a blink: towards `to`, then back, and so on until the arrow is made inactive.
void Screen::blinkStep(Arrow& a, double to) {
    // This check ends the chain: each half blink comes back through here, so an arrow made
    // inactive or a released screen gets no further tween.
    if (!a.active || !a.image || released_) return;
    Arrow* arrow = &a; // lives as long as the screen
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
    // Being outside scope_, the blink goes on after close() until release() or the destructor
    // cancels it. Each completion picks the opposite end: after 1 it heads for kInactiveAlpha,
    // otherwise for 1.
    a.blink = engine::TweenTimerManager::get().to(a.image, {{engine::Prop::Alpha, to}},
                                                  {.time = kBlinkMs, .onComplete = [weak, arrow, to] {
                                                       if (auto s = weak.lock())
                                                           s->blinkStep(*arrow, to == 1 ? kInactiveAlpha : 1.0);
                                                   }});
}

void Screen::stopBlink(Arrow& a) {
    if (a.blink) a.blink->cancel();
    a.blink.reset();
}

// An arrow that stays active keeps blinking and only stops answering; one that turns inactive
// fades to its dim level; one that turns active fades up and then blinks. An arrow that stays
// inactive is left alone.
void Screen::updateArrow(Arrow& a, bool shouldBeActive) {
    if (a.active) {
        a.answering = false; // for the time of the change
        if (!shouldBeActive) {
            // Cleared before the blink is stopped, so that no half blink can start again over the
            // fade.
            a.active = false;
            stopBlink(a);
            scope_.to(a.image, {{engine::Prop::Alpha, kInactiveAlpha}}, {.time = kArrowFadeMs});
        }
    } else if (shouldBeActive) {
        a.active = true;
        Arrow* arrow = &a;
        std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
        // Another move may have made the arrow inactive during this fade, hence the second look at
        // active before blinking begins.
        scope_.to(a.image, {{engine::Prop::Alpha, 1}}, {.time = kArrowFadeMs, .onComplete = [weak, arrow] {
                                                            auto s = weak.lock();
                                                            if (s && arrow->active) s->startBlink(*arrow);
                                                        }});
    }
}

// Serves both the first panel, where there is nothing to fade out, and each later change. The
// arrows are updated at once, before any fade, so the next move() already sees the right limits.
void Screen::showPanel() {
    if (!range_.singlePanel) {
        updateArrow(arrows_[0], current_ > range_.first);
        updateArrow(arrows_[1], current_ < range_.last);
    }
    if (panel_) {
        // The old group is captured by itself because panel_ points to the new one long before the
        // fade-out completes.
        std::weak_ptr<engine::Group> old = panel_;
        scope_.to(panel_, {{engine::Prop::Alpha, 0}}, {.time = kPanelOutMs, .onComplete = [old] {
                                                            if (auto o = old.lock()) o->removeSelf();
                                                        }});
    }
    const Panel& p = panel(flavor, current_);
    panel_ = std::make_shared<engine::Group>();
    panel_->name = "tutorialPanel";
    panel_->alpha = 0;
    panelArea_->insert(panel_);
    auto picture = MenuParts::image(panel_, p.image, kPanelWidth, kPanelHeight);
    picture->y = -kPanelHeight / 4;
    picture->name = "tutorialPicture";
    // The key comes from the panel's entry and not from current_, so lite's panel 10 reads
    // "Instruction_11".
    auto text = BitMapFonts::newString(panel_, "Instruction_" + std::to_string(p.textKey), 0.0, 72.0, std::nullopt,
                                       TextLayout::centered(), font_, std::nullopt, true, Anchor::Center);
    text->name = "tutorialText";
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
    // Once the new panel is fully visible, the arrows that are active answer touches again; until
    // then a press on them is refused.
    scope_.to(panel_, {{engine::Prop::Alpha, 1}}, {.time = kPanelInMs, .onComplete = [weak] {
                                                       auto s = weak.lock();
                                                       if (!s || s->range_.singlePanel) return;
                                                       for (auto& a : s->arrows_)
                                                           if (a.active) a.answering = true;
                                                   }});
}

// current_ stays inside the range because the arrow on a side is inactive at that end: with panels
// 4 to 6, a step forward from 6 returns false. Only active is checked, not answering, so a swipe
// or key can move on during a fade while arrow touches wait. No sound is played here; the callers
// do that.
bool Screen::move(int direction) {
    if (!interactive_ || closed_ || range_.singlePanel) return false;
    if (!arrowFor(direction).active) return false;
    current_ += direction < 0 ? -1 : 1;
    showPanel();
    return true;
}

bool Screen::onArrowTouch(int direction, engine::Event& e) {
    Arrow& a = arrowFor(direction);
    auto& stage = engine::Stage::get();
    // Holding the focus marks a touch that began on this arrow; later phases of other touches are
    // passed on with false.
    const bool held = stage.focus(e.id) == a.image;
    switch (e.phase) {
    case engine::TouchPhase::Began:
        if (!a.active || !a.answering || closed_) return false; // an inactive arrow takes no touches
        stage.setFocus(a.image, e.id);
        return true;
    case engine::TouchPhase::Moved: return held;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
        if (!held) return false;
        stage.clearFocus(e.id);
        // The finger must lift on the arrow. Its state is checked again, since a key may have
        // changed the panel or closed the screen while the touch was held.
        if (e.phase == engine::TouchPhase::Ended && a.active && a.answering && MenuParts::isOn(a.image, e.x, e.y)) {
            Sound::play(Sfx::button);
            move(direction);
        }
        return true;
    }
    return true;
}

// Shared by the button and the icon. Began gives the touch to whichever was hit, and the later
// phases go by who holds the focus.
bool Screen::onCloseTouch(engine::Event& e) {
    auto& stage = engine::Stage::get();
    switch (e.phase) {
    case engine::TouchPhase::Began:
        if (!interactive_ || closed_) return false; // no handler until the bubble has appeared
        stage.setFocus(e.target.lock(), e.id);
        return true;
    case engine::TouchPhase::Moved: return stage.focus(e.id) != nullptr;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
        // Only a touch that began on a control; it ends wherever the finger is, as the
        // control holds the touch. A cancelled one only lets go.
        auto held = stage.focus(e.id);
        if (held != closeButton_ && held != closeIcon_) return false;
        // Let go before close(), whose host callback may take the whole screen down.
        stage.clearFocus(e.id);
        if (e.phase == engine::TouchPhase::Ended && interactive_ && !closed_) close();
        return true;
    }
    }
    return true;
}

// A left swipe goes on to the next panel and a right swipe goes back, the same directions as the
// arrows.
bool Screen::onSwipeTouch(engine::Event& e) {
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
    return onSwipe(
        e,
        [weak] {
            if (auto s = weak.lock()) s->move(1);
        },
        [weak] {
            if (auto s = weak.lock()) s->move(-1);
        });
}

bool Screen::onKey(engine::Event& e) {
    if (e.keyPhase != engine::KeyPhase::Up || closed_) return true;
    if (e.keyName == "back") {
        close();
    } else if (e.keyName == "left" || e.keyName == "right") {
        const int d = e.keyName == "left" ? -1 : 1;
        // Checked before the click, so that a key pressed at either end of the range stays silent
        // instead of clicking without a move.
        if (!range_.singlePanel && arrowFor(d).active) {
            Sound::play(Sfx::button);
            move(d);
        }
    }
    return true; // every key is handled while the tutorial shows
}

// Runs once: closed_ is set before anything else, so a second call, even from the host's callback,
// returns at once. The local strong reference keeps the screen alive if that callback releases it.
// The elements stay on show until release().
void Screen::close() {
    if (closed_ || released_) return;
    closed_ = true;
    interactive_ = false;
    auto keep = std::static_pointer_cast<Screen>(shared_from_this());
    // 1. The click.
    click();
    // 2. The panel on show, when it differs from the saved one.
    if (current_ != saved_) {
        // The settings are copied whole and one field is changed, so the others are written back
        // as they were. The number stored is the edition's own, which range() maps to itself when
        // it reads it again.
        Settings s = DataManager::settings();
        s.currentInstructionSlide = current_;
        DataManager::setData(s);
        saved_ = current_;
    }
    // 3. The cow, the recorded fades, the screen-wide handlers; the arrows stop answering.
    cow_->stop();
    // This also drops a panel fade still running, whose completion would otherwise let the arrows
    // answer again after the next line.
    scope_.clear();
    for (auto& a : arrows_) a.answering = false;
    // 4. The host.
    if (onClose_) onClose_();
}

// Works after close() or without it; on its own it neither saves the position nor calls the host.
// A second call does nothing.
void Screen::release() {
    if (released_) return;
    // Set before the tear-down, so that a late bubble callback or half blink finds the screen
    // released and stops.
    released_ = true;
    interactive_ = false;
    auto keep = std::static_pointer_cast<Screen>(shared_from_this());
    if (cow_) cow_->stop();
    scope_.clear();
    for (auto& a : arrows_) stopBlink(a), a.active = a.answering = false;
    if (bubble_) bubble_->clean();
    // Leaving the parent may drop the last outside reference, and the local one keeps the members
    // valid to the end. The font goes last, after the text that uses it has left the stage.
    removeSelf();
    if (font_) font_->dispose();
}

// ------------------------------------------------------------------ the module

std::function<void()> create(const engine::GroupPtr& parent, std::optional<int> first, std::optional<int> last,
                             bool overlay, std::function<void()> onClose) {
    // Only a weak reference is kept, so the parent has to hold the screen; the returned function
    // does nothing once the screen is gone.
    std::weak_ptr<Screen> screen = Screen::build(parent, first, last, overlay, std::move(onClose));
    return [screen] {
        if (auto s = screen.lock()) s->release();
    };
}

// A screen that still exists but has left the stage, as after release(), counts as none.
std::shared_ptr<Screen> latest() {
    auto s = g_latest.lock();
    return s && s->isOnStage() ? s : nullptr;
}

} // namespace clovo::Tutorial
