/*
 * Plays the wordless closing scene and then switches to the galaxy selection. create() builds the
 * objects without starting anything. initVars() then layers and positions them, opens the exits
 * and sets the first timer. From there the story is a chain: step1() to step7() run in order, each
 * started by the completion of a tween or timer in the step before, so a callback that never fires
 * would stall it. Both exits and the last step meet in leave(), which cancels whatever is still
 * pending before the scene changes.
 */
#include "scripts/story/Outro.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/story/StoryParts.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Decorations.h"

namespace clovo::Outro {

using engine::Prop;
namespace ease = engine::easing;

namespace {

class Screen : public StoryParts::StoryScene {
public:
    // Both title images start hidden with alpha 0, because fadeIn() shows an image first and then
    // tweens its alpha up to 1.
    void build() {
        Sound::load(Sound::needs({Sfx::button, Sfx::clovo, Sfx::space, Sfx::ufo}));
        font_ = BitMapFonts::loadFont("Vanilla");
        background_ = BackGroundCreator::create("blue", true);
        particles_ = Particles::initialize();

        ufo_ = std::make_shared<engine::Group>();
        ufo_->name = "outroUfo";
        ufo_->isVisible = false;
        filter_ = std::make_shared<engine::Group>();
        filter_->name = "outroAirFilter";
        filter_->x = 35, filter_->y = -17, filter_->rotation = 12;
        // The filter enters the UFO's group before the hull image, so the hull is painted over it.
        ufo_->insert(filter_);
        newImageRect(filter_, "ufo_air_filter.gnp", 32, 32);
        if (auto t = BitMapFonts::newString(filter_, "Air_Filter", 10.5, 3.5, std::nullopt, TextLayout::centered(), font_,
                                            std::nullopt, true, Anchor::Center))
            t->rotation = -90;
        newImageRect(ufo_, "ufo.gnp", 128, 50);
        auto smoke = std::make_shared<EmitterRecord>();
        smoke->group = ParticleGroup::back;
        smoke->src = "particle_cloud";
        smoke->width = smoke->height = 32;
        smoke->scale = {0.1, 0.4};
        smoke->scaleMode = ScaleMode::increase;
        smoke->color = {"white"};
        smoke->radiusRange = 32;
        smoke->offset = 0;
        smoke->gapX = 49.5, smoke->gapY = -30;
        smoke->directionAngle = 262;
        smoke->particleDuration = 500;
        smoke->blendMode = ParticleBlend::add;
        Particles::addEmitter(ufo_, smoke);

        red_ = std::make_shared<engine::Group>();
        red_->name = "outroRedPlanet";
        using StoryParts::place, StoryParts::plant;
        StoryParts::tintedPlanet(red_, "regular_planet_big_b", 128, 128, "deepRed");
        place(red_, "blossom_a.gnp", 16, 16, -20, 10);
        place(red_, "blossom_b.gnp", 16, 16, 0, -30);
        place(red_, "blossom_c.gnp", 16, 16, 30, 17);
        plant(red_, "flower_b.gnp", 13, 32, -20, -53, -25);
        plant(red_, "flower_d.gnp", 13, 32, 5, 56, 165);
        plant(red_, "flower_e.gnp", 14, 32, 50, -25, 75);
        plant(red_, "tree_a.gnp", 32, 24, 56, 5, 100);
        plant(red_, "tree_c.gnp", 32, 28, -30, 50, 205);

        grass_ = std::make_shared<engine::Group>();
        grass_->name = "outroGrassPlanet";
        grass_->x = screenRight - 30, grass_->y = screenBottom - 30, grass_->rotation = -10;
        newImageRect(grass_, "grass_planet_big.gnp", 256, 256);
        const auto& blossoms = Decorations::blossoms();
        int n = 0;
        for (auto [x, y] : {std::pair{-56.0, -12.0}, std::pair{12.0, 6.0}, std::pair{0.0, -56.0}}) {
            // The draw runs from 1 to the table's size and is shifted to a zero-based index: with
            // three blossoms, 1 to 3 become 0 to 2. The table must not be empty. Draws are
            // independent, so the same blossom may appear more than once.
            const auto& b = blossoms[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(blossoms.size())) - 1)];
            if (auto img = place(grass_, b.src, b.width, b.height, x, y, engine::looks::random(1, 360)))
                img->name = "outroBlossom" + std::to_string(++n);
        }
        SeatedCow::Options o;
        o.variant = CowVariant::big;
        o.figureParent = grass_;
        o.figureX = -10, o.figureY = -110;
        // The figure's position is relative to the planet's group, but the tail is inserted into
        // the scene itself, behind the planet. Its position is therefore worked out from the
        // planet's, which has to be set before this.
        o.tailX = grass_->x - 11, o.tailY = grass_->y - 117;
        o.christmas = checkChristmas();
        o.pullable = false;
        cow_ = SeatedCow::create(o);
        cow_->figure()->name = "outroCow";
        // The cow here does nothing when touched: a swipe may begin on its head.
        cow_->head()->removeEventListeners("touch");

