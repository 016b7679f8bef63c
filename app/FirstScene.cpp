/*
 * Draws an animated space scene from plain shapes and offers it to the scene manager through a
 * factory. initVars reads the content size, builds sky, planets and cow in that order, because
 * later children lie over earlier ones, and then starts the timer for shooting stars. Endless
 * motion works by chaining: a finished tween or timer starts its successor from its own callback.
 * Tween callbacks that go on with an object hold it weakly, so a chain ends when its object is
 * gone. The wide glows are rendered into a texture once rather than on every frame.
 */
#include "app/FirstScene.h"

#include <cmath>
#include <vector>

#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "platform/Timer.h"
#include "platform/Tween.h"

namespace clovo {

using namespace engine;

namespace {

constexpr Color kInk{0.10f, 0.08f, 0.14f, 1};
constexpr Color kCowWhite{0.98f, 0.97f, 0.94f, 1};
constexpr Color kSpot{0.16f, 0.13f, 0.18f, 1};
constexpr Color kPink{1.0f, 0.70f, 0.75f, 1};
constexpr Color kHoof{0.32f, 0.26f, 0.28f, 1};

// Hands the object back with its own type, so callers can go on configuring it, as buildSky does
// with setAnchor on the backdrop.
template <class T> std::shared_ptr<T> place(const GroupPtr& parent, std::shared_ptr<T> obj, double x, double y) {
    obj->x = x, obj->y = y;
    parent->insert(obj);
    return obj;
}

// With outline 0 neither stroke nor strokeWidth is touched, so the shape keeps what it was made
// with.
std::shared_ptr<Circle> circle(const GroupPtr& g, double x, double y, double r, Color fill, double outline = 0) {
    auto c = place(g, make<Circle>(r), x, y);
    c->fill = fill;
    if (outline > 0) c->stroke = kInk, c->strokeWidth = outline;
    return c;
}

std::shared_ptr<RoundedRect> rounded(const GroupPtr& g, double x, double y, double w, double h, double r, Color fill,
                                     double outline = 0) {
    auto o = place(g, make<RoundedRect>(w, h, r), x, y);
    o->fill = fill;
    if (outline > 0) o->stroke = kInk, o->strokeWidth = outline;
    return o;
}

// A soft round glow: full colour in the middle fading to nothing at the rim.
class Glow : public CustomDrawable {
public:
    // The size is the full diameter because draw works in a box from 0 to 2 * r, with the centre
    // at (radius, radius).
    Glow(double r, Color c) : radius(r), color(c) { width = height = 2 * r; }
    double radius;
    Color color;
    // Builds a fan of 40 triangles around vertex 0. The centre carries the full alpha and the rim
    // alpha 0, and blending between the vertex colours gives the soft falloff. Each point goes
    // through toContent, so a scaled glow becomes an ellipse.
    void draw(Renderer& r, const Affine& toContent, float alpha) override {
        constexpr int kSegments = 40;
        Renderer::Vertex v[kSegments + 1];
        int idx[kSegments * 3];
        Color centre = color, rim = color;
        centre.a *= alpha;
        rim.a = 0;
        v[0].pos = toContent.apply({radius, radius});
        v[0].color = centre;
        for (int i = 0; i < kSegments; ++i) {
            double a = 2 * M_PI * i / kSegments;
            v[i + 1].pos = toContent.apply({radius + radius * std::cos(a), radius + radius * std::sin(a)});
            v[i + 1].color = rim;
            idx[3 * i] = 0;
            idx[3 * i + 1] = i + 1;
            // Rim vertices are numbered 1 to 40 and the modulo closes the ring: i = 39 gives 40 %
            // 40 + 1 = 1, so the last triangle is 0, 40, 1.
            idx[3 * i + 2] = (i + 1) % kSegments + 1;
        }
        r.drawTriangles(nullptr, v, kSegments + 1, idx, kSegments * 3);
    }
};

// The sky's soft glows never change but fill the screen several times over; they are drawn
// once into a picture over the background colour, and the picture is shown every frame.
class GlowBackdrop : public CustomDrawable {
public:
    GlowBackdrop(GroupPtr glows, double w, double h) : glows_(std::move(glows)) { width = w, height = h; }
    void draw(Renderer& r, const Affine& toContent, float alpha) override {
        // Rendered on the first draw, and again whenever the texture is no longer valid. Rendering
        // this late matters: buildSky goes on adding glows and halos to the group after the
        // backdrop has been constructed.
        if (!picture_ || !picture_->valid()) picture_ = r.renderToTexture(*glows_, Stage::get().background);
        // Without a texture nothing is drawn this time, and the next draw tries again.
        if (!picture_) return;
        const auto& m = Stage::get().metrics();
        // The quad is sized from the device target, converted to content units: 960 pixels at 2
        // pixels per unit make 480 units.
        double w = r.config().deviceWidth / m.pixelsPerUnit, h = r.config().deviceHeight / m.pixelsPerUnit;
        Point c[4] = {toContent.apply({0, 0}), toContent.apply({w, 0}), toContent.apply({w, h}),
                      toContent.apply({0, h})};
        r.drawQuad(picture_, nullptr, c, {1, 1, 1, 1}, alpha);
    }

private:
    // Not inserted into the scene; these glows reach the screen only through picture_.
    GroupPtr glows_;
    std::shared_ptr<Texture> picture_;
};

class FirstScene : public Scene {
public:
    void initVars() override;
    void clean() override;
    // How often the cow has turned its somersault so far.
    void report(nlohmann::json& out) const override { out["somersaults"] = somersaults_; }

private:
    // Everything below runs through the scene's scope: it all stops when the scene is left.
    void buildSky(double w, double h);
    void buildPlanets(double w, double h);
    void buildCow(double w, double h);
    // Animates one property between a and b for ever, there and back.
    void swing(const DisplayPtr& obj, Prop prop, double a, double b, double ms, Easing ease);
    void twinkle(const std::shared_ptr<Circle>& star);
    void blinkLater();
    void shootingStarLater();

