/*
 * Shows the outcome of a won level and turns one choice of the player into a change of scene.
 * build() puts the picture together in a fixed order, because later parts hang on groups made
 * earlier, and then schedules the count-up. That is a chain of callbacks: startPhase fades a row
 * in, runCounter moves points into runningTotal_, endPhase fades the row out and starts the next
 * phase, and showFinal closes the chain. Buttons, swipes and the back key all meet in act(), where
 * left_ lets a single action through. Timers and tweens live in scope_ and capture a raw this, so
 * scope_ has to be cleared before the object goes.
 */
#include "scripts/level/ResultsScreen.h"

#include "platform/Random.h"
#include "platform/Tween.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/world/Decorations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo {

namespace countup {

// A quantity of 20 ticks every 50 ms. From 31 upwards 1000 / q would fall below 33 ms, so the
// interval stays at 33 and step() takes over the scaling.
double interval(int q) {
    const double ms = q <= 0 ? 1000.0 : 1000.0 / q;
    return ms < kShortestTickMs ? kShortestTickMs : ms;
}

// At the shortest interval about 30.3 ticks fit in a second, so q is divided by that and rounded:
// 100 gives 3.3 and so 3, while 45 gives 1.49 and stays at 1. The max keeps the step from ever
// reaching 0, which would make the loop in ticks() endless.
int step(int q) {
    if (q <= 0 || 1000.0 / q >= kShortestTickMs) return 1;
    return std::max(1, static_cast<int>(std::lround(q / (1000.0 / kShortestTickMs))));
}

// Full steps are taken while more than one step is left, and the rest goes into the last tick: 100
// gives 33 ticks of 3 and one of 1. The result is never empty, and runCounter relies on that,
// since it reports its end from the last tick.
std::vector<int> ticks(int q) {
    std::vector<int> out;
    const int s = step(q);
    while (q > 0 && q > s) {
        out.push_back(s);
        q -= s;
    }
    out.push_back(std::max(0, q)); // the last tick takes what is left (nothing for 0)
    return out;
}

} // namespace countup

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Planet coordinates of the score panel's rows.
// The total stays clear of the bottom banner when the layer makes room for it.
constexpr double kPraiseY = -50;
// The rows are children of planet_, whose origin is the middle of the planet, and y grows
// downwards: -16 lies above the middle and 14 below it.
constexpr double kBellsY = -16;
constexpr double kLabelY = 14;
constexpr double kTotalGap = 27;

// How one planet button looks and what it does. The body pictures are found by the planet letter,
// and mirrored flips only the body, so two buttons can share a letter without looking the same.
struct ButtonLook {
    ResultsScreen::Action action;
    const char* planet;
    bool mirrored;
    const char* icon;
    double iconW, iconH;
};
// buildButtons reads this table, its list of angles and its list of names with the same index, so
// a change of order here has to be made in all three.
constexpr ButtonLook kButtons[] = {
    {ResultsScreen::Action::next, "a", false, "icon_next_level.gnp", 39, 30},
    {ResultsScreen::Action::restart, "b", true, "icon_restart_big.gnp", 39, 39},
    {ResultsScreen::Action::levelSelection, "c", false, "icon_level_selection.gnp", 39, 39},
    {ResultsScreen::Action::home, "a", true, "icon_home.gnp", 39, 39},
};

const std::vector<Sfx> kScreenSounds{Sfx::button, Sfx::clovo, Sfx::fart_1, Sfx::fart_2, Sfx::fart_3};

// The screen's sounds join what the scene has loaded (nothing the scene uses is dropped).
void loadScreenSounds() {
    Sound::Needs needs;
    for (Sfx s : Sound::loaded()) needs[s] = true;
    for (Sfx s : kScreenSounds) needs[s] = true;
    Sound::load(needs);
}

// "button", with its channel kept playing through the scene change that follows.
void clickAcrossChange() {
    if (auto played = Sound::play(Sfx::button); played && !played->override) Sound::addWildCard(played->channel);
}

} // namespace

// setup.scene must not be null, as it is dereferenced here. The screen then works on its own copy
// of the scene's facts and hooks, so later changes to the caller's LevelEndScene do not reach it.
ResultsScreen::ResultsScreen(const Setup& setup) : setup_(setup), scene_(*setup.scene) { build(); }