        theEnd_ = place(nullptr, "the_end.gnp", 175, 52, 0, 0, 0, Anchor::CenterLeft);
        question_ = place(nullptr, "question_mark.gnp", 20, 52, 0, 0, 0, Anchor::CenterRight);
        for (auto& [img, name] : {std::pair{theEnd_, "outroTheEnd"}, std::pair{question_, "outroQuestionMark"}})
            if (img) img->isVisible = false, img->alpha = 0, img->name = name;

        letterbox_ = StoryParts::makeLetterbox();
        cover_ = StoryParts::makeCover();
    }

    void initVars() override {
        // Insertion order is paint order, back to front: the UFO lies behind the red planet it
        // emerges from, and the cover lies over everything. Images that could not be made are null
        // and are skipped.
        for (const engine::DisplayPtr& e : std::initializer_list<engine::DisplayPtr>{
                 background_, particles_[0], ufo_, cow_->tail(), red_, particles_[1], grass_, theEnd_, question_,
                 particles_[2], letterbox_.group, cover_})
            if (e) insert(e);
        red_->x = screenLeft + 96, red_->y = screenTop + 108;
        ufo_->x = red_->x, ufo_->y = red_->y;
        ufo_->isVisible = true;
        if (theEnd_) theEnd_->x = centerX - 87.5, theEnd_->y = centerY;
        // The mark is 20 wide and anchored at its right edge, so it spans centre + 82.5 to centre
        // + 102.5. The centred title, 175 wide, still reaches centre + 87.5 and would overlap it;
        // step4() moves the title first.
        if (question_) question_->x = centerX + (175 + 20 + 10) / 2.0, question_->y = centerY;

        startExits([this] { leave(); }, [this] { leave(); });
        scope.after(1000, [this] { step1(); });
        if (AdNetwork::isActive()) AdNetwork::showBanner();
    }

    // Repeats part of leave() because the scene can also be removed without it. The font is
    // released only here, as the filter's label still uses it while the scenes crossfade.
    void clean() override {
        exits_.end();
        cow_->stop();
        if (font_) font_->dispose();
    }

private:
    // Fades an image in, holds for `wait`, then calls `then`. Without an image the same total time
    // passes, 4000 ms for step2(), so the story keeps its pace and the chain goes on.
    void fadeIn(const std::shared_ptr<engine::Image>& img, double ms, double wait, std::function<void()> then) {
        if (!img) {
            scope.after(ms + wait, std::move(then));
            return;
        }
        img->isVisible = true;
        scope.to(img, {{Prop::Alpha, 1}}, {.time = ms, .onComplete = [this, wait, then = std::move(then)] {
                                               scope.after(wait, then);
                                           }});
    }

