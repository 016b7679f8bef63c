/*
 * Plays the opening story: a UFO visits some planets, beams up the grazing cow, crosses space and
 * drops the cow again before the title appears. Planets and the title live in the camera's world,
 * while the UFO and the floating cow live in a group in screen coordinates. build() makes the
 * parts, initVars() stacks them and starts step1(); from there each step starts the next from the
 * end of a tween, a pan or a wait, so cancelling these halts the story. It ends through goOn() or
 * goBack(), whichever comes first.
 */
#include "scripts/story/Intro.h"

#include "platform/Device.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/story/StoryParts.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Clovo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo::Intro {

using engine::Prop;
namespace ease = engine::easing;

// Works out the flight from the distance d that the UFO needs to reach the screen's centre. A
// quadratic ease-in over d in time T ends at speed 2d / T, and the camera takes over at that
// speed, so the change isn't seen.
Crossing crossing(double d, double width) {
    Crossing c;
    c.target = kWorldWidth - 2 * width;
    const double T = Crossing::kAccelerationMs;
    // The second value is a lower limit: it keeps the cruise from lasting longer than
    // kLongestCruiseMs when d is small.
    c.speed = std::max(2 * d / T, c.target / Crossing::kLongestCruiseMs);
    c.cruiseMs = c.target / c.speed;
    // Four bobs fill the acceleration and the cruise together, so the last one ends as braking
    // begins.
    c.bobMs = (c.cruiseMs + T) / 4;
    // Even braking from speed v takes v / a and covers v * v / (2a). With v = 2 and a = 0.001 that
    // is 2000 ms and 2000 units.
    c.brakeDistance = c.speed * c.speed / (2 * Crossing::kDeceleration);
    c.brakeMs = c.speed / Crossing::kDeceleration;
    return c;
}

// Pieces are placed by their left edges and centred as a row: -160 + 256 = 96, where the second
// piece starts. With a third piece 89 wide the row starts at -208.5, and the lite one ends at
// 119.5 + 89 = 208.5. The star sits 5 to the right of the second piece's left edge in each
// edition. An edition other than full and lite gets the free title.
TitleRow titleRow(Edition edition) {
    if (edition == Edition::full) return {{{"title_1.gnp", -160}, {"title_2.gnp", 96}}, 101, -12};
    const bool lite = edition == Edition::lite;
    return {{{"title_1.gnp", -208.5}, {"title_2.gnp", 47.5}, {lite ? "title_lite.gnp" : "title_free.gnp", lite ? 119.5 : 111.5}},
            52.5,
            -12};
}

namespace {

constexpr double kDeg = std::numbers::pi / 180;
// The cowbells ring a major chord: the root, the major third and the fifth.
constexpr double kThirdPitch = 1.2599210498948732; // 2^(1/3)
constexpr double kFifthPitch = 1.4983070768766815; // 2^(7/12)
constexpr double kIdleAgainMs = 5000;

// build() loads the sounds of this list, so a sound that a step plays has to be named here.
const std::vector<Sfx> kNeeds{Sfx::beam_in, Sfx::beam_out, Sfx::brake, Sfx::button, Sfx::cowbell, Sfx::fart_1,
                              Sfx::fart_2,  Sfx::fart_3,   Sfx::clovo, Sfx::space,  Sfx::ufo};

// Sets up the clouds that the scene's emitters have in common: 32 by 32, added to what lies behind
// and fading from full to nothing. Equal sizes are stored as a single value. The record comes back
// shared and open to change, which the sun and the black hole use to adjust it.
std::shared_ptr<EmitterRecord> cloudRecord(ParticleGroup group, double s1, double s2, ScaleMode mode,
                                           std::vector<std::string> colours, double range, double offset,
                                           double direction, double spread, Sequence sequence, double duration) {
    auto r = std::make_shared<EmitterRecord>();
    r->group = group;
    r->src = "particle_cloud";
    r->width = r->height = 32;
    r->scale = s1 == s2 ? std::vector<double>{s1} : std::vector<double>{s1, s2};
    r->scaleMode = mode;
    r->color = std::move(colours);
    r->radiusRange = range;
    r->offset = offset;
    r->directionAngle = direction;
    r->spreadAngle = spread;
    r->sequence = sequence;
    r->particleDuration = duration;
    r->initAlpha = 1, r->endAlpha = 0;
    r->blendMode = ParticleBlend::add;
    return r;
}

// The device may sleep again a while after the story: a plain platform timer, so that
// neither the scene's end nor a cancel of the manager's timers keeps it awake for ever.
void letDeviceSleepLater() {
    engine::timer::performWithDelay(kIdleAgainMs, [] { engine::device::setIdleTimer(true); });
}

// Anything composed into the camera scrolls with its layer; anything in story_ stays put on the
// screen unless it is moved. Positions must be converted when one has to meet the other.
class Screen : public StoryParts::StoryScene {
public:
    void report(nlohmann::json& out) const override {
        StoryScene::report(out);
        out["leaving"] = leaving_;
    }