// stop() comes first so that no timer or tween calls back into parts that are being taken down.
// The null checks matter because build() may leave a part unset and onHead() empties bubble_.
ResultsScreen::~ResultsScreen() {
    stop();
    if (bubble_) bubble_->clean();
    if (group_) group_->removeSelf();
}

void ResultsScreen::stop() {
    if (cow_) cow_->stop();
    // Ends everything scheduled through scope_ at once: the fades, the endless turning of the
    // buttons and the count-up, which stays at whatever phase it had reached.
    scope_.clear();
}

void ResultsScreen::build() {
    auto layer = scene_.resultsLayer;
    if (scene_.removeBackKey) scene_.removeBackKey();
    // On a low screen with a banner the whole layer moves down by kBannerShift. Whatever must keep
    // its place on the screen has to allow for that, as the veil does below.
    shifted_ = setup_.bannerRoom && screenHeight <= 340;
    if (shifted_) layer->y += kBannerShift;
    layer->alpha = 0;
    scope_.to(layer, {{engine::Prop::Alpha, 1}}, {.time = kFadeInMs});
    loadScreenSounds();

    font_ = BitMapFonts::loadFont("Vanilla");
    outlineFont_ = BitMapFonts::loadFont("Vanilla_Outline");

    group_ = std::make_shared<engine::Group>();
    group_->name = "resultsScreen";
    layer->insert(group_);

    const double shift = shifted_ ? kBannerShift : 0;
    // The veil starts higher and is taller by the shift. With a shift of 20 its top is at
    // screenTop - 20 inside the layer, which the moved layer brings back to screenTop, so no
    // bright strip is left above it.
    auto veil = newRect(group_, screenLeft, screenTop - shift, screenWidth, screenHeight + shift);
    veil->name = "resultsVeil";
    veil->setFillColor(0, 0, 0);
    veil->alpha = 0.5;
    veil->addEventListener("touch", [this](engine::Event& e) {
        return onSwipe(e, [this] { act(Action::next); }, [this] { act(Action::levelSelection); });
    });
    // Answering true takes the tap, so it does not go on to the level behind the veil.
    veil->addEventListener("tap", [](engine::Event&) { return true; });

    planet_ = std::make_shared<engine::Group>();
    planet_->name = "resultsPlanet";
    planet_->x = centerX, planet_->y = centerY + 25;
    newImageRect(planet_, "grass_planet_big.gnp", 256, 256);
    const auto& blossoms = Decorations::blossoms();
    for (int i = 0; i < 4 && !blossoms.empty(); ++i) {
        // random(n) answers 1 to n, hence the - 1 for the index. The same blossom may be picked
        // more than once.
        const auto& b = blossoms[engine::looks::random(static_cast<int>(blossoms.size())) - 1];
        if (auto img = newImageRect(planet_, b.src, b.width, b.height)) {
            // Each blossom gets its own quarter of the circle: the angles fall in 20 to 70, 110 to
            // 160, 200 to 250 and 290 to 340 degrees, so two neighbours are at least 40 degrees
            // apart. The radius of 96 to 112 keeps their centres inside the planet's edge at 128.
            const double a = (i * 90 + engine::looks::random(20, 70)) * kDeg;
            const double r = engine::looks::random(96, 112);
            img->x = r * std::cos(a), img->y = r * std::sin(a);
            img->rotation = engine::looks::random(0, 359);
        }
    }

    // The cow on top of the planet, its tail behind the planet.
    SeatedCow::Options cow;
    cow.variant = CowVariant::big;
    cow.figureParent = planet_;
    cow.figureX = -10, cow.figureY = -110;
    cow.tailParent = group_;
    // The tail hangs in group_ and not in the planet, so its position needs the planet's own x and
    // y added, unlike the figure's.
    cow.tailX = planet_->x - 11, cow.tailY = planet_->y - 117;
    cow.christmas = checkChristmas();
    cow_ = SeatedCow::create(cow);
    // The planet enters group_ only now, after the cow has put its tail there. Inserted earlier it
    // would be drawn beneath the tail.
    group_->insert(planet_);
    cow_->onHeadReleased = [this] { onHead(); };

    // One small bell per bell of the run round the neck, fanned from straight down.
    const int bells = setup_.score.cowbells;
    const auto neck = engine::Point{cow_->headGroup()->x + 10, cow_->headGroup()->y + 20};
    for (int i = 0; i < bells; ++i) {
        // Angles are in degrees with 90 pointing straight down. One bell hangs at 90, and three
        // hang at 45, 90 and 135, which the rotation below turns into tilts of -45, 0 and 45.
        const double angle = 90 + 45 * (i - (bells - 1) / 2.0);
        auto bell = newImageRect(nullptr, "cowbell_small.gnp", 14, 16, Anchor::TopCenter);
        if (!bell) continue;
        // The bell goes in at the head's current index, so the head stays in front of it. The
        // index is looked up for every bell because each insertion moves the head one place up.
        cow_->figure()->insert(static_cast<std::size_t>(cow_->figure()->indexOf(cow_->headGroup().get())), bell);
        bell->x = neck.x + 6 * std::cos(angle * kDeg);
        bell->y = neck.y + 6 * std::sin(angle * kDeg);
        bell->rotation = angle - 90;
        bell->name = "neckBell";
        neckBells_.push_back(bell);
    }

    buildPanel();
    buildButtons();
    buildBubble();

    cow_->startChewing();
    cow_->startSwing();
    // Set when all parts exist, in place of the back key removed at the top of build(). It goes
    // through act() like the buttons and so follows the same one-action rule.
    if (scene_.setBackKey) scene_.setBackKey([this] { act(Action::levelSelection); });
    // The delay outlasts the 400 ms fade-in, so the first row starts to appear on a fully visible
    // screen.
    scope_.after(kCountUpDelayMs, [this] { startPhase(1); });
    if (setup_.bannerRoom && setup_.adverts) AdNetwork::showBanner();
}