    // One group per eye, filled by buildCow and read by blinkLater.
    std::vector<DisplayPtr> eyes_;
    GroupPtr sky_, cow_;
    // Replaced in initVars before anything is built; shootingStarLater still reads them long
    // afterwards.
    double w_ = 480, h_ = 320;
    // True from an accepted tap until the turn has finished; taps in between are swallowed and not
    // counted.
    bool spinning_ = false;
    // Raised when a turn starts, so one still running is included.
    int somersaults_ = 0;
};

// Runs one leg to b, then calls itself with a and b exchanged, so a full cycle takes 2 * ms.
// Nothing sets the property to a beforehand: the moon is placed at y 62, goes to 66 first and only
// then swings between 58 and 66.
void FirstScene::swing(const DisplayPtr& obj, Prop prop, double a, double b, double ms, Easing ease) {
    TweenOptions opt;
    opt.time = ms;
    opt.easing = ease;
    // A strong pointer in the callback would keep the object alive for as long as the tween
    // exists.
    std::weak_ptr<DisplayObject> weakObj = obj;
    opt.onComplete = [this, weakObj, prop, a, b, ms, ease] {
        if (auto o = weakObj.lock()) swing(o, prop, b, a, ms, ease);
    };
    scope.to(obj, {{prop, b}}, opt);
}

// Dims the star to a quarter of its alpha, brings it back and starts over with new random times:
// 0.8 goes to 0.2 and returns to 0.8. The alpha found on entry counts as full brightness, so the
// next round may start only after the return leg; started earlier, the star would get darker round
// by round.
void FirstScene::twinkle(const std::shared_ptr<Circle>& star) {
    double base = star->alpha;
    TweenOptions opt;
    opt.time = 900 + engine::random(0, 1600);
    opt.delay = engine::random(0, 3000);
    opt.easing = easing::inOutSine;
    std::weak_ptr<Circle> weakStar = star;
    opt.onComplete = [this, weakStar, base] {
        auto st = weakStar.lock();
        if (!st) return;
        TweenOptions back;
        back.time = 700 + engine::random(0, 900);
        back.easing = easing::inOutSine;
        back.onComplete = [this, weakStar] {
            if (auto st2 = weakStar.lock()) twinkle(st2);
        };
        scope.to(st, {{Prop::Alpha, base}}, back);
    };
    scope.to(star, {{Prop::Alpha, base * 0.25}}, opt);
}

void FirstScene::buildSky(double w, double h) {
    sky_ = make<Group>();
    sky_->name = "firstSceneSky";
    insert(sky_);
    // The deep blue of space is the stage's background colour; the purple towards the
    // bottom is one glow stretched across the screen. The glows go into the backdrop's
    // picture, the stars twinkle above it.
    Stage::get().background = {0.025f, 0.03f, 0.09f, 1};
    auto glowLayer = make<Group>();
    // Goes into sky_ before the stars so that they lie on top of it.
    place(sky_, make<GlowBackdrop>(glowLayer, w, h), 0, 0)->setAnchor(0, 0);
    // The centre lies just below the bottom edge: at 480 x 320 it is at y 336, and the radius of
    // 240 shrinks to 180 vertically.
    auto dusk = place(glowLayer, make<Glow>(w * 0.5, Color{0.10f, 0.06f, 0.22f, 0.9f}), w * 0.5, h * 1.05);
    dusk->yScale = 0.75;
    // Soft nebula glows: large, faint, overlapping discs.
    struct Spot {
        // x and y are fractions of the screen while r is in content units: at 480 x 320 the first
        // spot lies at (86.4, 80) with radius 120.
        double x, y, r;
        Color c;
    };
    const Spot glows[] = {
        {0.18, 0.25, 120, {0.35f, 0.20f, 0.55f, 0.10f}}, {0.30, 0.35, 80, {0.45f, 0.25f, 0.60f, 0.08f}},
        {0.78, 0.20, 140, {0.15f, 0.30f, 0.60f, 0.09f}}, {0.60, 0.75, 110, {0.20f, 0.45f, 0.55f, 0.06f}},
    };
    for (const auto& g : glows) {
        Color c = g.c;
        // Strengthens the listed alphas; 0.10 becomes 0.22.
        c.a *= 2.2f;
        place(glowLayer, make<Glow>(g.r, c), g.x * w, g.y * h);
    }
    // Stars: many small, a few brighter with a halo.
    for (int i = 0; i < 90; ++i) {
        double r = 0.5 + engine::random() * 1.1;
        // Stays below 0.25, which lowers green to 0.9 and blue to 0.75 at the most.
        float warm = static_cast<float>(engine::random() * 0.25);
        auto s = circle(sky_, engine::random() * w, engine::random() * h, r, {1.0f, 1.0f - warm * 0.4f, 1.0f - warm, 1});
        // Has to be set before twinkle, which takes it as the star's full brightness.
        s->alpha = 0.45 + engine::random() * 0.55;
        s->name = "star";
        twinkle(s);
    }
    for (int i = 0; i < 7; ++i) {
        double x = engine::random() * w, y = engine::random() * h * 0.8;
        // The halo is part of the still picture, so only the small disc above it twinkles.
        place(glowLayer, make<Glow>(7, Color{0.75f, 0.85f, 1.0f, 0.5f}), x, y);
        auto s = circle(sky_, x, y, 2.2, {1, 1, 0.95f, 1});
        s->name = "brightStar";
        twinkle(s);
    }
}

// Parts are placed relative to their group, so one swing on the group carries them all.
// shared_from_this needs the scene to be owned by a shared_ptr already, which rules out calling
// this from the constructor.
void FirstScene::buildPlanets(double w, double h) {
    // The grass planet, rising from the bottom right corner.
    auto planet = make<Group>();
    planet->name = "firstScenePlanet";
    // The centre lies 70 units beyond both edges, so only the upper left part of the disc shows:
    // at height 320 its top is at 390 - 132 = 258.
    place(std::static_pointer_cast<Group>(shared_from_this()), planet, w - 70, h + 70);
    // Radius 175 against the planet's 132 leaves a rim of light 43 units wide.
    place(planet, make<Glow>(175, Color{0.45f, 0.85f, 0.45f, 0.35f}), 0, 0);
    circle(planet, 0, 0, 132, {0.30f, 0.62f, 0.28f, 1}, 4);
    circle(planet, -30, -60, 30, {0.38f, 0.72f, 0.34f, 1});
    circle(planet, -85, -20, 18, {0.38f, 0.72f, 0.34f, 1});
    circle(planet, 10, -105, 14, {0.24f, 0.52f, 0.23f, 1});
    circle(planet, -60, -82, 9, {0.24f, 0.52f, 0.23f, 1});
    // A few flowers on the hill.
    const double flowers[][2] = {{-96, -62}, {-48, -108}, {-10, -124}};
    for (auto& f : flowers) {
        circle(planet, f[0], f[1], 4, {1.0f, 0.92f, 0.45f, 1});
        circle(planet, f[0], f[1], 1.8, {0.95f, 0.55f, 0.35f, 1});
    }
    swing(planet, Prop::Rotation, -2, 2, 6000, easing::inOutSine);

    // A small cratered moon, top left.
    auto moon = make<Group>();
    moon->name = "firstSceneMoon";
    place(std::static_pointer_cast<Group>(shared_from_this()), moon, 70, 62);
    circle(moon, 0, 0, 26, {0.80f, 0.80f, 0.86f, 1}, 3);
    circle(moon, -8, -7, 7, {0.66f, 0.66f, 0.74f, 1});
    circle(moon, 9, 6, 5, {0.66f, 0.66f, 0.74f, 1});
    circle(moon, -4, 12, 3.5, {0.66f, 0.66f, 0.74f, 1});
    swing(moon, Prop::Y, 58, 66, 4200, easing::inOutSine);
}

// Insertion order is the layering here, so moving a block changes what covers what. The head is a
// group of its own, which lets it nod separately while still moving along with cow_.
void FirstScene::buildCow(double w, double h) {
    cow_ = make<Group>();
    cow_->name = "firstSceneCow";
    place(std::static_pointer_cast<Group>(shared_from_this()), cow_, w * 0.42, h * 0.47);
    auto& g = cow_;

    // Tail: a line with a tuft, behind the body.
    auto tail = place(g, make<Line>(-52, -6, -66, -22), 0, 0);
    tail->append(-74, -34);
    tail->strokeWidth = 3.5;
    tail->stroke = {0.86f, 0.83f, 0.80f, 1};
    circle(g, -76, -38, 6.5, kSpot, 2);

    // Legs with hooves, behind the body.
    const double legX[] = {-36, -16, 20, 40};
    for (double lx : legX) {
        rounded(g, lx, 34, 15, 30, 7, kCowWhite, 2.5);
        rounded(g, lx, 47, 15, 9, 4, kHoof, 2.5);
    }

    // Body with spots.
    auto body = rounded(g, 0, 0, 116, 68, 30, kCowWhite, 3.5);
    body->name = "firstSceneCowBody";
    circle(g, -28, -10, 14, kSpot);
    circle(g, 14, 12, 11, kSpot);
    circle(g, 30, -16, 8, kSpot);
    circle(g, -42, 16, 6, kSpot);

    // Udder.
    rounded(g, 4, 35, 22, 12, 6, kPink, 2.5);


    // Head.
    auto head = make<Group>();
    head->name = "firstSceneCowHead";
    place(g, head, 66, -22);
    // Horns and ears behind the head.
    auto hornL = rounded(head, -16, -30, 8, 18, 4, {0.98f, 0.90f, 0.65f, 1}, 2.5);
    hornL->rotation = -20;
    auto hornR = rounded(head, 16, -30, 8, 18, 4, {0.98f, 0.90f, 0.65f, 1}, 2.5);
    hornR->rotation = 20;
    auto earL = rounded(head, -30, -14, 22, 11, 5.5, kCowWhite, 2.5);
    earL->rotation = -25;
    auto earR = rounded(head, 30, -14, 22, 11, 5.5, kCowWhite, 2.5);
    earR->rotation = 25;
    rounded(head, 0, 0, 54, 52, 22, kCowWhite, 3.5);
    circle(head, -14, -14, 7, kSpot);
    // Snout with nostrils.
    rounded(head, 0, 16, 44, 24, 12, kPink, 3);
    circle(head, -8, 16, 2.6, {0.55f, 0.30f, 0.35f, 1});
    circle(head, 8, 16, 2.6, {0.55f, 0.30f, 0.35f, 1});
    // Eyes.
    for (double ex : {-11.0, 11.0}) {
        // White, pupil and glint share a group so that one YScale tween can squash them together.
        auto eye = make<Group>();
        place(head, eye, ex, -4);
        circle(eye, 0, 0, 7, {1, 1, 1, 1}, 2.5);
        circle(eye, 1.5, 1, 3.6, kInk);
        circle(eye, 2.6, -0.4, 1.1, {1, 1, 1, 1});
        eyes_.push_back(eye);
    }
    // Rosy cheeks.
    circle(head, -21, 6, 4, {1.0f, 0.55f, 0.60f, 0.55f});
    circle(head, 21, 6, 4, {1.0f, 0.55f, 0.60f, 0.55f});

    // A cowbell hanging at the neck, below the head.
    auto strap = place(g, make<Line>(0, 0, 0, 9), 47, 6);
    strap->stroke = {0.86f, 0.24f, 0.26f, 1};
    strap->strokeWidth = 3;
    circle(g, 47, 21, 7.5, {1.0f, 0.82f, 0.25f, 1}, 2.5);
    circle(g, 47, 25, 2, kInk);

    // Floating: a slow bob and a gentle sway; the head nods a little out of step.
    swing(cow_, Prop::Y, h * 0.47 - 7, h * 0.47 + 7, 2200, easing::inOutSine);
    cow_->rotation = -6;
    swing(cow_, Prop::Rotation, -6, 6, 3400, easing::inOutSine);
    head->rotation = 4;
    swing(head, Prop::Rotation, 4, -4, 1700, easing::inOutSine);
    tail->rotation = 0;
    blinkLater();

    // A tap makes the cow turn a happy somersault.
    body->addEventListener("tap", [this](Event&) {
        if (spinning_) return true;
        spinning_ = true;
        ++somersaults_;
        TweenOptions opt;
        opt.time = 900;
        opt.easing = easing::inOutQuad;
        opt.delta = true;
        opt.onComplete = [this] { spinning_ = false; };
        scope.to(cow_, {{Prop::Rotation, 360}}, opt);
        return true;
    });
}

// Waits at least 1800 ms, squashes each eye to 0.12 of its height and opens it again. The next
// blink is scheduled as this one starts; that cannot overlap, since a blink takes only 80 + 110 =
// 190 ms.
void FirstScene::blinkLater() {
    scope.after(1800 + engine::random(0, 2600), [this] {
        for (auto& eye : eyes_) {
            TweenOptions close;
            close.time = 80;
            std::weak_ptr<DisplayObject> we = eye;
            close.onComplete = [this, we] {
                auto e = we.lock();
                if (!e) return;
                TweenOptions open;
                open.time = 110;
                scope.to(e, {{Prop::YScale, 1}}, open);
            };
            scope.to(eye, {{Prop::YScale, 0.12}}, close);
        }
        blinkLater();
    });
}

void FirstScene::shootingStarLater() {
    scope.after(2500 + engine::random(0, 3500), [this] {
        double x0 = w_ * (0.15 + engine::random() * 0.6), y0 = h_ * (0.05 + engine::random() * 0.25);
        // The line trails up and left with slope 9/26, nearly the flight's 52/150, so the streak
        // points along its path.
        auto streak = place(sky_, make<Line>(0, 0, -26, -9), x0, y0);
        streak->name = "shootingStar";
        streak->stroke = {1, 1, 0.92f, 1};
        streak->strokeWidth = 1.6;
        streak->alpha = 0;
        TweenOptions in;
        in.time = 160;
        scope.to(streak, {{Prop::Alpha, 1}}, in);
        TweenOptions fly;
        fly.time = 700;
        fly.easing = easing::outQuad;
        std::weak_ptr<DisplayObject> ws = streak;
        fly.onComplete = [ws] {
            if (auto st = ws.lock()) st->removeSelf();
        };
        scope.to(streak, {{Prop::X, x0 + 150}, {Prop::Y, y0 + 52}}, fly);
        // The fade-out starts at 300 ms, after the 160 ms fade-in, and ends at 300 + 400 = 700 ms,
        // just when the flight ends and removes the streak. These times have to be changed
        // together.
        TweenOptions out;
        out.time = 400;
        out.delay = 300;
        scope.to(streak, {{Prop::Alpha, 0}}, out);
        shootingStarLater();
    });
}

// The size comes first because every builder and the shooting stars depend on it, and buildSky
// must precede shootingStarLater, whose streaks are placed in sky_.
void FirstScene::initVars() {
    const auto& m = Stage::get().metrics();
    w_ = m.contentWidth, h_ = m.contentHeight;
    buildSky(w_, h_);
    buildPlanets(w_, h_);
    buildCow(w_, h_);
    shootingStarLater();
    // The back key (Escape) leaves the game from here, as it does from the main menu.
    scope.listen("key", [](Event& e) {
        if (e.keyName == "back" && e.keyPhase == KeyPhase::Up) device::quit();
        return true;
    });
}

// The background colour belongs to the stage and outlives the scene, so the blue set by buildSky
// is replaced here.
void FirstScene::clean() { Stage::get().background = {0, 0, 0, 1}; }

} // namespace

GroupPtr newFirstScene(const SceneParams&) {
    auto s = make<FirstScene>();
    s->name = kFirstSceneName;
    return s;
}

void registerFirstScene() { SceneManager::get().registerScene(kFirstSceneName, newFirstScene); }

} // namespace clovo
