// The main menu: orbit states (a tap while an orbit moves is ignored), the audio cycle
// written to the save file (an unknown setting counts as "on"), cancelled touches, the
// rating dialog first, the links checked against the configuration, the cow's tail and
// head, and the screenshots of every edition, language and season.

#include "MenuFixture.h"

#include "support/Restore.h"

#include <vector>

#include "platform/Device.h"
#include "scripts/menus/Links.h"
#include "scripts/menus/MainMenu.h"
#include "scripts/services/RatingDialog.h"

using clovo::json;

namespace {

// Drives the main menu with simulated touches and a stepped clock, then compares what is on
// screen, what is saved and which links were opened. Each test calls boot() before openMenu(),
// since the menu is built on the edition, language, date and save that boot() sets up. Opened
// links go into the shared list opened, in press order, instead of leaving the process. Tests that
// loop over cases call TearDown() themselves after each case, so the next boot() starts afresh.
struct MainMenu : MenuFixture {
    std::vector<std::string> opened;
    void openMenu(bool checkRating = false) {
        engine::device::setUrlOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        open("MainMenu", engine::SceneParams(json{{"checkRatingDialog", checkRating}}), engine::SceneEffect::Fade);
        h->advance(200);
    }
    void TearDown() override {
        // The opener captured this fixture, so it must go before the fixture is destroyed; a later
        // test would otherwise call into a dead object.
        engine::device::setUrlOpener(nullptr);
        MenuFixture::TearDown();
    }
    // The result of find() is used unchecked, so the name must exist. Moons of a closed orbit
    // satisfy this: they stay in the scene with alpha 0.
    double moonAlpha(const std::string& name) { return h->find(name)->alpha; }
};

TEST_F(MainMenu, OrbitsIgnoreTapsWhileTheyMove) {
    boot();
    openMenu();
    pressOn("settingsPlanet");
    h->advance(100);
    pressOn("settingsPlanet"); // while opening: ignored
    // 800 ms after the first press. Had the second tap counted, the orbit would now be closing or
    // closed and the alpha below 1.
    h->advance(700);
    EXPECT_DOUBLE_EQ(moonAlpha("instructionsMoon"), 1) << "still opening to the end";
    auto planet = h->find("settingsPlanet");
    auto moon = h->find("audioMoon");
    // Measures the moon's distance from its planet, 74, so the check does not depend on the angle
    // at which the moon rests.
    EXPECT_NEAR(std::hypot(moon->x - planet->x, moon->y - planet->y), 74, 1e-6);
    pressOn("newsPlanet");
    pressOn("gameServicePlanet");
    h->advance(900);
    shot("menu_main_orbits_open");
    pressOn("settingsPlanet"); // closing
    h->advance(200);
    pressOn("settingsPlanet"); // while closing: ignored
    // Again 800 ms from the first of two taps; a tap accepted halfway would have reopened the
    // orbit and left the moon visible.
    h->advance(600);
    EXPECT_DOUBLE_EQ(moonAlpha("audioMoon"), 0);
    EXPECT_DOUBLE_EQ(moonAlpha("websiteMoon"), 1) << "orbits are independent";
    // a moon of a closed orbit does nothing: the audio setting stays
    EXPECT_EQ(saved()["settings"]["audio"], "on");
}

TEST_F(MainMenu, AudioCycleIsSaved) {
    struct Case {
        const char* stored;
        std::vector<const char*> after; // after each press
    };
    // Three presses from "on" walk the whole cycle back to "on"; the other rows enter it at
    // another point.
    const Case cases[] = {{"on", {"soundOnly", "off", "on"}},
                          {"off", {"on", "soundOnly"}},
                          {"loud", {"soundOnly", "off"}}}; // unknown: counts as "on"
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        boot("full", "en", "2026-06-10", [&](json& r) { r["settings"]["audio"] = c.stored; });
        openMenu();
        pressOn("settingsPlanet");
        h->advance(800);
        for (const char* want : c.after) {
            pressOn("audioMoon");
            // The save is read after every press, so a menu that stored only the final setting
            // would fail here.
            EXPECT_EQ(saved()["settings"]["audio"], want);
        }
        // The framework calls TearDown() once more after the last case, so it has to tolerate
        // running twice in a row.
        TearDown();
    }
}