    void build() {
        Sound::load(Sound::needs(kNeeds));
        // The world is two screens high: the journey runs through the upper half, and the title
        // waits in the middle of the lower one.
        H_ = 2 * screenHeight;
        cam_.initialize(self(), kWorldWidth, H_, Camera::middleFactorFor(kWorldWidth, H_),
                        Camera::backFactorFor(kWorldWidth, H_), "blue", 1.0);
        // Q_ is half a screen height, the level around which the middle layer's objects are
        // placed. B_ serves the same purpose for the back layer.
        Q_ = H_ / 4;
        B_ = cam_.backHeight / 2;
        particles_ = Particles::initialize();
        buildScenery();
        buildHomePlanet();
        story_ = std::make_shared<engine::Group>();
        story_->name = "story";
        ufo_ = std::make_shared<engine::Group>();
        ufo_->name = "ufo";
        // Added before the ship so that the ship covers the beam's upper end. The beam stays at
        // alpha 0 until step7().
        beam_ = StoryParts::place(ufo_, "ufo_beam.gnp", 64, 96, 0, 64.5);
        if (beam_) beam_->alpha = 0, beam_->name = "ufoBeam";
        newImageRect(ufo_, "ufo.gnp", 128, 50);
        ufo_->x = 800, ufo_->y = 20;
        // Starts at half size; step3() and step4() bring it to 0.75 and then to full size as it
        // comes closer.
        ufo_->setScale(0.5, 0.5);
        story_->insert(ufo_);
        ufoRecord_ = cloudRecord(ParticleGroup::back, 0.4, 0.6, ScaleMode::random, {"yellowGreen"}, 7, 10, 270, 90,
                                 Sequence::random, 2000);
        ufoPuffs_ = std::make_shared<engine::Group>();
        ufoPuffs_->name = "ufoPuffs";
        Particles::addEmitter(ufoPuffs_, ufoRecord_);
        letterbox_ = StoryParts::makeLetterbox();
        cover_ = StoryParts::makeCover();
    }

    void initVars() override {
        // Nobody touches the screen during the story, so the device is kept awake. goOn() and
        // goBack() give this back through letDeviceSleepLater().
        engine::device::setIdleTimer(false);
        cam_.compose(particles_[0]);
        cam_.compose(home_);
        cam_.compose(particles_[1]);
        cam_.compose(particles_[2]);
        cam_.compose(ufoPuffs_);
        // Later children are drawn on top: the story above the camera's world, the letterbox above
        // both, and the cover above everything.
        insert(story_);
        insert(letterbox_.group);
        insert(cover_);
        // The first exit counts as a skip, hence false; only step18() reports a natural end.
        startExits([this] { goOn(false); }, [this] { goBack(); });
        frame_ = engine::Runtime::addEventListener("enterFrame", [this](engine::Event& e) {
            onFrame(e);
            return false;
        });
        engine::Point f = cam_.getRelativePosition(0, H_ / 4);
        // The focus is set directly, without a pan, and applied at once so that the first picture
        // is already in place when the cover begins to lift.
        cam_.focusX = f.x, cam_.focusY = f.y;
        cam_.update();
        step1();
    }

    // stop() has done this already on the usual ways out. It is repeated here for a scene that is
    // removed in some other way, possibly before the bubble exists.
    void clean() override {
        exits_.end();
        frame_.reset();
        if (bubble_) bubble_->clean();
        if (grazer_) grazer_->stop();
    }

private:
    std::shared_ptr<engine::Group> self() { return std::static_pointer_cast<engine::Group>(shared_from_this()); }

    // ---- building

    engine::GroupPtr group(CameraLayer layer, double x, double y, const std::string& name) {
        auto g = std::make_shared<engine::Group>();
        g->x = x, g->y = y;
        g->name = name;
        cam_.compose(g, layer);
        return g;
    }

    engine::GroupPtr wormhole(CameraLayer layer, double x, double y, const std::string& name) {
        auto g = group(layer, x, y, name);
        const ColorRecord* c = ColorPalette::find("yellowOrange");
        StoryParts::tint(newImageRect(g, "wormhole_filling_back.gnp", 96, 96), "yellowOrange");
        // The front filling gets the complement of the back filling's colour. Without the picture
        // or the palette entry it is left untinted.
        if (auto front = newImageRect(g, "wormhole_filling_front.gnp", 96, 96); front && c) {
            ColorRecord k = ColorPalette::getComplement(*c);
            front->setFillColor(static_cast<float>(k.r), static_cast<float>(k.g), static_cast<float>(k.b));
        }
        newImageRect(g, "wormhole_outline.gnp", 96, 96);
        StoryParts::spin(scope, g, 360, 40000);
        return g;
    }

