/*
 * Builds the main menu: title, grass planet with the cow, play sun, and three planets whose moons
 * are buttons that slide out on a tap. build creates everything in a resting state; startMenu,
 * called directly or once the rating alert is done, starts the movement and attaches the
 * listeners. Each orbit carries a state that tapPlanet moves from closed through opening to open
 * and back, and moons act only while it is open. Scene changes go through leave, which clears
 * input_ so that a second one can't start.
 */
#include "scripts/menus/MainMenu.h"

#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/AudioCycle.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/Sound.h"
#include "scripts/menus/Links.h"
#include "scripts/menus/MenuCow.h"
#include "scripts/menus/MenuParts.h"
#include "scripts/services/Achievements.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/services/RatingDialog.h"
#include "scripts/world/Decorations.h"

#include <cmath>
#include <deque>
#include <numbers>

namespace clovo::MainMenu {

namespace {

// Turns degrees into radians for the cosines and sines below.
constexpr double kDeg = std::numbers::pi / 180;
// From the middle of the play sun to a planet, and from a planet to its opened moons.
constexpr double kPlanetDistance = 96, kMoonDistance = 74;

// The angle is in degrees from the planet's middle, 0 to the right and growing clockwise, as y
// grows downwards. The action runs on a tap while the orbit is open.
struct Moon {
    engine::GroupPtr group;
    double angle = 0;
    std::function<void()> action;
};

// The three lists of milliseconds hold one entry per moon, in the order of moons, and tapPlanet
// indexes them without a check. The last moon must also be the last to arrive, because its arrival
// ends the state opening or closing.
struct Orbit {
    std::string name;
    engine::GroupPtr planet;
    std::vector<Moon> moons;
    std::vector<double> openDelays, closeDelays, closeTimes;
    OrbitState state = OrbitState::closed;
    bool answers = false; // the game-service planet on other platforms never does
};

// A planet or moon button: a turning background (tinted filling and outline) and an icon
// that stays upright.
engine::GroupPtr makeButton(engine::Scope& scope, const engine::GroupPtr& parent, const std::string& filling,
                            const std::string& outline, double size, const ColorRecord* tint, bool mirrored,
                            const std::string& icon, double iw, double ih, double ix = 0, double iy = 0) {
    auto g = std::make_shared<engine::Group>();
    // Without a parent the button stays out of the scene until the caller inserts it, which lets
    // buildAll settle the drawing order at its end.
    if (parent) parent->insert(g);
    // The picture has its own group so that turning and mirroring leave the icon alone.
    auto bg = std::make_shared<engine::Group>();
    g->insert(bg);
    auto f = MenuParts::image(bg, filling, size, size);
    // Only the filling is coloured. A null tint leaves the picture as it is, which is also what
    // happens when the colour pool is empty.
    if (tint) f->setFillColor(static_cast<float>(tint->r), static_cast<float>(tint->g), static_cast<float>(tint->b));
    MenuParts::image(bg, outline, size, size);
    if (mirrored) bg->xScale = -1;
    // An empty name means no icon: the audio moon adds its own three, and the game-service planet
    // has none on other platforms.
    if (!icon.empty()) {
        auto i = MenuParts::image(g, icon, iw, ih);
        i->x = ix, i->y = iy;
        i->name = "icon";
    }
    MenuParts::spinForever(scope, bg, 360, 60000);
    return g;
}

// The listeners keep indices into orbits_ and this, so the orbits must not be added to or
// reordered once startMenu has run.
class Menu : public engine::Scene {
public:
    explicit Menu(bool checkRating) : checkRating_(checkRating) {}

    void report(nlohmann::json& out) const override {
        out["ratingDialog"] = ratingDue_;
        for (const auto& o : orbits_) out["orbits"][o.name] = static_cast<int>(o.state);
    }

    void build() {
        engine::Input::get().setMultitouch(false);
        // The check is made only when the scene was opened with the request for it; its result
        // decides in initVars what comes first.
        if (checkRating_) ratingDue_ = RatingDialog::check();
        Sound::load(Sound::needs({Sfx::button, Sfx::fart_1, Sfx::fart_2, Sfx::fart_3, Sfx::clovo}));
        insert(BackGroundCreator::create("blue", true));
        // Only the slogan uses this font, and the full edition has no slogan. It must be loaded
        // before buildAll, which also reads adverts_.
        if (flavor != Edition::full) font_ = BitMapFonts::loadFont("Vanilla_Outline");
        adverts_ = AdNetwork::isActive();
        buildAll();
    }

