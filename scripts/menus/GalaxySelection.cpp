/*
 * Lets the player page through the galaxies on a strip of slides and enter an unlocked one.
 * create() makes the scene and runs build(), which loads the data that initVars() then needs to
 * lay out the slides, the strip, the dots and the cow. After that onFrame() derives the cloud
 * colour and the cow's place from the strip's position alone, whatever moved it. Releases, Return
 * and the back button come in through controls_ and end in choose(), goBack(), the app store or a
 * move to a neighbouring slide.
 */
#include "scripts/menus/GalaxySelection.h"

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/kit/Sound.h"
#include "scripts/menus/MenuParts.h"
#include "scripts/menus/PagingStrip.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/world/Clovo.h"

#include <algorithm>
#include <cmath>

namespace clovo::GalaxySelection {

namespace {

// What a tap needs to know about a slide. Its place in slides_ is also its page on the strip, so
// slides must be added in the order they are shown. A galaxy without levels counts as coming soon
// and not as unlocked, even if its record says unlocked.
struct Slide {
    engine::GroupPtr group;
    bool galaxy = true;    // false: the edition slide
    bool unlocked = false;
    bool comingSoon = false;
};

// Two ways of counting meet here: strip pages and slides_ start at 0, while the saved slide, the
// moveToSlide parameter, colourOf() and the object names start at 1.
class Screen : public engine::Scene {
public:
    explicit Screen(engine::SceneParams params) : params_(std::move(params)) {}

    // The slide shown and the record the screen was opened with.
    void report(nlohmann::json& out) const override {
        out["slide"] = strip_ ? strip_->current() + 1 : 0;
        out["params"] = params_.values;
    }

    void build() {
        engine::Input::get().setMultitouch(false);
        font_ = BitMapFonts::loadFont("Vanilla_Outline");
        Sound::load(Sound::needs({Sfx::button, Sfx::fart_1, Sfx::fart_2, Sfx::fart_3, Sfx::wormhole_in}));
        adverts_ = AdNetwork::isActive();
        galaxies_ = DataManager::galaxies();
        G_ = static_cast<int>(galaxies_.size());
        // Outside the full edition one more slide follows the galaxies.
        S_ = G_ + (flavor == Edition::full ? 0 : 1);
        entered_ = DataManager::settings().currentGalaxySlide;
        // The saved number may no longer fit the slides there are: with four slides a saved 7
        // opens page 3, and a 0 opens page 0. The clamp needs at least one slide, which create()
        // ensures by refusing an empty list.
        start_ = std::clamp(entered_ - 1, 0, S_ - 1);
        bg_ = BackGroundCreator::create(colourOf(start_ + 1), true);
        insert(bg_);
    }