    // Each position is in its layer's own coordinates. The layers scroll at different speeds, so x
    // values can be compared only within one layer.
    void buildScenery() {
        using StoryParts::place, StoryParts::plant, StoryParts::spin, StoryParts::tintedPlanet;
        // the small regular planet with its smoking volcano
        smallPlanet_ = group(CameraLayer::Back, centerX, B_ - 48, "introSmallPlanet");
        tintedPlanet(smallPlanet_, "regular_planet_small_a", 64, 64, "violetRed");
        place(smallPlanet_, "blossom_c.gnp", 16, 16, 3, -2);
        // The last number turns the plant so that it stands away from the planet's centre: 0 at
        // the top, about 90 on the right, about 180 at the bottom. The tree at (0, 24) hangs below
        // the centre and is turned by 183.
        plant(smallPlanet_, "flower_e.gnp", 14, 32, -18, -15, -47);
        plant(smallPlanet_, "tree_b.gnp", 31, 32, 0, 24, 183);
        spin(scope, smallPlanet_, -360, 36000);
        Particles::addEmitter(smallPlanet_, cloudRecord(ParticleGroup::back, 0.1, 0.4, ScaleMode::increase, {"white"},
                                                        20, 38, 142, 5, Sequence::fixed, 500));
        // Smokes for 20 puffs, one every 200 ms, and then stops by itself. The timer holds the
        // planet weakly, so it doesn't keep it alive.
        scope.every(200, [w = std::weak_ptr(smallPlanet_)] { Particles::emit(w.lock()); }, 20);

        gasSmall_ = group(CameraLayer::Middle, 0.8 * screenWidth, Q_ + 64, "introGasPlanet");
        tintedPlanet(gasSmall_, "gas_planet_small_a", 64, 64, "greenYellow");
        spin(scope, gasSmall_, 360, 30000);

        // the sun, above its bubbling flare
        auto flare = group(CameraLayer::Front, 1300, centerY, "introSunFlare");
        auto sunRecord = cloudRecord(ParticleGroup::back, 0.25, 0.5, ScaleMode::random,
                                     {"yellow", "orangeYellow", "yellowOrange", "orange", "redOrange", "orangeRed"}, 64,
                                     96 / 2.0 - 16, 35, 20, Sequence::random, 1000);
        // The flare uses bubbles instead of clouds. They start 32 from the centre, inside the
        // sun's radius of 48, and so come out from behind its disc.
        sunRecord->src = "particle_bubble";
        sunRecord->angleStep = 10;
        sunRecord->fadeOutTime = 200;
        Particles::addEmitter(flare, sunRecord);
        spin(scope, flare, 360, 30000);
        scope.every(100, [w = std::weak_ptr(flare)] { Particles::emit(w.lock()); });
        auto sun = group(CameraLayer::Front, 1300, centerY, "introSun");
        newImageRect(sun, "sun_medium.gnp", 96, 96);
        spin(scope, sun, 360, 30000);

        auto rubber = group(CameraLayer::Middle, 1150, Q_ - 72, "introRubberPlanet");
        tintedPlanet(rubber, "rubber_planet_medium", 96, 96, "greenBlue");
        place(rubber, "blossom_c.gnp", 16, 16, 6, -23);
        place(rubber, "blossom_a.gnp", 16, 16, -5, 27);
        plant(rubber, "flower_c.gnp", 13, 32, -30, -25, -30);
        plant(rubber, "flower_b.gnp", 13, 32, -36, 20, -115);
        plant(rubber, "tree_c.gnp", 32, 28, 35, 25, 130);
        spin(scope, rubber, 360, 40000);

        wormhole(CameraLayer::Back, 950, B_ + 60, "introWormhole");

        auto gas = group(CameraLayer::Front, 3600, centerY - 60, "introMoonPlanet");
        tintedPlanet(gas, "gas_planet_medium_b", 96, 96, "deepRed");
        // The moon is a child of the planet's group, 96 from its centre, so the group's spin
        // carries it round the planet once in 20 seconds.
        auto moon = std::make_shared<engine::Group>();
        moon->x = -96;
        gas->insert(moon);
        tintedPlanet(moon, "moon_a", 32, 32, "yellow");
        spin(scope, gas, -360, 20000);

        // The black hole draws in its clouds among its own children: its layer scrolls
        // slower than the front layer, and clouds left there would tear away from it
        // while the camera crosses.
        auto hole = group(CameraLayer::Back, 1500, B_ + 46, "introBlackHole");
        // Only this inner group spins. The outer one holds the clouds and stays still, or they
        // would be swept round with the picture.
        auto holeImage = std::make_shared<engine::Group>();
        hole->insert(holeImage);
        newImageRect(holeImage, "black_hole.gnp", 128, 128);
        spin(scope, holeImage, 360, 30000);
        auto holeRecord = cloudRecord(ParticleGroup::own, 0.2, 0.2, ScaleMode::none, {"black", "white", "grey"},
                                      128 / 2.0 + 10, 0, 0, 360, Sequence::random, 2000);
        holeRecord->layer = ParticleLayer::front;
        holeRecord->angleStep = 10;
        // Turns the motion round, so the clouds run in towards the hole instead of away from it.
        holeRecord->inverted = true;
        Particles::addEmitter(hole, holeRecord);
        scope.every(200, [w = std::weak_ptr(hole)] { Particles::emit(w.lock()); });

        auto ringed = group(CameraLayer::Middle, 3500, Q_ - 90, "introRingedPlanet");
        // The body and the rings are separate groups because they turn in opposite directions, the
        // rings four times as fast.
        auto body = std::make_shared<engine::Group>();
        ringed->insert(body);
        tintedPlanet(body, "regular_planet_medium_c", 96, 96, "violet");
        place(body, "blossom_c.gnp", 16, 16, -3, 3);
        plant(body, "flower_a.gnp", 13, 32, 0, -36, 0);
        plant(body, "tree_a.gnp", 32, 24, 38, 5, 100);
        plant(body, "tree_b.gnp", 31, 32, -35, 25, 235);
        spin(scope, body, 360, 40000);
        auto rings = std::make_shared<engine::Group>();
        ringed->insert(rings);
        StoryParts::tint(newImageRect(rings, "ring_4.gnp", 224, 224), "yellowOrange");
        StoryParts::tint(newImageRect(rings, "ring_5.gnp", 256, 256), "yellowGreen");
        StoryParts::tint(newImageRect(rings, "ring_6.gnp", 288, 288), "orangeRed");
        // One quarter picture is drawn four times around its bottom left corner and mirrored by
        // the signs: (1, 1) is the upper right quarter, (-1, 1) the upper left, and so on round
        // the ring.
        for (auto [name, size] : {std::pair{"ring_4_inline.gnp", 97.0}, std::pair{"ring_6_outline.gnp", 144.0}})
            for (auto [sx, sy] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{-1, -1}, std::pair{1, -1}})
                if (auto q = newImageRect(rings, name, size, size, Anchor::BottomLeft)) q->setScale(sx, sy);
        spin(scope, rings, -360, 10000);

