/*
 * Builds the pause overlay inside a layer the caller supplies and routes its presses to the
 * callbacks in Actions. show() lays down the cover, then the central play button and a ring of
 * buttons placed by ringAngles(), and fades the layer in. The press methods check menuOpen, and
 * those that end the menu clear it before they call out. Play and instructions go through close(),
 * which runs their callback after the fade; home, level selection and next call theirs at once and
 * leave the layer as it is.
 */
#include "scripts/level/PauseMenu.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/AudioCycle.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/level/Hud.h"

#include <cmath>
#include <numbers>

namespace clovo {

// Up to four buttons start at 135, the lower left because y grows downwards, so n = 4 gives 135,
// 225, 315, 45. From five on, the start is chosen so that the third button lands on 270, straight
// up: n = 5 has a step of 72 and gives 126, 198, 270, 342, 54. Zero or a negative n gives an empty
// list.
std::vector<double> PauseMenu::ringAngles(int n) {
    std::vector<double> out;
    if (n <= 0) return out;
    const double step = 360.0 / n;
    const double start = n < 5 ? 135 : 270 - 2 * step;
    for (int k = 0; k < n; ++k) out.push_back(std::fmod(start + k * step, 360.0));
    return out;
}

// show() uses this twice: it moves the centre down by 8 and shrinks the ring radius from 100 to
// 92.
double PauseMenu::offset(bool advertsActive) { return advertsActive && screenHeight <= 340 ? 8 : 0; }

// Returns an outer group that stays still around an inner one that turns. The icon is added to the
// outer group later, so it stays upright.
std::shared_ptr<engine::Group> PauseMenu::makeRingButton(char planet, bool mirrored, const std::string& color) {
    auto g = std::make_shared<engine::Group>();
    layer->insert(g);
    auto turning = std::make_shared<engine::Group>();
    g->insert(turning);
    const std::string base = std::string("regular_planet_small_") + planet;
    auto filling = newImageRect(turning, base + "_filling.gnp", 64, 64);
    if (filling) {
        if (const ColorRecord* c = ColorPalette::find(color))
            filling->setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b));
    }
    newImageRect(turning, base + "_outline.gnp", 64, 64);
    if (mirrored) turning->xScale = -1;
    engine::TweenTimerManager::get().to(turning, {{engine::Prop::Rotation, mirrored ? -360.0 : 360.0}},
                                        {.time = 60000, .delta = true});
    // Endless: every turn starts the next one.
    std::weak_ptr<engine::Group> wt = turning;
    // The weak pointer keeps this timer from holding the planet alive; once the group is gone, a
    // call does nothing.
    engine::TweenTimerManager::get().performWithDelay(
        60000,
        [wt, mirrored] {
            if (auto t = wt.lock())
                engine::TweenTimerManager::get().to(t, {{engine::Prop::Rotation, mirrored ? -360.0 : 360.0}},
                                                    {.time = 60000, .delta = true});
        },
        0);
    return g;
}

void PauseMenu::onRelease(const std::shared_ptr<engine::Group>& g, void (PauseMenu::*press)(), double radius) {
    onRoundRelease(g, radius, [this, press] { (this->*press)(); });
}

