/*
 * Lays out one galaxy's levels as pages of suns and turns taps, keys and paging into scene
 * changes. create picks the galaxy and runs build, which draws the background and reads the
 * counts; initVars then builds the pages, the strip and the controls, because both the page count
 * and the saved slide must be known by then. Input reaches onRelease, onReturn or goBack, and the
 * first two end in startLevel. Both ways out save the page in view before the scene changes.
 */
#include "scripts/menus/LevelSelection.h"

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/kit/Sound.h"
#include "scripts/menus/MenuParts.h"
#include "scripts/menus/PagingStrip.h"
#include "scripts/services/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo::LevelSelection {

namespace {

// In screen units, and measured sideways only: a release 19 from its start is still a tap, 20 is
// not.
constexpr double kTapSlop = 20;

// What a tap or Return needs to know about a sun once it is drawn; buildLevel appends one per
// level, so the list is in ascending level order.
struct LevelButton {
    int level = 0; // from 1
    bool unlocked = false;
    std::shared_ptr<engine::Image> sun;
};

// galaxy_ counts from 1, so each lookup into the galaxies subtracts 1. build must run before
// initVars, which uses the font, the page count and the entered slide.
class Screen : public engine::Scene {
public:
    Screen(int galaxy, engine::SceneParams params) : galaxy_(galaxy), params_(std::move(params)) {}

    // The galaxy and page shown, and the record the screen was opened with.
    void report(nlohmann::json& out) const override {
        out["params"] = params_.values;
        out["galaxyIndex"] = galaxy_;
        // The strip exists only after initVars; until then the page is reported as 0, which is no
        // valid page number.
        out["page"] = strip_ ? strip_->current() + 1 : 0;
    }

    void build() {
        engine::Input::get().setMultitouch(false);
        font_ = BitMapFonts::loadFont("Vanilla_Outline");
        adverts_ = AdNetwork::isActive();
        Galaxies gs = DataManager::galaxies();
        const GalaxyRecord& g = gs[static_cast<std::size_t>(galaxy_ - 1)];
        // The smaller of the stated count and the records present, so that indexing g.levels by
        // level number stays inside the list.
        levelCount_ = std::min<int>(g.levelCount, static_cast<int>(g.levels.size()));
        // Rounds up to whole pages: 20 levels give 27 / 8 = 3 pages, 8 levels give 1. With no
        // levels the division gives 0, and the max keeps one empty page.
        pages_ = std::max(1, (levelCount_ + kPerPage - 1) / kPerPage);
        // Kept as stored, even if it lies beyond the pages of this galaxy; saveSlide compares
        // against it later.
        enteredSlide_ = DataManager::settings().currentLevelSlide;
        auto bg = BackGroundCreator::create(g.color, true);
        insert(bg);
    }