    void initVars() override {
        if (ratingDue_) {
            // Until the alert calls back, no listener of the menu is attached, so the planets and
            // the play sun don't react beneath it.
            insert(RatingDialog::showRatingAlert([this] { startMenu(); }));
        } else {
            startMenu();
        }
    }

    void clean() override {
        if (cow_) cow_->stop();
        if (font_) font_->dispose();
    }

    // ---- read by the tests
    std::unique_ptr<MenuCow> cow_;
    std::vector<Orbit> orbits_;

private:
    void buildAll() {
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        // With adverts, the play sun, its planets and the grass planet move up by 40; the title
        // moves down by 12, but only on screens up to 340 high.
        const double lift = adverts_ ? 40 : 0;
        const double titleDrop = adverts_ && screenHeight <= 340 ? 12 : 0;

        // title
        auto title = std::make_shared<engine::Group>();
        title->name = "title";
        insert(title);
        // x is relative to the title group, whose origin differs by edition: 101 with the title
        // starting at -160 is the same spot as 261 with it starting at 0.
        auto star = [&](double x) {
            auto s = MenuParts::image(title, "star_big.gnp", 16, 15);
            s->x = x, s->y = -12;
            s->name = "titleStar";
            titleStar_ = s;
        };
        // The two pieces are 256 + 64 = 320 wide and run from -160 to 160, so the group can sit on
        // the centre of the screen.
        if (flavor == Edition::full) {
            MenuParts::image(title, "title_1.gnp", 256, 52, Anchor::CenterLeft)->x = -160;
            MenuParts::image(title, "title_2.gnp", 64, 52, Anchor::CenterLeft)->x = 96;
            star(101);
            title->x = centerX;
        } else {
            MenuParts::image(title, "title_1.gnp", 256, 52, Anchor::CenterLeft)->x = 0;
            MenuParts::image(title, "title_2.gnp", 64, 52, Anchor::CenterLeft)->x = 256;
            auto ed = MenuParts::image(title, std::string("title_") + std::string(editionName(flavor)) + ".gnp", 89, 52, Anchor::CenterLeft);
            ed->x = flavor == Edition::lite ? 328 : 320;
            ed->name = "titleEdition";
            star(261);
            // Here the pieces start at 0, so the group moves left by half the whole width: 328 +
            // 89 = 417 for lite, 320 + 89 = 409 otherwise.
            title->x = centerX - (flavor == Edition::lite ? 417 : 409) / 2.0;
        }
        title->y = (centerY - 64) * 0.5 + titleDrop;

        // the cow's tail, behind the grass planet
        auto tailLayer = std::make_shared<engine::Group>();
        // Inserted before the grass planet, since later children are drawn over earlier ones.
        insert(tailLayer);
        grass_ = std::make_shared<engine::Group>();
        grass_->name = "grassPlanet";
        insert(grass_);
        // The middle lies near the lower right corner, so part of the 256 wide planet is off the
        // screen. Without adverts it is 18 above the bottom edge, with them 58.
        grass_->x = screenRight - 30, grass_->y = screenBottom - 30 - lift + 12;
        grass_->rotation = -10;
        MenuParts::image(grass_, "grass_planet_big.gnp", 256, 256);
        // Offsets from the planet's middle; the blossoms are its children and turn with it. The
        // same blossom may be drawn more than once.
        const double spots[4][2] = {{-56, -12}, {12, 6}, {0, -56}, {-32, 40}};
        const auto& blossoms = Decorations::blossoms();
        for (const auto& p : spots) {
            const auto& b = blossoms[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(blossoms.size())) - 1)];
            auto img = MenuParts::image(grass_, b.src, b.width, b.height);
            img->x = p[0], img->y = p[1];
            img->rotation = engine::looks::random(1, 360);
        }
        if (flavor != Edition::full) buildSlogan();
        auto bubbles = std::make_shared<engine::Group>();
        bubbles->name = "bubbleLayer";
        // The cow needs the planet and both layers to exist. The bubble layer is inserted
        // afterwards, which puts it in front.
        cow_ = std::make_unique<MenuCow>(scope, grass_, tailLayer, bubbles, checkChristmas(), flavor != Edition::full);
        insert(bubbles);