    void step1() {
        begin(1);
        cow_->startSwing();
        cow_->startChewing();
        StoryParts::spin(scope, red_, 360, 40000);
        Sound::play(Sfx::space, {.volume = 0.2, .loops = -1, .fadeIn = 5000});
        scope.to(cover_, {{Prop::Alpha, 0}}, {.time = 5000, .easing = ease::inOutQuad, .onComplete = [this] { step2(); }});
    }

    void step2() {
        begin(2);
        fadeIn(theEnd_, 2000, 2000, [this] { step3(); });
    }

    void step3() {
        begin(3);
        Sound::play(Sfx::ufo, {.volume = 0.5, .loops = -1, .fadeIn = 5000});
        rattle();
        Particles::emit(ufo_);
        // The direct call above gives the first puff at once; this timer adds the later ones and
        // keeps running through the remaining steps.
        scope.every(200, [this] { Particles::emit(ufo_); });
        // With delta set, 100 is a distance to travel, not a target position.
        scope.to(ufo_, {{Prop::X, 100}},
                 {.time = 5000, .easing = ease::inOutQuad, .delta = true, .onComplete = [this] { step4(); }});
    }

    // The air filter shakes: out by a small random step and back, for ever.
    void rattle() {
        // The way back uses the same pair negated, so the filter returns to its resting place and
        // never drifts. Draws of 40 and 80 move it by 0.4 and -0.8, then by -0.4 and 0.8, in 100
        // ms altogether.
        const double dx = engine::looks::random(10, 70) * 0.01, dy = engine::looks::random(50, 100) * 0.01;
        scope.to(filter_, {{Prop::X, dx}, {Prop::Y, -dy}}, {.time = 50, .delta = true, .onComplete = [this, dx, dy] {
                                                                 scope.to(filter_, {{Prop::X, -dx}, {Prop::Y, dy}},
                                                                          {.time = 50, .delta = true, .onComplete = [this] { rattle(); }});
                                                             }});
    }

    void step4() {
        begin(4);
        if (!theEnd_) return step5();
        // Ends with the title's right edge at centre + 72.5, leaving a gap of 10 before the
        // question mark; the two together, 205 wide, are then centred.
        scope.to(theEnd_, {{Prop::X, centerX - 102.5}},
                 {.time = 1000, .easing = ease::inOutQuad, .onComplete = [this] { step5(); }});
    }

    void step5() {
        begin(5);
        fadeIn(question_, 1000, 1000, [this] { step6(); });
    }

    void step6() {
        begin(6);
        Sound::stop(Sfx::space, {.fade = 5000});
        scope.to(cover_, {{Prop::Alpha, 1}}, {.time = 5000, .onComplete = [this] { step7(); }});
    }

    void step7() {
        begin(7);
        // The cover is opaque by now, so hiding the whole scene changes nothing on screen but
        // keeps it out of the crossfade.
        isVisible = false;
        leave();
    }

    // May be reached from either exit or from step7(); the flag lets only the first call through.
    // Cancelling covers the manager's every tween and timer, not just this scene's, so no later
    // step can run on a scene that is being replaced.
    void leave() {
        if (leaving_) return;
        leaving_ = true;
        exits_.end();
        Sound::cancelAll();
        cow_->stop();
        engine::TweenTimerManager::get().cancelAll();
        engine::SceneManager::get().switchScene("GalaxySelection", engine::SceneEffect::Crossfade);
    }

    FontPtr font_;
    std::shared_ptr<engine::Group> background_;
    std::array<engine::GroupPtr, 3> particles_;
    engine::GroupPtr ufo_, filter_, red_, grass_;
    std::shared_ptr<SeatedCow> cow_;
    // Either may be null if its image could not be made; the steps that use them allow for that.
    std::shared_ptr<engine::Image> theEnd_, question_;
};

} // namespace

engine::GroupPtr create(const engine::SceneParams&) {
    auto s = std::make_shared<Screen>();
    s->name = "Outro";
    s->build();
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("Outro", create); }

} // namespace clovo::Outro