void ResultsScreen::buildPanel() {
    const int bells = setup_.score.cowbells;
    // The praise texts are numbered from 1, so a run without bells shows Praise_1 and one with
    // three bells Praise_4.
    praise_ = BitMapFonts::newString(planet_, "Praise_" + std::to_string(bells + 1), 0, kPraiseY, std::nullopt,
                                     TextLayout::centered(), outlineFont_, 1, true, Anchor::Center);
    praise_->name = "resultsPraise";

    auto row = std::make_shared<engine::Group>();
    row->name = "resultsBells";
    planet_->insert(row);
    const bool mark = setup_.score.meterFull;
    const int items = 3 + (mark ? 1 : 0);
    const double gap = 34;
    for (int i = 0; i < items; ++i) {
        engine::DisplayPtr item =
            i < 3 ? newImageRect(row, i < bells ? "cowbell_big.gnp" : "cowbell_big_outline.gnp", 28, 32)
                  : newImageRect(row, "icon_no_dark_matter.gnp", 32, 32);
        // Centres the row for either count: three items sit at -34, 0 and 34, four at -51, -17, 17
        // and 51.
        if (item) item->x = (i - (items - 1) / 2.0) * gap, item->y = kBellsY;
    }

    const double h = 0.55 * outlineFont_->getHeight();
    rowY_[0] = kLabelY;
    // The value sits one text height plus 8 below the label. With a font height of 40, h is 22 and
    // the rows lie at 14, 44 and 71. showFinal() uses the first two again to place its text.
    rowY_[1] = kLabelY + h + 8;
    rowY_[2] = rowY_[1] + kTotalGap;
    label_ = BitMapFonts::newString(planet_, "", 0, rowY_[0], std::nullopt, TextLayout::centered(), outlineFont_, 0.55,
                                    false, Anchor::Center);
    value_ = BitMapFonts::newString(planet_, "", 0, rowY_[1], std::nullopt, TextLayout::centered(), outlineFont_, 0.55,
                                    false, Anchor::Center);
    total_ = BitMapFonts::newString(planet_, 0, 0, rowY_[2], std::nullopt, TextLayout::centered(), outlineFont_, 0.75,
                                    false, Anchor::Center);
    label_->name = "resultsLabel", value_->name = "resultsValue", total_->name = "resultsTotal";
    // The texts start invisible: startPhase() fades in the label and the value for each phase, and
    // the total after the first value has appeared.
    label_->alpha = value_->alpha = total_->alpha = 0;
}