        wormhole(CameraLayer::Front, 6500, centerY + 55, "introWormhole2");

        auto cluster = group(CameraLayer::Middle, 4400, Q_ + 100, "introAsteroids");
        struct Rock {
            const char* image;
            double size, x, y, degrees, ms;
        };
        for (const Rock& r : {Rock{"asteroid_big_a.gnp", 32, 0, 0, -360, 20000}, Rock{"asteroid_big_b.gnp", 32, 20, 35, -360, 40000},
                              Rock{"asteroid_medium_c.gnp", 24, -25, 30, 360, 35000},
                              Rock{"asteroid_small_a.gnp", 16, -15, -40, 360, 25000},
                              Rock{"asteroid_small_b.gnp", 16, -40, 0, -360, 42000}})
            spin(scope, place(cluster, r.image, r.size, r.size, r.x, r.y), r.degrees, r.ms);
        // The whole cluster drifts up and to the left by 5 units a second each way while its rocks
        // keep turning on their own.
        scope.to(cluster, {{Prop::X, -500}, {Prop::Y, -500}}, {.time = 100000, .delta = true});

        // The title's x is only a start value: step16() moves it under the camera before showing
        // it.
        title_ = group(CameraLayer::Front, 0, 1.5 * screenHeight, "introTitle");
        title_->isVisible = false;
        TitleRow row = titleRow(flavor);
        for (const auto& [image, x] : row.images) {
            // The third piece, lite or free, is 89 wide; a picture with another width would need
            // its own case here.
            double w = image == "title_1.gnp" ? 256 : image == "title_2.gnp" ? 64 : 89;
            place(title_, image, w, 52, x, 0, 0, Anchor::CenterLeft);
        }
        spin(scope, place(title_, "star_big.gnp", 16, 15, row.starX, row.starY), 360, 40000);
    }

    void buildHomePlanet() {
        home_ = StoryParts::homePlanet();
        home_->name = "introHomePlanet";
        home_->x = 120, home_->y = centerY + 55;
        // The story draws its own shadow and turns off the cow's, because step8() has to shrink it
        // while the cow rises.
        shadow_ = StoryParts::place(home_, "clovo_shadow_small.gnp", 40, 16, -3, -10, 5);
        if (shadow_) shadow_->alpha = 0.75, shadow_->name = "introShadow";
        SeatedCow::Options o;
        o.variant = CowVariant::small;
        o.figureParent = home_;
        o.figureY = -30;
        o.tailX = -13, o.tailY = 2;
        o.christmas = checkChristmas();
        o.pullable = false;
        o.shadow = false;
        grazer_ = SeatedCow::create(o);
        grazer_->figure()->name = "introGrazingCow";
        grazer_->head()->removeEventListeners("touch"); // a swipe may begin on it
        grazer_->figure()->insert(0, grazer_->tail()); // behind the body
        auto collar = std::make_shared<engine::Group>();
        collar->name = "introCollar";
        collar->y = 6;
        collar->setScale(0.6, 0.6);
        // Three bells hang on the lower half of a circle of radius 6, each turned outwards. At 135
        // degrees a bell sits at about (-4.2, 4.2), turned by 45; the middle one hangs straight
        // down at (0, 6).
        for (double a : {135.0, 90.0, 45.0})
            StoryParts::place(collar, "cowbell_small.gnp", 14, 16, 6 * std::cos(a * kDeg), 6 * std::sin(a * kDeg), a - 90,
                              Anchor::TopCenter);
        grazer_->headGroup()->insert(0, collar); // behind the head
        grazer_->startSwing();
    }