    void initVars() override {
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        const double drop = MenuParts::drop(adverts_);
        // The vertical centre of the galaxy pictures. They are 128 high, so B is their lower edge
        // and the texts below are placed from it. With a screen height of 320 and no drop, Gy_ is
        // 128 below the top and B is 192.
        Gy_ = screenTop + (screenHeight - 64 + drop) / 2;
        const double B = Gy_ + 64;

        int collected = 0, possible = 0;
        // A level can give three bells, so a galaxy of 10 levels adds 30 to what is possible.
        for (const auto& g : galaxies_) collected += g.cowBellsCollected, possible += 3 * g.levelCount;
        MenuParts::makeCowbellTotal(self, font_, collected, possible);

        stripGroup_ = std::make_shared<engine::Group>();
        stripGroup_->name = "strip";
        insert(stripGroup_);
        for (int i = 0; i < G_; ++i) buildGalaxySlide(i, B);
        if (S_ > G_) buildEditionSlide(B);

        PagingConfig cfg{
            .step = kStep, .count = S_, .rule = PagingRule::nearestAfterHalf, .flickMinDx = screenWidth / 10};
        strip_ = std::make_unique<PagingStrip>(stripGroup_, cfg, scope);
        strip_->jumpTo(start_);
        dots_ = MenuParts::makeDots(self, S_, start_, MenuParts::dotsY(adverts_));
        strip_->onArrive = [this](int i) { dots_.mark(i); };
        back_ = MenuParts::makeBackButton(self, scope, "a");

        cow_ = Clovo::create(centerX, Gy_, {}, true);
        cow_->name = "cow";
        insert(cow_);
        // A position the strip does not have, so the onFrame(0) below cannot return early and
        // places the cow and colours the clouds before the first real frame. The slides and the
        // background must exist by then.
        lastStripX_ = 1e9;
        onFrame(0);

        // The strip first stands at the saved slide and then travels to the requested one. The
        // isfinite test has to come before the cast, because converting an infinite or NaN value
        // to int is undefined.
        if (auto to = params_.number("moveToSlide"); to && std::isfinite(*to))
            strip_->travelTo(std::clamp(static_cast<int>(*to) - 1, 0, S_ - 1));

        controls_.onBack = [this] { goBack(); };
        controls_.onRelease = [this](const MenuParts::StripRelease& r) { onRelease(r); };
        controls_.onReturn = [this] { onReturn(); };
        controls_.listen(scope, *strip_, back_, input_);
        scope.listen("enterFrame", [this](engine::Event& e) { return onFrame(e.time); });
        if (adverts_) AdNetwork::showBanner();
    }

    void clean() override {
        if (font_) font_->dispose();
    }

private:
    // Numbers outside the galaxies get a fixed colour, which is how the edition slide has one to
    // blend with.
    std::string colourOf(int slideNumber) const {
        if (slideNumber >= 1 && slideNumber <= G_) return galaxies_[static_cast<std::size_t>(slideNumber - 1)].color;
        return "violetRed";
    }

    engine::GroupPtr newSlide(int index) {
        auto s = std::make_shared<engine::Group>();
        // Slides lie kStep apart, so the strip shows page i when its own x is -kStep * i.
        // onFrame() counts on this.
        s->x = kStep * index;
        s->name = "slide" + std::to_string(index + 1);
        stripGroup_->insert(s);
        return s;
    }