        // play
        playCentre_ = {screenLeft + 50, screenBottom - 50 - lift};
        play_ = std::make_shared<engine::Group>();
        play_->name = "play";
        insert(play_);
        playSun_ = MenuParts::image(play_, "sun_medium.gnp", 96, 96);
        MenuParts::image(play_, "icon_play.gnp", 49, 49)->x = 3;
        play_->x = playCentre_.x, play_->y = playCentre_.y;

        // the colour pool: 15 regular colours, each taken once
        for (const auto& c : ColorPalette::regularColorsIndexed())
            if (c.name != "greenBlue" && c.name != "violetBlue" && c.name != "orangeRed" && c.name != "redOrange")
                pool_.push_back(c);

        // Angles as for the moons: 263 with distance 96 gives an offset of (-12, -95), almost
        // straight above the play sun.
        auto place = [](const engine::GroupPtr& g, engine::Point from, double angle, double d) {
            g->x = from.x + d * std::cos(angle * kDeg);
            g->y = from.y + d * std::sin(angle * kDeg);
        };
        // Any language but German uses the English website.
        const std::string lang = Localizer::language() == "de" ? "de" : "en";

        // settings orbit: moons beneath their planet
        Orbit settings{"settings", nullptr, {}, {0, 75, 150}, {0, 75, 150}, {350, 350, 350}};
        auto audio = moon("a", false, pick(), "", 0, 0);
        audio->name = "audioMoon";
        audioNote_ = MenuParts::image(audio, "icon_music_small.gnp", 21, 24);
        audioSpeaker_ = MenuParts::image(audio, "icon_speaker_small.gnp", 24, 23);
        audioCross_ = MenuParts::image(audio, "icon_cross_small.gnp", 24, 24);
        // Must follow the three images above, since it sets their visibility without a null check.
        showAudio(DataManager::settings().audio);
        auto info = moon("b", false, pick(), "icon_info.gnp", 12, 24);
        auto instr = moon("c", false, pick(), "icon_instructions_small.gnp", 16, 24);
        settings.planet = planet("a", pick(), "icon_settings.gnp", 39, 39);
        settings.planet->name = "settingsPlanet";
        place(settings.planet, playCentre_, 263, kPlanetDistance);
        settings.moons = {{audio, 265, [this] { showAudio(AudioCycle::advance()); }},
                          {info, 295, [this] { leave("Info"); }},
                          {instr, 325, [this] { leave("Instructions"); }}};
        info->name = "infoMoon", instr->name = "instructionsMoon";

        // game-service orbit
        Orbit service{"gameService", nullptr, {}, {0, 50}, {0, 50}, {250, 350}};
        auto ach = moon("a", true, pick(), "icon_achievements.gnp", 24, 24, 1);
        auto lead = moon("b", true, pick(), "icon_leaderboards.gnp", 24, 16);
        ach->name = "achievementsMoon", lead->name = "leaderboardsMoon";
        std::string icon;
        double iw = 0, ih = 0;
        // The simulator is treated like iOS for the icon and, below, for answering taps.
        if (platform.ios || simulator) {
            icon = "icon_game_center_new.gnp", iw = 38, ih = 39;
        } else if (platform.android) {
            icon = "icon_google_play_game_services.gnp", iw = 39, ih = 28;
        }
        service.planet = planet("b", ColorPalette::find("gameCenter"), icon, iw, ih);
        service.planet->name = "gameServicePlanet";
        service.answers = platform.ios || platform.android || simulator;
        place(service.planet, playCentre_, 315, kPlanetDistance);
        // When logged out, a tap only starts the login; the list takes another tap. The casts are
        // needed because the conditional operator wants both arms to be void.
        service.moons = {{ach, 295, [] { Achievements::isLoggedIn() ? (void)Achievements::showAchievements() : Achievements::logIn(); }},
                         {lead, 325, [] { Achievements::isLoggedIn() ? (void)Achievements::showLeaderboards() : Achievements::logIn(); }}};