void PauseMenu::show(const engine::GroupPtr& into, Actions actions) {
    layer = into;
    actions_ = std::move(actions);
    ring.clear();
    layer->alpha = 0;
    menuOpen = true;

    // The cover: swallows taps, and its touches are swipes.
    auto cover = newRect(layer, screenLeft, screenTop, screenWidth, screenHeight);
    cover->setFillColor(0, 0, 0);
    cover->alpha = 0.5;
    cover->name = "pause-cover";
    cover->addEventListener("tap", [](engine::Event&) { return true; });
    cover->addEventListener("touch", [this](engine::Event& e) {
        return onSwipe(e, [this] { swipeLeft(); }, [this] { pressLevelSelection(); });
    });

    const double a = offset(actions_.advertsActive);
    const double px = centerX, py = centerY + a - 2;

    // Colours drawn at random without repetition.
    std::vector<std::string> colors;
    for (const auto& c : ColorPalette::regularColorsIndexed()) colors.push_back(c.name);
    // Erasing each drawn name keeps it from being drawn twice, so the palette needs at least as
    // many entries as the ring has buttons, five when next is shown. The random index starts at 1,
    // hence the minus one.
    auto draw = [&colors] {
        int i = engine::looks::random(1, static_cast<int>(colors.size())) - 1;
        std::string c = colors[i];
        colors.erase(colors.begin() + i);
        return c;
    };

    // Play: a turning sun with the play icon.
    playButton = std::make_shared<engine::Group>();
    playButton->name = "pause-play";
    playButton->x = px, playButton->y = py;
    layer->insert(playButton);
    if (auto sun = newImageRect(playButton, "sun_medium.gnp", 96, 96)) {
        engine::TweenTimerManager::get().to(sun, {{engine::Prop::Rotation, 360}}, {.time = 40000, .delta = true});
        std::weak_ptr<engine::Image> ws = sun;
        engine::TweenTimerManager::get().performWithDelay(
            40000,
            [ws] {
                if (auto s = ws.lock())
                    engine::TweenTimerManager::get().to(s, {{engine::Prop::Rotation, 360}},
                                                        {.time = 40000, .delta = true});
            },
            0);
    }
    if (auto icon = newImageRect(playButton, "icon_play.gnp", 49, 49)) icon->x = 3;
    onRelease(playButton, &PauseMenu::pressPlay, 48);

    struct RingDef {
        const char* name;
        char planet;
        bool mirrored;
        const char* icon;
        double w, h;
        void (PauseMenu::*press)();
    };
    // Table order sets both the angles and the order of `ring`. A null icon marks the audio
    // button, whose three pictures are built in the loop below.
    std::vector<RingDef> defs = {
        {"pause-home", 'a', true, "icon_home.gnp", 39, 39, &PauseMenu::pressHome},
        {"pause-level-selection", 'c', false, "icon_level_selection.gnp", 39, 39, &PauseMenu::pressLevelSelection},
        {"pause-audio", 'c', true, nullptr, 0, 0, &PauseMenu::pressAudio},
    };
    if (actions_.showNext)
        defs.push_back({"pause-next", 'a', false, "icon_next_level.gnp", 39, 30, &PauseMenu::pressNext});
    defs.push_back({"pause-instructions", 'b', false, "icon_instructions_big.gnp", 26, 39,
                    &PauseMenu::pressInstructions});

    const auto angles = ringAngles(static_cast<int>(defs.size()));
    for (std::size_t k = 0; k < defs.size(); ++k) {
        auto g = makeRingButton(defs[k].planet, defs[k].mirrored, draw());
        g->name = defs[k].name;
        const double rad = angles[k] * std::numbers::pi / 180;
        g->x = px + std::cos(rad) * (100 - a);
        g->y = py + std::sin(rad) * (100 - a);
        if (defs[k].icon) {
            newImageRect(g, defs[k].icon, defs[k].w, defs[k].h);
        } else {
            audioButton = g;
            audioNote = newImageRect(g, "icon_music_big.gnp", 34, 39);
            audioSpeaker = newImageRect(g, "icon_speaker_big.gnp", 39, 37);
            audioCross = newImageRect(g, "icon_cross_big.gnp", 39, 39);
            showAudio(DataManager::settings().audio);
        }
        onRelease(g, defs[k].press, 32);
        ring.push_back(g);
    }

    engine::TweenTimerManager::get().to(layer, {{engine::Prop::Alpha, 1}}, {.time = 400});
}

// On shows the note, off shows speaker and cross, any other setting the speaker alone. Null images
// are skipped, so a call after close() has dropped them does nothing.
void PauseMenu::showAudio(AudioSetting s) {
    if (audioNote) audioNote->isVisible = s == AudioSetting::on;
    if (audioSpeaker) audioSpeaker->isVisible = s != AudioSetting::on;
    if (audioCross) audioCross->isVisible = s == AudioSetting::off;
}

// Leaves menuOpen alone, so callers clear it first. Without a layer it returns at once and `then`
// is not run. The completion captures this, so the menu object has to outlive the fade.
void PauseMenu::close(std::function<void()> then) {
    auto l = layer;
    if (!l) return;
    engine::TweenTimerManager::get().to(l, {{engine::Prop::Alpha, 0}},
                                        {.time = 400, .onComplete = [this, l, then = std::move(then)] {
                                             while (l->numChildren() > 0) l->remove(l->numChildren() - 1);
                                             ring.clear();
                                             playButton.reset(), audioButton.reset();
                                             audioNote.reset(), audioSpeaker.reset(), audioCross.reset();
                                             // Runs last, so that it may call show() again without
                                             // this cleanup wiping the new menu.
                                             if (then) then();
                                         }});
}

void PauseMenu::pressPlay() {
    if (!menuOpen) return;
    menuOpen = false;
    playButtonClick(false);
    close(actions_.play);
}

// Leaves menuOpen set, so it can be pressed repeatedly; each press steps the setting, redraws the
// icons and passes the new value on.
void PauseMenu::pressAudio() {
    if (!menuOpen) return;
    playButtonClick(false);
    AudioSetting now = AudioCycle::advance();
    showAudio(now);
    if (actions_.audioChanged) actions_.audioChanged(now);
}

// showNext is tested here as well because a left swipe reaches this method even when the ring has
// no next button.
void PauseMenu::pressNext() {
    if (!menuOpen || !actions_.showNext) return;
    menuOpen = false;
    playButtonClick(true);
    if (actions_.next) actions_.next();
}

void PauseMenu::swipeLeft() { pressNext(); }

void PauseMenu::pressLevelSelection() {
    if (!menuOpen) return;
    menuOpen = false;
    if (actions_.levelSelection) actions_.levelSelection();
}

void PauseMenu::pressHome() {
    if (!menuOpen) return;
    menuOpen = false;
    playButtonClick(true);
    if (actions_.home) actions_.home();
}

void PauseMenu::pressInstructions() {
    if (!menuOpen) return;
    menuOpen = false;
    playButtonClick(false);
    close(actions_.instructions);
}

} // namespace clovo