    void buildGalaxySlide(int i, double B) {
        const GalaxyRecord& g = galaxies_[static_cast<std::size_t>(i)];
        Slide slide{newSlide(i), true, g.unlocked && g.levelCount > 0, g.levelCount == 0};
        auto& s = slide.group;
        auto pic = std::make_shared<engine::Group>();
        s->insert(pic);
        pic->x = centerX, pic->y = Gy_;
        auto fill = MenuParts::image(pic, "galaxy_filling.gnp", 128, 128);
        // The picture is filled with the palette's next colour, while the clouds behind it take
        // the galaxy's own, see colourOf().
        const auto& next = ColorPalette::nextColor(g.color);
        fill->setFillColor(static_cast<float>(next.r), static_cast<float>(next.g), static_cast<float>(next.b));
        MenuParts::image(pic, "galaxy_stars.gnp", 128, 128)->blendMode = engine::BlendMode::Add;
        MenuParts::image(pic, "galaxy_outline.gnp", 128, 128);
        pic->rotation = engine::looks::random(0, 360);
        // Only galaxies that can be entered turn. The others stay at their random angle.
        if (slide.unlocked) MenuParts::spinForever(scope, pic, -360, 40000);

        auto name = BitMapFonts::newString(s, g.name, centerX, std::nullopt, 1.0, TextLayout::circular(84), font_,
                                           1.0, true, Anchor::TopCenter);
        // Set after creation because the line height has to be known: with 30 the text's top lies
        // 40 above the upper edge of the picture.
        name->y = Gy_ - 64 - name->getLineHeight() - 10;
        BitMapFonts::newString(s, "Points", centerX - 40, B + 5, std::nullopt, TextLayout::centered(), font_, 0.6,
                               true, Anchor::TopCenter);
        // Adds up the best scores of the levels. The cast further down cuts off any fraction.
        double points = 0;
        for (const auto& l : g.levels) points += l.highscore;
        BitMapFonts::newString(s, static_cast<long long>(points), centerX - 40, B + 30, std::nullopt,
                               TextLayout::left(), font_, 0.6, false, Anchor::TopCenter)
            ->name = "points" + std::to_string(i + 1);
        auto bell = MenuParts::image(s, "cowbell_filling.gnp", 21, 24);
        // Half the caption's height below its top edge, so the bell is level with the word beside
        // it.
        bell->x = centerX + 40, bell->y = B + 5 + 0.6 * font_->getHeight() / 2;
        BitMapFonts::newString(s, std::to_string(g.cowBellsCollected) + "/" + std::to_string(3 * g.levelCount),
                               centerX + 40, B + 30, std::nullopt, TextLayout::left(), font_, 0.6, false, Anchor::TopCenter)
            ->name = "bells" + std::to_string(i + 1);
        // Coming soon is tested first, so a galaxy without levels shows neither a lock nor a
        // price.
        if (slide.comingSoon) {
            BitMapFonts::newString(s, "Coming_Soon", centerX, Gy_, 1.5, TextLayout::centered(), font_, 0.6, true, Anchor::Center);
        } else if (!g.unlocked) {
            auto lock = MenuParts::image(s, "lock_big.gnp", 37, 64);
            lock->x = centerX, lock->y = Gy_ - 16;
            lock->name = "lock" + std::to_string(i + 1);
            auto price = std::make_shared<engine::Group>();
            price->name = "price" + std::to_string(i + 1);
            s->insert(price);
            auto n = BitMapFonts::newString(price, g.cowBellsToUnlock, 0, 0, std::nullopt, TextLayout::left(), font_,
                                            0.6, false, Anchor::CenterLeft);
            auto b = n->glyphBounds();
            auto small = MenuParts::image(price, "cowbell_small.gnp", 14, 16, Anchor::CenterLeft);
            // Placed from the measured width of the digits, so the gap of 5 is the same for a
            // one-digit and a three-digit price.
            small->x = (b.xMax - b.xMin) + 5;
            // Measured when number and bell are both in the group. The group starts at its left
            // edge, so moving it back by half its width centres it: a width of 40 puts it at
            // centerX - 20.
            auto pb = price->contentBounds();
            price->x = centerX - (pb.xMax - pb.xMin) / 2;
            price->y = Gy_ + 28;
        }
        slides_.push_back(slide);
    }

    void buildEditionSlide(double B) {
        // Marked unlocked but not as a galaxy. The code that counts or enters galaxies tests both
        // flags, so this slide is left out there.
        Slide slide{newSlide(G_), false, true, false};
        auto& s = slide.group;
        bool lite = flavor == Edition::lite;
        auto t = BitMapFonts::newString(s, lite ? "Get_Free_Version" : "Get_Full_Version", centerX, std::nullopt, 1.0,
                                        TextLayout::circular(84), font_, 1.0, true, Anchor::TopCenter);
        t->y = Gy_ - 64 - t->getLineHeight() - 10;
        BitMapFonts::newString(s, lite ? "Free_Version_Slogan" : "Full_Version_Slogan", centerX, B + 5, 1.0,
                               TextLayout::centered(), font_, 0.6, true, Anchor::TopCenter);
        auto emblem = std::make_shared<engine::Group>();
        emblem->name = "emblem";
        s->insert(emblem);
        emblem->x = centerX, emblem->y = Gy_;
        auto inner = std::make_shared<engine::Group>();
        emblem->insert(inner);
        auto back = MenuParts::image(inner, "full_version_background.gnp", 128, 128);
        MenuParts::image(inner, "full_version_clovo.gnp", 95, 88);
        // The mask is on the inner group only: it clips the turning background and the cow to the
        // emblem, while the outline and the ribbon are drawn unclipped over it.
        inner->setMask("images/full_version_mask.gnp", 101, 101);
        auto outline = MenuParts::image(emblem, "full_version_outline.gnp", 101, 101);
        if (lite) {
            auto ribbon = MenuParts::image(emblem, "free_version_ribbon.gnp", 64, 16);
            ribbon->x = -32.5, ribbon->y = 32, ribbon->rotation = 45;
        }
        MenuParts::spinForever(scope, back, -360, 30000);
        MenuParts::spinForever(scope, outline, 360, 30000);
        slides_.push_back(slide);
    }