TEST_F(MainMenu, CancelledTouchesDoNothing) {
    boot("free");
    testpaths::Restore android(clovo::platform, clovo::Helper::platformFor("android")); // a store page to open
    openMenu();
    for (const char* name : {"sloganArea", "play", "settingsPlanet", "seatedCowHeadImage"}) {
        SCOPED_TRACE(name);
        auto o = h->find(name);
        ASSERT_TRUE(o);
        // A group is touched at its own origin, anything else at its middle: an image 40 wide and
        // 20 high is touched at (20, 10).
        auto c = o->localToContent(o->kind() == engine::DisplayObject::Kind::Group ? 0 : o->width / 2,
                                   o->kind() == engine::DisplayObject::Kind::Group ? 0 : o->height / 2);
        h->touchBegan(c.x, c.y);
        h->touchCancelled(c.x, c.y);
        // 600 ms is enough for a press on "play" to change the scene in the rating test, so a
        // wrongly accepted touch would show.
        h->advance(600);
        EXPECT_EQ(scene(), "MainMenu");
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_DOUBLE_EQ(moonAlpha("audioMoon"), 0);
    // The counter-check: the same area does open a link on a full press, so the empty list above
    // is not due to a dead button.
    pressOn("sloganArea"); // and one that ends does
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MainMenu, RatingDialogFirstThenTheMenuStarts) {
    boot("full", "en", "2026-06-10", [](json& r) {
        r["rating"] = {{"currentVersion", 104}, {"firstUseDate", 0}, {"useCount", 30},
                       {"ratedCurrentVersion", false}, {"declinedToRate", false}, {"reminderRequestDate", 0}};
    });
    // Fixed answers keep the test independent of the machine's connection. They are set before
    // openMenu(true), which asks for the rating check.
    clovo::RatingDialog::setNetworkTest([] { return true; });
    clovo::RatingDialog::setStorePageTest([] { return true; });
    openMenu(true);
    ASSERT_TRUE(h->find("ratingDialog"));
    shot("menu_main_rating_dialog");
    pressOn("settingsPlanet"); // under the backdrop: nothing
    h->advance(600);
    EXPECT_EQ(scene(), "MainMenu");
    // The missing bubble shows that the menu's own start is held back, not merely covered by the
    // dialog.
    EXPECT_FALSE(h->find("cowBubble")) << "the menu waits for the dialog";
    pressOn("ratingLater");
    h->advance(500);
    EXPECT_FALSE(h->find("ratingDialog"));
    // The bubble is looked for 800 ms after "later", leaving time for the dialog to go first and
    // the menu to start after it.
    h->advance(300);
    EXPECT_TRUE(h->find("cowBubble"));
    pressOn("play");
    h->advance(600);
    EXPECT_EQ(scene(), "GalaxySelection");
}

TEST_F(MainMenu, LinksComeFromConfigurationAndAreChecked) {
    struct Case {
        const char* link;
        bool allowed;
    };
    // The scheme decides first: the same host passes with https and fails with http. A space in
    // the host also fails, and so does text without a scheme.
    const Case cases[] = {{"https://www.example.com/en/", true},
                          {"twitter://user?screen_name=clovo", true},
                          {"http://www.example.com/", false},
                          {"file:///etc/passwd", false},
                          {"javascript://alert(1)", false},
                          {"https://exa mple.com", false},
                          {"sms://123", false},
                          {"nonsense", false}};
    boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(clovo::Links::allowed(c.link), c.allowed);
    }
    // The last name has 16 characters of kinds accepted in "a_b_9", so its length is what rules it
    // out. The "&" and "=" in "x&y=1" would add a second parameter to the screen_name link.
    for (auto [name, ok] : std::vector<std::pair<const char*, bool>>{
             {"clovodrifto", true}, {"a_b_9", true}, {"", false}, {"x&y=1", false}, {"sixteen_letters_", false}})
        EXPECT_EQ(clovo::Links::validAccount(name), ok) << name;
    openMenu();
    pressOn("newsPlanet");
    h->advance(900);
    pressOn("twitterMoon");
    pressOn("websiteMoon");
    // Stops the test here if a link is missing, because the next lines index the list.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "twitter://user?screen_name=clovodrifto");
    EXPECT_EQ(opened[1], "https://www.example.com/en/");
}