    // ---- per frame

    void onFrame(const engine::Event& e) {
        // No time has passed at the first frame, as there is none before it to measure from.
        const double dt = lastFrame_ < 0 ? 0 : e.time - lastFrame_;
        lastFrame_ = e.time;
        cam_.update();
        // The cow's time runs in sixtieths of a second: a frame of 16.7 ms counts as about 1.
        // Before step14() there is no floating cow to update.
        if (floating_) floating_->update(std::nullopt, dt * 0.06);
    }

    // ---- the story

    void wait(double ms, std::function<void()> then) { scope.after(ms, std::move(then)); }
    // Moves the UFO in screen coordinates. Without s it keeps its present size.
    void fly(double x, double y, double ms, std::optional<double> s, std::function<void()> then) {
        std::vector<engine::TweenProp> props{{Prop::X, x}, {Prop::Y, y}};
        if (s) props.push_back({Prop::XScale, *s}), props.push_back({Prop::YScale, *s});
        scope.to(ufo_, props, {.time = ms, .easing = ease::inOutQuad, .onComplete = std::move(then)});
    }
    void fade(const engine::DisplayPtr& o, double alpha, double ms, std::function<void()> then = {}) {
        scope.to(o, {{Prop::Alpha, alpha}}, {.time = ms, .easing = ease::inOutQuad, .onComplete = std::move(then)});
    }

    // Once round a circle of radius r whose centre lies r below the UFO, to the left first,
    // in four quarters; then a pause.
    void circle(double r, std::function<void()> then, int quarter = 0) {
        // Each quarter starts the next one when its rotation tween ends; after the fourth comes
        // the pause. A full circle takes 1200 ms, plus 200 ms of rest.
        if (quarter == 4) {
            wait(200, std::move(then));
            return;
        }
        struct Quarter {
            double dx, dy;
            bool xOut; // x eases out (and y in), or the other way round
        };
        // A sine ease-out on one axis with a sine ease-in on the other traces a quarter circle.
        // With r = 55 the UFO passes (-55, 55), (0, 110) and (55, 55), counted from its start, and
        // comes back to (0, 0).
        static constexpr Quarter kQuarters[4] = {{-1, 1, true}, {1, 1, false}, {1, -1, true}, {-1, -1, false}};
        const Quarter& q = kQuarters[quarter];
        scope.to(ufo_, {{Prop::X, q.dx * r}}, {.time = 300, .easing = q.xOut ? ease::outSine : ease::inSine, .delta = true});
        scope.to(ufo_, {{Prop::Y, q.dy * r}}, {.time = 300, .easing = q.xOut ? ease::inSine : ease::outSine, .delta = true});
        // These angles are absolute, from -90 to -360, so the UFO must begin at rotation 0. That
        // is why the step after a circle first sets it back: -360 looks the same, but a tween from
        // there to -90 would turn the wrong way.
        scope.to(ufo_, {{Prop::Rotation, -90.0 * (quarter + 1)}},
                 {.time = 300, .onComplete = [this, r, then = std::move(then), quarter] { circle(r, then, quarter + 1); }});
    }

    // The planet scrolls with the camera and the UFO doesn't, so the planet's place is first taken
    // to the foreground and then to the screen.
    engine::Point homeOnScreen() const {
        engine::Point p = cam_.getForegroundPosition(*home_);
        return cam_.getScreenPosition(p.x, p.y);
    }

    void step1() {
        begin(1);
        Sound::play(Sfx::space, {.volume = 0.2, .loops = -1, .fadeIn = 5000});
        fade(cover_, 0, 5000, [this] { wait(2000, [this] { step2(); }); });
    }

    // The UFO stops 55 above the planet and then flies a circle of radius 55, so the planet is the
    // centre of the loop. The next two steps pair 64 and 100 in the same way.
    void step2() {
        begin(2);
        Sound::play(Sfx::ufo, {.volume = 0.5, .loops = -1, .fadeIn = 5000});
        engine::Point p = cam_.getForegroundPosition(*smallPlanet_);
        fly(p.x, p.y - 55, 2000, std::nullopt, [this] { circle(55, [this] { step3(); }); });
    }

    void step3() {
        begin(3);
        ufo_->rotation = 0;
        engine::Point p = cam_.getForegroundPosition(*gasSmall_);
        fly(p.x, p.y - 64, 1000, 0.75, [this] { circle(64, [this] { step4(); }); });
    }

    void step4() {
        begin(4);
        ufo_->rotation = 0;
        engine::Point p = homeOnScreen();
        fly(p.x, p.y - 100, 1000, 1.0, [this] { circle(100, [this] { step5(); }); });
    }