        // news orbit
        Orbit news{"news", nullptr, {}, {0, 50, 150, 250}, {0, 50, 150, 250}, {250, 350, 350, 350}};
        auto fb = moon("c", true, ColorPalette::find("facebook"), "icon_facebook.gnp", 12, 24);
        auto tw = moon("a", false, ColorPalette::find("twitter"), "icon_twitter.gnp", 24, 20);
        auto gp = moon("b", false, ColorPalette::find("googlePlus"), "icon_google_plus.gnp", 24, 20);
        auto web = moon("c", false, ColorPalette::find("blog"), "icon_blog.gnp", 24, 24);
        fb->name = "facebookMoon", tw->name = "twitterMoon", gp->name = "googlePlusMoon", web->name = "websiteMoon";
        news.planet = planet("c", pick(), "icon_news.gnp", 39, 38);
        news.planet->name = "newsPlanet";
        place(news.planet, playCentre_, 7, kPlanetDistance);
        // The angles are 27 degrees apart, the last one past the full turn: 349 + 27 = 376, which
        // is 16.
        news.moons = {{fb, 295, [lang] { Links::open(Links::Page::facebook, lang); }},
                      {tw, 322, [lang] { Links::open(Links::Page::twitter, lang); }},
                      {gp, 349, [lang] { Links::open(Links::Page::googlePlus, lang); }},
                      {web, 16, [lang] { Links::open(Links::Page::website, lang); }}};
        settings.answers = news.answers = true;

        // drawing order: moons beneath their planet
        for (auto* o : {&settings, &service, &news}) {
            for (auto& m : o->moons) {
                insert(m.group);
                // The moons wait unseen at their planet's middle, the place from which tapPlanet
                // slides them out and to which it brings them back.
                m.group->x = o->planet->x, m.group->y = o->planet->y;
                m.group->alpha = 0;
                m.group->isVisible = false;
            }
            insert(o->planet);
            // The move empties the local orbit, so its planet and moons have to be inserted before
            // this.
            orbits_.push_back(std::move(*o));
        }
    }