void ResultsScreen::buildButtons() {
    // With adverts active every button moves 5 degrees towards the horizontal: next goes from 20
    // to 15 and home from 160 to 165. At a radius of 175 that lifts these lower two from about 60
    // to about 45 below the planet's centre.
    const double a = setup_.adverts ? 5 : 0;
    const double angles[] = {20 - a, 340 + a, 200 - a, 160 + a};

    // Four regular colours, none twice.
    std::vector<const ColorRecord*> colours;
    for (const auto& c : ColorPalette::regularColorsIndexed()) colours.push_back(&c);
    for (int i = 0; i < 4 && !colours.empty(); ++i) {
        const auto& look = kButtons[i];
        const ColorRecord* colour = nullptr;
        if (!colours.empty()) {
            const int pick = engine::looks::random(static_cast<int>(colours.size())) - 1;
            colour = colours[pick];
            // Taking the colour out of the list is what keeps it from being drawn twice. The list
            // holds pointers, so the palette's records themselves are untouched.
            colours.erase(colours.begin() + pick);
        }
        auto button = std::make_shared<engine::Group>();
        button->name = std::string("resultsButton_") +
                       (i == 0 ? "next" : i == 1 ? "restart" : i == 2 ? "levelSelection" : "home");
        button->x = planet_->x + kButtonRadius * std::cos(angles[i] * kDeg);
        button->y = planet_->y + kButtonRadius * std::sin(angles[i] * kDeg);
        group_->insert(button);

        // Turning and mirroring apply to this inner group alone. The icon is put into the outer
        // one, so it stays upright and readable.
        auto body = std::make_shared<engine::Group>();
        button->insert(body);
        const std::string base = std::string("regular_planet_small_") + look.planet;
        if (auto fill = newImageRect(body, base + "_filling.gnp", 64, 64); fill && colour)
            fill->setFillColor(static_cast<float>(colour->r), static_cast<float>(colour->g), static_cast<float>(colour->b));
        newImageRect(body, base + "_outline.gnp", 64, 64);
        if (look.mirrored) body->xScale = -1;
        turnForever(body);
        newImageRect(button, look.icon, look.iconW, look.iconH);

        const Action action = look.action;
        // The button owns the listener, so a strong pointer captured in it would make the button
        // keep itself alive.
        std::weak_ptr<engine::Group> weak = button;
        button->addEventListener("touch", [this, weak, action](engine::Event& e) {
            auto self = weak.lock();
            if (!self) return true;
            if (AdNetwork::isFullscreenShowing()) return true; // nothing under an advert
            // The focus ties this touch to the button, and the release below counts only if the
            // button still holds it.
            if (e.phase == engine::TouchPhase::Began) engine::Stage::get().setFocus(self, e.id);
            if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
                // Has to be read before clearFocus, which would make the answer false every time.
                // A cancelled touch gives the focus back too, but runs no action.
                const bool held = engine::Stage::get().focus(e.id) == self;
                engine::Stage::get().clearFocus(e.id);
                if (held && e.phase == engine::TouchPhase::Ended) act(action);
            }
            return true;
        });
        buttons_[static_cast<int>(action)] = button;
    }
}

// Once a minute, for ever.
void ResultsScreen::turnForever(const engine::GroupPtr& body) {
    // 360 and 0 degrees look the same, so starting again from 0 shows no jump. Each turn starts
    // the next from its onComplete, until scope_ is cleared or the body is gone.
    body->rotation = 0;
    scope_.to(body, {{engine::Prop::Rotation, 360}},
              {.time = kButtonTurnMs, .onComplete = [this, w = std::weak_ptr<engine::Group>(body)] {
                   if (auto b = w.lock()) turnForever(b);
               }});
}