    void step5() {
        begin(5);
        ufo_->rotation = 0;
        Sound::stop(Sfx::ufo, {.fade = 1000});
        // Leaves by the left edge and waits out of sight for a second, then step6() brings it back
        // for the cow.
        fly(-200, ufo_->y, 1000, std::nullopt, [this] { wait(1000, [this] { step6(); }); });
    }

    void step6() {
        begin(6);
        Sound::play(Sfx::ufo, {.volume = 0.5, .loops = -1, .fadeIn = 1000});
        engine::Point p = homeOnScreen();
        // The beam hangs from 16.5 to 112.5 below the ship's centre, so at a height of 110 it just
        // reaches the planet's centre.
        fly(p.x, p.y - 110, 1000, std::nullopt, [this] { step7(); });
    }

    void step7() {
        begin(7);
        Sound::play(Sfx::beam_in);
        fade(beam_, 1, 500, [this] { step8(); });
    }

    void step8() {
        begin(8);
        Sound::play(Sfx::clovo);
        if (shadow_)
            scope.to(shadow_, {{Prop::XScale, 0}, {Prop::YScale, 0}, {Prop::Alpha, 0}}, {.time = 1000, .easing = ease::inQuad});
        // The cow is pulled thin and long while it rises and fades. The story goes on from this
        // tween; the shadow shrinks beside it in the same time.
        scope.to(grazer_->figure(), {{Prop::Y, -90}, {Prop::XScale, 0.5}, {Prop::YScale, 1.5}, {Prop::Alpha, 0}},
                 {.time = 1000, .easing = ease::inQuad, .onComplete = [this] { step9(); }});
    }

    void step9() {
        begin(9);
        // The swing is stopped before the figure leaves the stage. grazer_ itself stays set, so
        // stop() and clean() can still call it.
        grazer_->stop();
        grazer_->figure()->removeSelf();
        fade(beam_, 0, 500, [this] { step10(); });
    }

    void step10() {
        begin(10);
        // Measured from where the UFO is now, because the speed must fit the distance that it
        // really has to cover.
        crossing_ = crossing(centerX - ufo_->x, screenWidth);
        scope.to(ufo_, {{Prop::X, centerX}},
                 {.time = Crossing::kAccelerationMs, .easing = ease::inQuad, .onComplete = [this] {
                      // Once the UFO reaches the centre it stays there and the world moves
                      // instead, at an even speed and with no ease at the start, so the flight
                      // seems to go on unchanged.
                      cam_.moveTo({crossing_.target, centerY}, PanEase::Linear, crossing_.cruiseMs, [this] { step11(); });
                  }});
        bob(0);
    }

    // Up and down through the crossing: four bobs; the cow's farts come with the last one.
    void bob(int n) {
        if (n == 4) return;
        if (n == 3) {
            scope.every(250, engine::TimerFn([this](const engine::TimerEvent& e) {
                             static constexpr Sfx kFarts[] = {Sfx::fart_1, Sfx::fart_2, Sfx::fart_3};
                             // Runs 1, 6 and 11 of the 16 play a sound, and count / 5 gives 0, 1
                             // and 2 for them. At 250 ms a run they fall at 0.25, 1.5 and 2.75
                             // seconds, while every run leaves a cloud.
                             if (e.count % 5 == 1 && e.count <= 11) Sound::play(kFarts[e.count / 5]);
                             puff();
                         }),
                        16);
        }
        scope.to(ufo_, {{Prop::Y, centerY + (n % 2 == 0 ? 50 : -50)}},
                 {.time = crossing_.bobMs, .easing = ease::inOutQuad, .onComplete = [this, n] { bob(n + 1); }});
    }

    // A green cloud where the UFO is, left behind in the world as the camera moves on.
    void puff() {
        // The UFO's place is relative to story_, so both offsets are added to get the screen
        // position before it is converted to the world.
        engine::Point w = cam_.getWorldPosition(story_->x + ufo_->x, story_->y + ufo_->y);
        ufoPuffs_->x = w.x, ufoPuffs_->y = w.y;
        ufoPuffs_->rotation = ufo_->rotation;
        Particles::emit(ufoPuffs_);
    }

    void step11() {
        begin(11);
        const double ms = crossing_.brakeMs;
        // A quadratic ease-out over this distance and time begins at 2 * brakeDistance / brakeMs,
        // which equals the cruising speed, so the camera slows down without a jerk.
        cam_.moveTo({cam_.focusX + crossing_.brakeDistance, cam_.focusY}, ease::outQuad, ms, [this] { step12(); });
        Sound::play(Sfx::brake);
        // Tips the ship by 30 degrees about its right edge, 64 from its centre. The centre then
        // moves by 2 * 64 * sin(15 degrees), about 33.1, in a direction of 75 degrees: 8.6 to the
        // right and 32 up. The right edge ends where it was.
        const double s = 128 * std::sin(15 * kDeg);
        scope.to(ufo_, {{Prop::Rotation, 30}, {Prop::X, std::cos(75 * kDeg) * s}, {Prop::Y, -std::sin(75 * kDeg) * s}},
                 {.time = ms, .easing = ease::inOutQuad, .delta = true});
    }