    // Moves the cow's animation on by the time passed, then updates clouds and cow position if the
    // strip has moved. The factor 0.06 turns milliseconds into frames at 60 per second: 16.7 ms
    // gives 1 and 100 ms gives 6.
    bool onFrame(double now) {
        if (lastFrame_ > 0 && now > lastFrame_) cow_->update(std::nullopt, (now - lastFrame_) * 0.06);
        lastFrame_ = now;
        double x = stripGroup_->x;
        // While the strip rests there is nothing to recolour or move, so the rest of the work is
        // skipped.
        if (x == lastStripX_) return false;
        lastStripX_ = x;
        // the clouds blend between the two galaxies the strip lies between
        double c = std::clamp(x, -kStep * (S_ - 1), 0.0);
        for (int i = 1; i <= S_ - 1; ++i) {
            // The distance from slide i as a share of a step, cut off at 1. With the strip at
            // -1.25 steps, slide 1 gives 1 and is passed over, and slide 2 gives 0.25, so the
            // clouds are mixed from the colours of slides 2 and 3 at 0.25.
            double t = std::min(1.0, std::abs(c + kStep * (i - 1)) / kStep);
            if (t < 1) {
                auto col = ColorPalette::mixColors(colourOf(i), colourOf(i + 1), t);
                if (bg_ && bg_->image)
                    for (const auto& tile : bg_->image->children())
                        tile->setFillColor(static_cast<float>(col.r), static_cast<float>(col.g),
                                           static_cast<float>(col.b));
                break;
            }
        }
        // the cow stays over the last unlocked galaxy
        int unlocked = 0;
        for (const auto& s : slides_) unlocked += s.galaxy && s.unlocked ? 1 : 0;
        // The cow stays centred from the first page to the last unlocked one and moves along with
        // the strip beyond either end. With two unlocked galaxies and the strip at -1.5 steps it
        // is half a step left of centre. Only the number of unlocked galaxies is used, so they
        // have to come first in the list.
        double U = kStep * unlocked;
        if (x < -(U - kStep)) cow_->x = centerX + x + (U - kStep);
        else if (x > 0) cow_->x = centerX + x;
        else cow_->x = centerX;
        return false;
    }

    // A release that left the strip on its slide is a tap.
    void onRelease(const MenuParts::StripRelease& r) {
        if (!r.flick && strip_->current() == r.pageBefore) slideTap(r.startX, r.endX);
    }

    // A tap near the centre chooses the slide in the middle; one near an edge brings in
    // the neighbour showing there.
    void slideTap(double startX, double endX) {
        int i = strip_->current();
        const Slide& s = slides_[static_cast<std::size_t>(i)];
        if (s.comingSoon) return;
        // Half the width of the picture in the middle, 128 for a galaxy and about 100 for the
        // emblem.
        double r = s.galaxy ? 64 : 50;
        if (std::abs(startX - centerX) <= r && std::abs(endX - centerX) <= r) {
            if (!s.galaxy) {
                Sound::play(Sfx::wormhole_in);
                goToAppstore();
            } else if (s.unlocked) {
                choose(i);
            }
            return;
        }
        // Beyond this distance from the centre a tap is within r of the screen's edge. On a width
        // of 480 with a galaxy shown that means x below 64 or above 416, and both ends of the
        // touch must lie on the same side. Taps between centre and edge do nothing.
        double edge = screenWidth / 2 - r;
        if (std::abs(startX - centerX) > edge && std::abs(endX - centerX) > edge && (startX < centerX) == (endX < centerX)) {
            int to = std::clamp(i + (endX < centerX ? -1 : 1), 0, S_ - 1);
            if (!slides_[static_cast<std::size_t>(to)].comingSoon) strip_->travelTo(to);
        }
    }