// Lets the thought bubble grow from the cow's head towards the top left corner and writes the
// record into it once it has arrived. bubbleBusy_ is set for that time, so onHead() cannot start a
// second bubble or remove a half-grown one.
void ResultsScreen::buildBubble() {
    const auto head = cow_->headGroup()->localToContent(0, 0);
    // The head sits inside the planet and the bubble in group_, so the point goes through content
    // coordinates to get from one system to the other.
    const auto from = group_->contentToLocal(head.x, head.y);
    const double toX = screenLeft + 69;
    const double toY = screenTop + (shifted_ ? 47 : 37);
    bubbleBusy_ = true;
    cow_->headAnswers = false;
    bubble_ = ThoughtBubbles::create(group_, from.x - 20, from.y - 12, toX, toY, "tiny", [this] {
        bubbleBusy_ = false;
        cow_->headAnswers = true;
        // The text needs a finished bubble to hang in. The busy flags are released before this
        // check, so the head answers again even when there is nothing to write on.
        if (!bubble_ || !bubble_->mainBubble) return;
        std::string text;
        if (setup_.records.newRecord)
            text = Localizer::textFor("New") + "\n" + Localizer::textFor("Record") + "!";
        else
            text = Localizer::textFor("Record") + ":\n" +
                   std::to_string(static_cast<long long>(std::llround(setup_.records.previousHighscore)));
        auto t = BitMapFonts::newString(bubble_->mainBubble, text, 0, 0, 1.5, TextLayout::centered(), font_, 1, false, Anchor::Center);
        t->name = "resultsRecord";
        // The lines at their size are wider than the tiny cloud: shrink them to fit inside.
        const auto& cloud = ThoughtBubbles::mainSize("tiny");
        const auto b = t->contentBounds();
        const auto o = bubble_->mainBubble->localToContent(0, 0), u = bubble_->mainBubble->localToContent(1, 0);
        // The length of one bubble unit in content coordinates. Dividing the measured bounds by it
        // gives the text's size in the bubble's own units, whatever scale the bubble has at that
        // moment.
        const double unit = std::hypot(u.x - o.x, u.y - o.y);
        const double w = (b.xMax - b.xMin) / unit, h = (b.yMax - b.yMin) / unit;
        // The 1.0 in the list means the text is only ever shrunk. In a cloud of 100 by 60, a text
        // of 120 by 50 gets min(1, 78 / 120, 42 / 50), which is 0.65. An empty size skips the
        // division.
        if (w > 0 && h > 0) t->xScale = t->yScale = std::min({1.0, 0.78 * cloud.width / w, 0.7 * cloud.height / h});
        t->alpha = 0;
        scope_.to(t, {{engine::Prop::Alpha, 1}}, {.time = 200});
    });
}

// Works as a switch: the head removes the bubble if there is one and otherwise builds a new one.
// While either animation runs, further calls are ignored.
void ResultsScreen::onHead() {
    if (bubbleBusy_) return;
    if (!Sound::isPlaying(Sfx::clovo)) Sound::play(Sfx::clovo);
    if (bubble_) {
        bubbleBusy_ = true;
        cow_->headAnswers = false;
        auto gone = bubble_;
        gone->destroy([this] {
            bubbleBusy_ = false;
            cow_->headAnswers = true;
        });
        // bubble_ is emptied at once, not when the bubble has vanished, so the next call takes the
        // branch that builds. The local copy keeps the bubble alive during the call to destroy.
        bubble_.reset();
    } else {
        buildBubble();
    }
}

bool ResultsScreen::act(Action a) {
    // An advert in front refuses the action without marking the screen left, so the player can
    // still choose afterwards.
    if (left_ || AdNetwork::isFullscreenShowing()) return false;
    // Set before anything else happens, so a second release, a swipe or the back key during the
    // change of scene finds the screen already left.
    left_ = true;
    clickAcrossChange();
    const auto& nav = scene_.nav;
    switch (a) {
    case Action::next: levelend::goNext(nav); break;
    // Restart goes through the scene's own hook and not through levelend, so the back key and the
    // banner are dealt with here first.
    case Action::restart:
        if (scene_.removeBackKey) scene_.removeBackKey();
        if (setup_.adverts) AdNetwork::hideBanner();
        if (scene_.restartLevel) scene_.restartLevel();
        break;
    case Action::levelSelection: levelend::goLevelSelection(nav); break;
    case Action::home: levelend::goHome(nav); break;
    }
    return true;
}

// ---------------------------------------------------------------------------- count-up

void ResultsScreen::runCounter(int q, std::function<void(int, int)> onTick, std::function<void()> done) {
    // The state is shared through pointers because the callback runs many times and may be copied,
    // and each run has to see the progress of the one before.
    auto amounts = std::make_shared<std::vector<int>>(countup::ticks(q));
    auto left = std::make_shared<int>(q);
    auto next = std::make_shared<std::size_t>(0);
    ++countersRunning_;
    // The repeat count equals the number of amounts, which is what keeps the index inside the
    // vector.
    scope_.every(
        countup::interval(q),
        [amounts, left, next, onTick, done] {
            const int amount = (*amounts)[(*next)++];
            *left -= amount;
            onTick(amount, *left);
            if (*next == amounts->size()) done();
        },
        static_cast<int>(amounts->size()));
}