    // Swings back upright and settles 50 above the centre line, which leaves room below for the
    // beam.
    void step12() {
        begin(12);
        scope.to(ufo_, {{Prop::X, centerX}, {Prop::Y, centerY - 50}, {Prop::Rotation, 0}},
                 {.time = 250, .easing = ease::inOutQuad, .onComplete = [this] { step13(); }});
    }

    void step13() {
        begin(13);
        Sound::play(Sfx::beam_out);
        fade(beam_, 1, 500, [this] { step14(); });
    }

    // Spins on by a full turn over 5 to 7.5 s, drawn anew for every turn.
    void tumble(const engine::DisplayPtr& o) {
        // The turn is relative, so each one goes on from the angle reached. The weak pointer ends
        // the chain once the object is gone.
        scope.to(o, {{Prop::Rotation, 360}}, {.time = static_cast<double>(engine::looks::random(5000, 7500)), .delta = true,
                                              .onComplete = [this, w = std::weak_ptr(o)] {
                                                  if (auto p = w.lock()) tumble(p);
                                              }});
    }

    void step14() {
        begin(14);
        // The cow and the bells all start here, just below the ship's centre.
        const double x0 = ufo_->x, y0 = ufo_->y + 15;
        floating_ = Clovo::create(x0, y0, {}, true);
        floating_->name = "introFloatingCow";
        floating_->jumpingJack(1);
        std::vector<engine::DisplayPtr> drifters{floating_};
        for (int i = 0; i < 3; ++i) {
            engine::DisplayPtr bell = newImageRect(story_, "cowbell_small.gnp", 14, 16);
            if (!bell) bell = newRect(story_, 0, 0, 14, 16, Anchor::Center); // art missing: the story goes on
            bell->name = "introBell" + std::to_string(i + 1);
            bells_.push_back(bell);
            drifters.push_back(bell);
        }
        // Inserted after the bells and so drawn over them. The ship is then brought to the front,
        // so that everything comes out from under it.
        story_->insert(floating_);
        for (auto& o : drifters) {
            o->x = x0, o->y = y0;
            o->alpha = 0;
            // The same thin, long and invisible shape in which step8() left the cow; out() brings
            // it back to normal.
            o->setScale(0.5, 1.5);
            o->rotation = engine::looks::random(0, 360);
            tumble(o);
        }
        ufo_->toFront();
        auto out = [](double x, double y) {
            return std::vector<engine::TweenProp>{{Prop::X, x}, {Prop::Y, y}, {Prop::XScale, 1}, {Prop::YScale, 1}, {Prop::Alpha, 1}};
        };
        // A slow glide of 40 seconds to a point beyond the screen's edge, so the bells keep moving
        // through the scenes that follow.
        auto drift = [this](const engine::DisplayPtr& o, double x, double y) {
            scope.to(o, {{Prop::X, x}, {Prop::Y, y}}, {.time = 40000});
        };
        auto ring = [this, out](int bell, double pitch, double x, double y, std::function<void()> then) {
            Sound::play(Sfx::cowbell, {.pitch = pitch});
            scope.to(bells_[bell], out(x, y), {.time = 333, .easing = ease::inQuad, .onComplete = std::move(then)});
        };
        // The stages are written last to first because each lambda copies the one that follows it.
        // They run as bell 0, second, third and last: when a bell is out it starts to drift and
        // the next one rings.
        auto last = [this, drift] {
            drift(bells_[2], centerX - 64, screenBottom + 64);
            fade(beam_, 0, 500, [this] {
                Sound::stop(Sfx::ufo, {.fade = 2000});
                scope.to(ufo_, {{Prop::X, centerX + 128}, {Prop::Y, screenTop - 128}},
                         {.time = 1000, .easing = ease::inOutQuad, .onComplete = [this] { ufo_->removeSelf(); }});
            });
        };
        auto third = [this, drift, ring, last, x0, y0] {
            drift(bells_[1], screenLeft - 64, centerY - 64);
            ring(2, kFifthPitch, x0 + 20, y0 + 65, last);
        };
        auto second = [this, drift, ring, third, x0, y0] {
            drift(bells_[0], screenRight + 64, centerY + 24);
            ring(1, kThirdPitch, x0 - 23, y0 + 50, third);
        };
        // From here two branches run side by side. The cow's glide of 2500 ms leads to step15();
        // the three bells, the fading beam and the ship's departure take 3 * 333 + 500 + 1000 =
        // 2499 ms and start no further step.
        scope.to(floating_, out(x0 - 24, y0 + 82),
                 {.time = 1000, .easing = ease::inQuad, .onComplete = [this, ring, second, x0, y0] {
                      scope.to(floating_, {{Prop::X, centerX - 57}, {Prop::Y, centerY + 38}},
                               {.time = 2500, .easing = ease::outQuad, .onComplete = [this] { step15(); }});
                      ring(0, 1, x0 + 24, y0 + 45, second);
                  }});
    }