TEST_F(MainMenu, TailStretchesAndFartsAtFullStretch) {
    boot();
    openMenu();
    auto tail = std::dynamic_pointer_cast<engine::Group>(h->find("seatedCowTail"));
    ASSERT_TRUE(tail);
    auto root = tail->localToContent(0, 39);
    auto grass = h->find("grassPlanet");
    ASSERT_TRUE(grass);
    // the tail hangs from the cow's back: its root 11 left of and 156 above the planet's centre
    EXPECT_NEAR(root.x, grass->x - 11, 1e-6);
    EXPECT_NEAR(root.y, grass->y - 156, 1e-6);
    // pulling outward along the tail's axis (the tail group is turned half a circle)
    h->touchBegan(root.x, root.y - 20);
    auto parts = [&] {
        int n = 0;
        for (std::size_t i = 0; i < tail->numChildren(); ++i) {
            const auto& name = tail->child(i)->name;
            // The comparison adds 1 or 0, so other children of the tail group are left out of the
            // count.
            n += name == "seatedCowTailTip" || name == "seatedCowTailPart";
        }
        return n;
    };
    EXPECT_EQ(parts(), 2) << "a pulled tail is one stretched part and the tip";
    h->touchMoved(root.x, root.y - 49);
    // The touch began 20 from the root, so this pulls the tail 40 further out, in two moves.
    h->touchMoved(root.x, root.y - 60);
    h->advance(200);
    h->touchEnded(root.x, root.y - 60);
    h->advance(200);
    EXPECT_EQ(parts(), 5) << "a fresh tail swings again";
    // achievements() hands out a copy: keep it while its entry is read.
    const auto achievements = clovo::DataManager::achievements();
    auto ach = achievements.find("grp.pull_my_tail");
    ASSERT_TRUE(ach);
    // One pull scores once, although it took two moves and was held for 200 ms.
    EXPECT_EQ(ach->score, 1);
}

TEST_F(MainMenu, Screenshots) {
    struct Case {
        const char* edition;
        const char* lang;
        const char* date;
        bool adverts;
        const char* file;
    };
    const Case cases[] = {{"full", "en", "2026-06-10", false, "menu_main_full_en"},
                          {"free", "en", "2026-06-10", true, "menu_main_free_en_adverts"},
                          {"free", "de", "2026-06-10", false, "menu_main_free_de"},
                          {"lite", "en", "2026-06-10", true, "menu_main_lite_en_adverts"},
                          {"lite", "de", "2026-12-10", false, "menu_main_lite_de_december"},
                          {"full", "de", "2026-12-24", false, "menu_main_full_de_december"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boot(c.edition, c.lang, c.date);
        // Must come after boot() and before the menu opens; the cases that skip it expect no
        // banner.
        if (c.adverts) clovo::AdNetwork::initialize();
        openMenu();
        h->advance(1500);
        shot(c.file);
        EXPECT_EQ(clovo::AdNetwork::isBannerShowing(), c.adverts) << "the banner shows where adverts run";
        if (std::string(c.edition) == "free") {
            EXPECT_TRUE(h->find("slogan"));
            // The play button sits 50 above the bottom edge, or 90 with adverts, which leaves 40
            // more for the banner.
            EXPECT_NEAR(h->find("play")->y, clovo::screenBottom - 50 - (c.adverts ? 40 : 0), 1e-9);
        }
        // Characters 5 and 6 of the date are the month: "2026-12-24" gives "12".
        if (std::string(c.date).substr(5, 2) == "12") {
            EXPECT_TRUE(h->find("seatedCowHat"));
        }
        TearDown();
    }
}

} // namespace