// Shows one row of the count-up: label and value fade in for 500 ms, the total follows, and the
// counters start 250 ms later. Phase 2 turns into 3 when the level has no dark matter, and
// anything beyond 3 leads to the final score.
void ResultsScreen::startPhase(int p) {
    const auto& s = setup_.score;
    if (p == 2 && scene_.darkMatterDisabled) p = 3;
    if (p > 3) {
        showFinal();
        return;
    }
    phase_ = p;
    static const char* keys[] = {"", "Cowbell_Bonus", "Dark_Matter", "Time"};
    label_->setText(Localizer::textFor(keys[p]));
    if (p == 1) value_->setText(s.cowbellPoints);
    if (p == 2) value_->setText(std::to_string(s.percentLeft) + "%");
    if (p == 3) value_->setText(levelend::formatTime(s.seconds));
    label_->alpha = value_->alpha = 0;
    scope_.to(label_, {{engine::Prop::Alpha, 1}}, {.time = kPhaseFadeMs});
    scope_.to(value_, {{engine::Prop::Alpha, 1}}, {.time = kPhaseFadeMs, .onComplete = [this, p] {
                                                       scope_.to(total_, {{engine::Prop::Alpha, 1}}, {.time = kPhaseFadeMs});
                                                       scope_.after(kCounterDelayMs, [this, p] {
                                                           const auto& sc = setup_.score;
                                                           auto addToTotal = [this](int amount, int) {
                                                               runningTotal_ += amount;
                                                               total_->setText(runningTotal_);
                                                           };
                                                           // Runs once per counter. The phase ends when the
                                                           // slower one is done: 100 points take 34 ticks of 33
                                                           // ms, about 1120 ms, while 20 percent take 20 ticks
                                                           // of 50 ms.
                                                           auto ended = [this, p] {
                                                               if (--countersRunning_ == 0) endPhase(p);
                                                           };
                                                           if (p == 1) {
                                                               // Here the value shown is itself the points, so one
                                                               // counter drives both texts. The other phases show a
                                                               // percentage or a time that differs from the points
                                                               // it earns and need two.
                                                               runCounter(sc.cowbellPoints,
                                                                          [this](int amount, int left) {
                                                                              runningTotal_ += amount;
                                                                              total_->setText(runningTotal_);
                                                                              value_->setText(left);
                                                                          },
                                                                          ended);
                                                           } else if (p == 2) {
                                                               // Both counters are started in the same callback, so
                                                               // countersRunning_ is already 2 before either can
                                                               // tick and report its end.
                                                               runCounter(sc.darkMatterPoints, addToTotal, ended);
                                                               runCounter(sc.percentLeft,
                                                                          [this](int, int left) {
                                                                              value_->setText(std::to_string(left) + "%");
                                                                          },
                                                                          ended);
                                                           } else {
                                                               runCounter(sc.timePoints, addToTotal, ended);
                                                               runCounter(sc.seconds,
                                                                          [this](int, int left) {
                                                                              value_->setText(levelend::formatTime(left));
                                                                          },
                                                                          ended);
                                                           }
                                                       });
                                                   }});
}

void ResultsScreen::endPhase(int p) {
    scope_.to(label_, {{engine::Prop::Alpha, 0}}, {.time = kPhaseFadeMs});
    // Only one of the two equally long fades carries the onComplete. On both, the next phase would
    // start twice.
    scope_.to(value_, {{engine::Prop::Alpha, 0}},
              {.time = kPhaseFadeMs, .onComplete = [this, p] { startPhase(p + 1); }});
}

// Replaces the label and value rows by one text. From here on value() answers null, and
// countUpDone() is true before the new label has faded in.
void ResultsScreen::showFinal() {
    phase_ = 4;
    const double h = 0.55 * outlineFont_->getHeight();
    label_->removeSelf();
    value_->removeSelf();
    value_.reset();
    // Centred between the two old rows, with a line factor that makes one line step as long as
    // their distance. For a font height of 40 that is y 29 and 30 / 22.
    label_ = BitMapFonts::newString(planet_, "Final_Score", 0, (rowY_[0] + rowY_[1]) / 2, (h + 8) / h,
                                    TextLayout::centered(), outlineFont_, 0.55, true, Anchor::Center);
    label_->name = "resultsLabel";
    label_->alpha = 0;
    scope_.to(label_, {{engine::Prop::Alpha, 1}}, {.time = kPhaseFadeMs});
    total_->setText(runningTotal_);
}

} // namespace clovo