    void step15() {
        begin(15);
        const double tx = centerX + 56, ty = centerY - 38;
        bubble_ = ThoughtBubbles::create(story_, floating_->x + 10, floating_->y - 10, tx, ty, "small", [this] {
            auto picture = StoryParts::homePlanet();
            picture->name = "introHomeThought";
            picture->setScale(0.85, 0.85);
            picture->alpha = 0;
            // The callback works through bubble_, so it relies on being run after create() has
            // returned and the member is set.
            bubble_->mainBubble->insert(picture);
            StoryParts::spin(scope, picture, 360, 40000);
            scope.to(picture, {{Prop::Alpha, 1}}, {.time = 1000, .onComplete = [this] { wait(2500, [this] { step16(); }); }});
        });
        bubble_->name = "introThought";
    }

    void step16() {
        begin(16);
        // The title is placed at the camera's x, so the pan goes straight down.
        title_->x = cam_.focusX;
        title_->isVisible = true;
        const double rise = title_->y - cam_.focusY;
        cam_.moveTo({title_->x, title_->y}, PanEase::InOut, 5000, [this] { wait(2000, [this] { step17(); }); });
        // The story lies outside the camera's world and must be moved by hand: up by as much as
        // the camera goes down and in the same time, so the cow and its thought leave the picture
        // with the scenery.
        scope.to(story_, {{Prop::Y, story_->y - rise}}, {.time = 5000, .easing = ease::inOutQuad});
    }

    void step17() {
        begin(17);
        Sound::stop(Sfx::space, {.fade = 3000});
        fade(cover_, 1, 3000, [this] { step18(); });
    }

    void step18() {
        begin(18);
        // The story and the world are hidden behind the closed cover, so they can't show through
        // while goOn() fades the scene out.
        story_->isVisible = false;
        if (auto root = cam_.root()) root->isVisible = false;
        goOn(true);
    }

    // ---- ways out

    // Ends the story wherever it stands: no handler, sound, tween or timer of it goes on.
    void stop() {
        // The exits go first, so that no input can start another way out while the rest is being
        // stopped. The cancel at the end breaks the chain of steps, since their callbacks hang on
        // the manager's tweens and timers.
        exits_.end();
        frame_.reset(); // the level scene takes the camera over while the change runs
        Sound::cancelAll();
        if (grazer_) grazer_->stop();
        if (bubble_) bubble_->clean();
        engine::TweenTimerManager::get().cancelAll();
    }

    void goOn(bool natural) {
        // Shared with goBack(), so a skip, the back way and the natural end can't change the scene
        // twice.
        if (leaving_) return;
        leaving_ = true;
        stop();
        if (!natural) letDeviceSleepLater();
        auto loading = LoadingScreen::create();
        loading->alpha = 0;
        // Plain platform tweens: the manager's cancel above (or any later one) leaves them be.
        engine::tween::to(self(), {{Prop::Alpha, 0}}, {.time = 200});
        // The loading screen is faded in over the scene first and the change then needs no effect
        // of its own. After a natural end the sleep timer starts only here, 200 ms later than
        // after a skip.
        engine::tween::to(loading, {{Prop::Alpha, 1}}, {.time = 200, .onComplete = [natural] {
                                                            if (natural) letDeviceSleepLater();
                                                            engine::SceneManager::get().switchScene("GamePlay",
                                                                                                    engine::SceneEffect::None);
                                                        }});
    }

    void goBack() {
        if (leaving_) return;
        leaving_ = true;
        stop();
        letDeviceSleepLater();
        engine::SceneParams p;
        // Tells the level selection which galaxy to open with.
        p.set("galaxyIndex", 1);
        engine::SceneManager::get().switchScene(p, "LevelSelection", engine::SceneEffect::Fade);
    }

    // The camera is shared with the level scene, so this scene must let go of its frame handler
    // before that one takes over.
    Camera& cam_ = Camera::get();
    double H_ = 0, Q_ = 0, B_ = 0;
    std::array<engine::GroupPtr, 3> particles_;
    engine::GroupPtr smallPlanet_, gasSmall_, home_, title_, story_, ufo_, ufoPuffs_;
    std::shared_ptr<engine::Image> beam_, shadow_;
    std::shared_ptr<EmitterRecord> ufoRecord_;
    std::shared_ptr<SeatedCow> grazer_;
    ClovoPtr floating_;
    std::vector<engine::DisplayPtr> bells_;
    std::shared_ptr<ThoughtBubble> bubble_;
    engine::Subscription frame_;
    // A negative value means that no frame has been seen yet; onFrame() tests for it.
    double lastFrame_ = -1;
    Crossing crossing_;
};

} // namespace

engine::GroupPtr create(const engine::SceneParams&) {
    auto s = std::make_shared<Screen>();
    s->name = "Intro";
    s->build();
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("Intro", create); }

} // namespace clovo::Intro