    void initVars() override {
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        // gs is a local copy and g refers into it, so marks set on the level records below reach
        // the save only through setData(gs).
        Galaxies gs = DataManager::galaxies();
        GalaxyRecord& g = gs[static_cast<std::size_t>(galaxy_ - 1)];
        const double drop = MenuParts::drop(adverts_);
        // H is the height left for the two rows of suns and C its vertical middle. The area begins
        // drop below the top of the screen, and 96 are kept free beneath it.
        const double H = screenHeight - 96 - drop;
        const double C = screenTop + H / 2 + drop;

        auto total = MenuParts::makeCowbellTotal(self, font_, g.cowBellsCollected, 3 * g.levelCount);
        stripGroup_ = std::make_shared<engine::Group>();
        stripGroup_->name = "strip";
        insert(stripGroup_);
        bool placed = false;
        for (int p = 1; p <= pages_; ++p) {
            auto page = std::make_shared<engine::Group>();
            page->name = "page" + std::to_string(p);
            // Suns get screen coordinates as if their page were in view; the page's own offset of
            // whole screen widths puts them beside each other in the strip.
            page->x = (p - 1) * screenWidth;
            stripGroup_->insert(page);
            // n is the level number within the galaxy. Page 2 runs from 9 to 16, or to the last
            // level if that comes sooner.
            for (int n = kPerPage * (p - 1) + 1; n <= std::min(levelCount_, kPerPage * p); ++n) {
                LevelRecord& rec = g.levels[static_cast<std::size_t>(n - 1)];
                buildLevel(page, n, n - kPerPage * (p - 1), rec, H, C);
                // Only a record without a page gets one, so a page stored earlier is kept and the
                // data is written back just when something changed.
                if (!rec.onSlide) {
                    rec.onSlide = p;
                    placed = true;
                }
            }
        }
        if (placed) DataManager::setData(gs);
        const double sy = MenuParts::stripY(H);
        (void)sy; // the pages are laid out in screen coordinates already

        // One step is a full screen width, the same distance as between the pages; the two must
        // stay equal for a page to rest in the middle.
        PagingConfig cfg{.step = screenWidth,
                         .count = pages_,
                         .rule = PagingRule::oneAfterFraction,
                         .flickMinDx = screenWidth / 10};
        strip_ = std::make_unique<PagingStrip>(stripGroup_, cfg, scope);
        // Slides are stored from 1 and the strip counts from 0. A stored slide 5 with 3 pages
        // gives clamp(4, 0, 2) = 2, the last page.
        strip_->jumpTo(std::clamp(enteredSlide_ - 1, 0, pages_ - 1));
        if (levelCount_ > kPerPage) {
            // The jump above came before onArrive was set, so the dots take their first mark from
            // current(). A single page gets no dots.
            dots_ = MenuParts::makeDots(self, pages_, strip_->current(), MenuParts::dotsY(adverts_));
            strip_->onArrive = [this](int page) { dots_.mark(page); };
        }
        back_ = MenuParts::makeBackButton(self, scope, "b");
        (void)total;

        // The callbacks are set before listen connects them to the strip and the back button.
        controls_.onBack = [this] { goBack(); };
        controls_.onRelease = [this](const MenuParts::StripRelease& r) { onRelease(r); };
        controls_.onReturn = [this] { onReturn(); };
        controls_.listen(scope, *strip_, back_, input_);
        if (adverts_) AdNetwork::showBanner();
    }

    void clean() override {
        if (font_) font_->dispose();
    }

private:
    // n is the level number in the galaxy, k its place on the page from 1 to 8; k decides the
    // position, n the names and the number shown.
    void buildLevel(const engine::GroupPtr& page, int n, int k, const LevelRecord& rec, double H, double C) {
        // Integer division puts k 1 to 4 in row 1 and 5 to 8 in row 2. For k = 6 the row is 9 / 4
        // = 2 and the column 6 - 4 = 2.
        int row = (k + 3) / 4, column = k - 4 * (row - 1);
        // The half steps centre a sun in its cell: column 2 on a screen 480 wide lies 1.5 * 120 =
        // 180 from the left edge.
        double x = centerX - screenWidth / 2 + (column - 0.5) * screenWidth / 4;
        double y = C - H / 2 + (row - 0.5) * H / 2;
        LevelButton b{n, rec.unlocked, nullptr};
        b.sun = MenuParts::image(page, "sun_small.gnp", 64, 64);
        b.sun->x = x, b.sun->y = y;
        b.sun->name = "sun" + std::to_string(n);
        if (rec.unlocked) {
            // A random starting angle keeps the unlocked suns from turning in step; locked ones
            // stand still.
            b.sun->rotation = engine::looks::random(0, 360);
            MenuParts::spinForever(scope, b.sun, -360, 40000);
        }
        if (rec.withoutDarkMatter) {
            auto m = MenuParts::image(page, "icon_no_dark_matter.gnp", 32, 32);
            m->setScale(0.75, 0.75);
            m->x = x + 24, m->y = y - 24;
            m->name = "mark" + std::to_string(n);
        }
        // Degrees, with y growing downwards, so the bells hang below the sun from left to right:
        // 120 gives an offset of (-21, 36), 90 gives (0, 42) and 60 gives (21, 36). With two
        // collected, the left and middle ones are filled.
        const double angles[] = {120, 90, 60};
        for (int i = 0; i < 3; ++i) {
            bool filled = i < rec.cowBellsCollected;
            auto bell = MenuParts::image(page, filled ? "cowbell_small.gnp" : "cowbell_small_outline.gnp", 14, 16);
            double a = angles[i] * std::numbers::pi / 180;
            bell->x = x + 42 * std::cos(a);
            bell->y = y + 42 * std::sin(a);
            bell->name = (filled ? "bell" : "bellOutline") + std::to_string(n) + "_" + std::to_string(i + 1);
        }
        if (rec.unlocked) {
            auto t = BitMapFonts::newString(page, n, x, y, std::nullopt, TextLayout::centered(), font_, 1.0, false, Anchor::Center);
            t->name = "number" + std::to_string(n);
        } else {
            auto lock = MenuParts::image(page, "lock_small.gnp", 20, 32);
            lock->x = x, lock->y = y;
            lock->name = "lock" + std::to_string(n);
        }
        buttons_.push_back(b);
    }