    // Takes a random colour out of the pool, so no two buttons get the same entry. An empty pool
    // gives null, which makeButton reads as no tint.
    const ColorRecord* pick() {
        if (pool_.empty()) return nullptr;
        std::size_t i = static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(pool_.size())) - 1);
        picked_.push_back(pool_[i]);
        pool_.erase(pool_.begin() + static_cast<long>(i));
        // The pointer stays valid because a deque does not move its elements on push_back; in a
        // vector a later pick could leave it dangling.
        return &picked_.back();
    }

    // The letter chooses the picture, and iy shifts the icon down. Like planet below, this returns
    // a button that is in no group yet.
    engine::GroupPtr moon(const std::string& letter, bool mirrored, const ColorRecord* tint, const std::string& icon,
                          double iw, double ih, double iy = 0) {
        return makeButton(scope, nullptr, "moon_" + letter + "_filling.gnp", "moon_" + letter + "_outline.gnp", 32, tint,
                          mirrored, icon, iw, ih, 0, iy);
    }
    engine::GroupPtr planet(const std::string& letter, const ColorRecord* tint, const std::string& icon, double iw,
                            double ih) {
        return makeButton(scope, nullptr, "regular_planet_small_" + letter + "_filling.gnp",
                          "regular_planet_small_" + letter + "_outline.gnp", 64, tint, false, icon, iw, ih);
    }

    // The slogan hangs on the grass planet, so its tilt of -10 adds to the planet's -10 and it
    // appears at -20.
    void buildSlogan() {
        bool lite = flavor == Edition::lite;
        bool de = Localizer::language() == "de";
        double sx = de ? -28 : -20, sy = de ? -32 : -22;
        slogan_ = BitMapFonts::newString(grass_, lite ? "Free_Version_Slogan" : "Remove_Ads", sx, sy, 1.5,
                                         TextLayout::centered(), font_, lite ? 0.6 : 0.75, true, Anchor::Center);
        slogan_->rotation = -10;
        slogan_->name = "slogan";
        // The touch area takes its size from the text as laid out, so it fits either language. It
        // is a separate, almost invisible rectangle and keeps that size while the slogan pulses.
        auto b = slogan_->glyphBounds();
        sloganArea_ = newRect(grass_, sx, sy, b.xMax - b.xMin, b.yMax - b.yMin, Anchor::Center);
        sloganArea_->rotation = -10;
        sloganArea_->alpha = 0.01;
        sloganArea_->name = "sloganArea";
    }

    // The cross appears only together with the speaker: on shows the note, sound only the speaker,
    // off the speaker with the cross. audioIconOf names the same pictures and has to change along
    // with this.
    void showAudio(AudioSetting s) {
        audioNote_->isVisible = s == AudioSetting::on;
        audioSpeaker_->isVisible = s != AudioSetting::on;
        audioCross_->isVisible = s == AudioSetting::off;
    }

    void startMenu() {
        // A second run would attach each listener twice, so that one tap on a planet would count
        // as two.
        if (started_) return;
        started_ = true;
        if (titleStar_) MenuParts::spinForever(scope, titleStar_, 360, 40000);
        MenuParts::spinForever(scope, playSun_, 360, 40000);
        if (slogan_) pulse(-0.25);
        cow_->start();
        if (adverts_) AdNetwork::showBanner();
        scope.listen(play_, "touch", [this](engine::Event& e) {
            // input_ is tested here as well as in leave, so that a tap during a scene change
            // neither plays the sound nor counts for the achievement.
            if (e.phase == engine::TouchPhase::Ended && input_) {
                Achievements::update("beginners_luck", 1);
                Sound::play(Sfx::button);
                leave("GalaxySelection");
            }
            return true;
        });
        for (std::size_t i = 0; i < orbits_.size(); ++i) {
            // Captures the index rather than a reference; i and m are enough to find the orbit and
            // the moon at the time of the touch.
            scope.listen(orbits_[i].planet, "touch", [this, i](engine::Event& e) {
                if (e.phase == engine::TouchPhase::Ended) tapPlanet(i);
                return true;
            });
            for (std::size_t m = 0; m < orbits_[i].moons.size(); ++m)
                scope.listen(orbits_[i].moons[m].group, "touch", [this, i, m](engine::Event& e) {
                    auto& o = orbits_[i];
                    // While the moons are still moving, or closed, a touch on them is swallowed
                    // without effect.
                    if (e.phase == engine::TouchPhase::Ended && o.state == OrbitState::open && input_) {
                        Sound::play(Sfx::button);
                        o.moons[m].action();
                    }
                    return true;
                });
        }
        if (sloganArea_)
            scope.listen(sloganArea_, "touch", [](engine::Event& e) {
                // the slogan leads to the store on a touch that ends on it (never on a cancelled one)
                if (e.phase == engine::TouchPhase::Ended) {
                    Sound::play(Sfx::button);
                    goToAppstore();
                }
                return true;
            });
        scope.listen("touch", [this](engine::Event& e) {
            // A touch the system breaks off must not be taken for a swipe.
            if (e.phase == engine::TouchPhase::Cancelled) return true;
            return onSwipe(e, [this] { if (input_) leave("GalaxySelection"); }, {});
        });
        scope.listen("key", [this](engine::Event& e) {
            // not while a scene change runs (see the galaxy selection)
            if (e.keyPhase == engine::KeyPhase::Up && input_ && !engine::SceneManager::get().isChanging()) {
                // The main menu is where going back ends, so the back key closes the app.
                if (e.keyName == "back") engine::device::quit();
                else if (e.keyName == "return") {
                    Sound::play(Sfx::button);
                    leave("GalaxySelection");
                }
            }
            return true;
        });
    }

    // Each run changes the scale by the given amount over a second and then starts the next with
    // the sign reversed: -0.25, +0.25, and so on, so the size returns after every second run. The
    // weak pointer ends the chain once the slogan is gone.
    void pulse(double by) {
        std::weak_ptr<engine::DisplayObject> weak = slogan_;
        scope.to(slogan_, {{engine::Prop::XScale, by}, {engine::Prop::YScale, by}},
                 {.time = 1000, .easing = engine::easing::inOutQuad, .delta = true, .onComplete = [this, weak, by] {
                      if (weak.lock()) pulse(-by);
                  }});
    }

    // Opens a closed orbit or closes an open one, without touching the others, so several can be
    // open together. An orbit needs at least one moon: with none, no movement would end and the
    // state would stay at opening.
    void tapPlanet(std::size_t i) {
        auto& o = orbits_[i];
        if (!o.answers || !input_) return;
        if (o.state != OrbitState::closed && o.state != OrbitState::open) return; // moving: ignored
        Sound::play(Sfx::button);
        bool opening = o.state == OrbitState::closed;
        // Set before the movement starts, so that a further tap during it is ignored instead of
        // starting rival movements on the same moons.
        o.state = opening ? OrbitState::opening : OrbitState::closing;
        const std::size_t last = o.moons.size() - 1;
        for (std::size_t m = 0; m < o.moons.size(); ++m) {
            auto& moon = o.moons[m];
            moon.group->isVisible = true;
            // For a moon at 295 degrees the target is 74 * cos = 31 to the right of the planet and
            // 74 * sin = 67 above it; closing always aims at the planet's middle.
            double tx = opening ? o.planet->x + kMoonDistance * std::cos(moon.angle * kDeg) : o.planet->x;
            double ty = opening ? o.planet->y + kMoonDistance * std::sin(moon.angle * kDeg) : o.planet->y;
            std::function<void()> done;
            // One moon reports for all of them. It is the last in the list, which by the delays
            // and times is also the last to arrive.
            if (m == last)
                done = [this, i, opening] {
                    auto& orbit = orbits_[i];
                    orbit.state = opening ? OrbitState::open : OrbitState::closed;
                    // Hidden only now, since the moons must be seen while they travel back.
                    if (!opening)
                        for (auto& mm : orbit.moons) mm.group->isVisible = false;
                };
            scope.to(moon.group, {{engine::Prop::X, tx}, {engine::Prop::Y, ty}, {engine::Prop::Alpha, opening ? 1.0 : 0.0}},
                     {.time = opening ? 500 : o.closeTimes[m],
                      .delay = opening ? o.openDelays[m] : o.closeDelays[m],
                      .easing = opening ? engine::easing::outExpo : engine::easing::inExpo,
                      .onComplete = done});
        }
    }

    void leave(const std::string& scene) {
        // The first caller wins. Nothing in the menu sets input_ back to true, so after this the
        // play sun, planets, moons, swipes and keys stay silent until the scene is gone.
        if (!input_) return;
        input_ = false;
        cow_->stop();
        engine::SceneManager::get().switchScene(scene, engine::SceneEffect::Crossfade);
    }

    bool checkRating_ = false, ratingDue_ = false, adverts_ = false, started_ = false, input_ = true;
    FontPtr font_;
    engine::GroupPtr grass_, play_;
    std::shared_ptr<engine::Image> playSun_, titleStar_, audioNote_, audioSpeaker_, audioCross_;
    std::shared_ptr<BitMapText> slogan_;
    std::shared_ptr<engine::Rect> sloganArea_;
    engine::Point playCentre_;
    // Colours still free, and colours handed out. The second must remain a deque, as pick returns
    // pointers into it.
    std::vector<ColorRecord> pool_;
    std::deque<ColorRecord> picked_;
};

} // namespace

// Names the picture of a setting in words, without needing a built menu. The switch has no
// default, so a compiler can warn when a new setting is left out.
std::string audioIconOf(AudioSetting s) {
    switch (s) {
    case AudioSetting::soundOnly: return "speaker";
    case AudioSetting::off: return "speaker+cross";
    case AudioSetting::on: break;
    }
    return "note";
}

engine::GroupPtr create(const engine::SceneParams& params) {
    // Without the parameter the rating check is left out.
    auto m = std::make_shared<Menu>(params.flag("checkRatingDialog").value_or(false));
    m->name = "MainMenu";
    // Separate from the constructor because buildAll calls shared_from_this, which works only once
    // a shared pointer owns the menu.
    m->build();
    return m;
}

void registerScene() { engine::SceneManager::get().registerScene("MainMenu", create); }

} // namespace clovo::MainMenu