    // Return chooses the slide shown.
    void onReturn() {
        const Slide& s = slides_[static_cast<std::size_t>(strip_->current())];
        if (s.galaxy && s.unlocked) choose(strip_->current());
        else if (!s.galaxy) goToAppstore();
    }

    // Remembers the slide for the next visit. A different galaxy also sends its level pages back
    // to the first, while the early return for the same one keeps the level page the player had.
    void saveSlide() {
        int slide = strip_->current() + 1;
        if (slide == entered_) return;
        Settings st = DataManager::settings();
        st.currentGalaxySlide = slide;
        st.currentLevelSlide = 1;
        DataManager::setData(st);
    }

    // Enters a galaxy given by its page. Input is switched off and the slide saved at once, then
    // the cow spins five turns while it shrinks away, and the scene changes when that ends.
    void choose(int index) {
        input_ = false;
        Sound::play(Sfx::wormhole_in);
        saveSlide();
        int galaxy = index + 1;
        scope.to(cow_, {{engine::Prop::Alpha, 0}, {engine::Prop::XScale, 0.1}, {engine::Prop::YScale, 0.1},
                        {engine::Prop::Rotation, cow_->rotation + 1800}},
                 {.time = 500, .onComplete = [galaxy] {
                      engine::SceneParams p;
                      p.set("galaxyIndex", galaxy);
                      auto gs = DataManager::getData("galaxies");
                      // The levels come from the stored data, whose array starts at 0 while galaxy
                      // starts at 1. If there is no such entry, the next scene gets the index
                      // alone.
                      if (gs && gs->is_array() && galaxy <= static_cast<int>(gs->size()))
                          p.set("levels", (*gs)[static_cast<std::size_t>(galaxy - 1)].value("levels", json::array()));
                      engine::SceneManager::get().switchScene(p, "LevelSelection", engine::SceneEffect::Crossfade);
                  }});
    }

    // Unlike choose(), this also hides the banner before leaving.
    void goBack() {
        input_ = false;
        Sound::play(Sfx::button);
        saveSlide();
        if (adverts_) AdNetwork::hideBanner();
        engine::SceneManager::get().switchScene("MainMenu", engine::SceneEffect::Crossfade);
    }

    engine::SceneParams params_;
    Galaxies galaxies_;
    // G_ is the number of galaxies and S_ that of all slides. entered_ keeps the saved number as
    // it was read, for saveSlide() to compare with, and start_ is the page made from it.
    int G_ = 0, S_ = 1, entered_ = 1, start_ = 0;
    double Gy_ = 0, lastStripX_ = 0, lastFrame_ = 0;
    bool adverts_ = false, input_ = true;
    FontPtr font_;
    std::shared_ptr<Background> bg_;
    engine::GroupPtr stripGroup_, back_;
    std::shared_ptr<Clovo> cow_;
    std::unique_ptr<PagingStrip> strip_;
    MenuParts::StripInput controls_;
    MenuParts::Dots dots_;
    std::vector<Slide> slides_;
};

} // namespace

engine::GroupPtr create(const engine::SceneParams& params) {
    // Without galaxies there may be no slide to show, and build() and onFrame() rely on having
    // one, so no scene is made.
    if (DataManager::galaxies().empty()) return nullptr;
    auto s = std::make_shared<Screen>(params);
    s->name = "GalaxySelection";
    s->build();
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("GalaxySelection", create); }

} // namespace clovo::GalaxySelection