    // A release that moved the finger less than the slop is a tap on a sun.
    void onRelease(const MenuParts::StripRelease& r) {
        if (r.flick || std::abs(r.startX - r.endX) >= kTapSlop) return;
        // The suns of all pages are tested, not just those of the page in view; a locked one is
        // passed over without a sound.
        for (const auto& b : buttons_)
            if (b.unlocked && MenuParts::isOn(b.sun, r.endX, r.endY)) {
                startLevel(b.level);
                return;
            }
    }

    // Return starts the last unlocked level of the page shown.
    void onReturn() {
        int chosen = 0;
        // The list ascends, so the last match is the highest unlocked level. Level 8 gives 7 / 8 =
        // page 0, level 9 gives page 1. If the page has none unlocked, chosen stays 0 and nothing
        // starts.
        for (const auto& b : buttons_)
            if (b.unlocked && (b.level - 1) / kPerPage == strip_->current()) chosen = b.level;
        if (chosen) startLevel(chosen);
    }

    void saveSlide() {
        int slide = strip_->current() + 1;
        // Skips the write when the page is the one stored. A stored slide that was out of range
        // differs from the page shown, so it is replaced here.
        if (slide == enteredSlide_) return;
        Settings s = DataManager::settings();
        s.currentLevelSlide = slide;
        DataManager::setData(s);
    }

    void startLevel(int level) {
        input_ = false;
        if (auto played = Sound::play(Sfx::button); played && !played->override) Sound::addWildCard(played->channel);
        // Before the branch below, so the page is kept on the way to the intro as well.
        saveSlide();
        auto& sm = engine::SceneManager::get();
        if (galaxy_ == 1 && level == 1) {
            sm.switchScene("Intro", engine::SceneEffect::Fade);
            return;
        }
        engine::SceneParams p;
        p.set("galaxyIndex", std::to_string(galaxy_)).set("levelIndex", std::to_string(level));
        auto loading = LoadingScreen::create();
        // Starts transparent so that it can fade in over the same 200 ms in which this scene fades
        // out. The switch that follows uses no effect, as the change has already been seen.
        loading->alpha = 0;
        engine::tween::to(self(), {{engine::Prop::Alpha, 0}}, {.time = 200});
        // p is captured by value because startLevel has returned long before the fade ends.
        engine::tween::to(loading, {{engine::Prop::Alpha, 1}},
                          {.time = 200, .onComplete = [p] { engine::SceneManager::get().switchScene(p, "GamePlay", engine::SceneEffect::None); }});
    }

    void goBack() {
        input_ = false;
        Sound::play(Sfx::button);
        saveSlide();
        engine::SceneManager::get().switchScene("GalaxySelection", engine::SceneEffect::Crossfade);
    }

    int galaxy_;
    engine::SceneParams params_;
    int levelCount_ = 0, pages_ = 1, enteredSlide_ = 1;
    bool adverts_ = false, input_ = true;
    FontPtr font_;
    engine::GroupPtr stripGroup_, back_;
    std::unique_ptr<PagingStrip> strip_;
    MenuParts::StripInput controls_;
    MenuParts::Dots dots_;
    std::vector<LevelButton> buttons_;
};

} // namespace

// A fraction is cut down, so 2.7 names galaxy 2. Anything out of range gives 1 rather than the
// nearest galaxy: 9 of 5 is 1, not 5. The range is checked on the double, before the cast, because
// a huge value would not fit an int.
int galaxyIndexOf(const engine::SceneParams& params, int galaxies) {
    auto n = params.number("galaxyIndex");
    if (!n || !std::isfinite(*n)) return 1;
    double r = std::floor(*n);
    if (r < 1 || r > galaxies) return 1;
    return static_cast<int>(r);
}

engine::GroupPtr create(const engine::SceneParams& params) {
    int galaxies = static_cast<int>(DataManager::galaxies().size());
    // Without galaxies even the fallback to galaxy 1 would index an empty list in build, so
    // callers must expect a null scene.
    if (galaxies == 0) return nullptr;
    auto s = std::make_shared<Screen>(galaxyIndexOf(params, galaxies), params);
    s->name = "LevelSelection";
    s->build();
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("LevelSelection", create); }

} // namespace clovo::LevelSelection
