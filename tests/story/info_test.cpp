// The info screen: leaving by the close button, a right swipe or the back key (a left
// swipe does nothing), the close icon hidden and deaf until the credits show, the credits
// from the configuration centred in both languages, the tail's achievement, and the
// screenshots.

#include "menus/MenuFixture.h"

#include "platform/Device.h"
#include "scripts/foundation/Config.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/Localizer.h"
#include "scripts/services/Achievements.h"
#include "scripts/story/Info.h"

using namespace clovo;

namespace {

struct InfoScreen : MenuFixture {
    void openInfo(const std::string& lang = "en") {
        boot("full", lang);
        Achievements::initialize();
        open("Info");
    }
    void untilCredits() { h->advance(1200); }
    void swipe(double dx) {
        h->touchBegan(centerX, centerY);
        h->frames(2);
        h->touchMoved(centerX + dx / 2, centerY);
        h->touchEnded(centerX + dx, centerY);
    }
};

TEST(InfoText, ThanksTwoNamesALineAndLatinOne) {
    EXPECT_EQ(Info::thanksText("Special thanks", {"A", "B", "C", "D", "E", "F", "G"}),
              "Special thanks:\nA, B\nC, D\nE, F\nG");
    EXPECT_EQ(Info::thanksText("Dank", {}), "Dank:\n");
    EXPECT_EQ(Info::latin1("J\xC3\xBCrgen Stra\xC3\x9F" "e"), "J\xFCrgen Stra\xDF" "e");
    EXPECT_EQ(Info::latin1("\xE2\x82\xAC 5"), "? 5") << "beyond ISO-8859-1";
    EXPECT_EQ(Info::latin1("cut \xC3"), "cut ?") << "a sequence cut short";
}

// Every way out, and the ways that stay.
TEST_F(InfoScreen, LeavingAndStaying) {
    enum class Way { closeButton, closeIcon, rightSwipe, backKey, leftSwipe, buttonCancelled, buttonDraggedOff };
    struct Case {
        const char* name;
        Way way;
        bool leaves;
    } cases[] = {
        {"close button", Way::closeButton, true},      {"close icon", Way::closeIcon, true},
        {"right swipe", Way::rightSwipe, true},        {"back key", Way::backKey, true},
        {"left swipe", Way::leftSwipe, false},         {"close button, cancelled", Way::buttonCancelled, false},
        {"close button, dragged off", Way::buttonDraggedOff, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openInfo();
        untilCredits();
        const auto button = h->find("tutorialClose")->localToContent(0, 0);
        switch (c.way) {
        case Way::closeButton: pressOn("tutorialClose"); break;
        case Way::closeIcon: pressOn("tutorialCloseIcon"); break;
        case Way::rightSwipe: swipe(screenWidth / 5); break;
        case Way::leftSwipe: swipe(-screenWidth / 5); break;
        case Way::backKey: h->pressBack(); break;
        case Way::buttonCancelled:
            h->touchBegan(button.x, button.y);
            h->touchCancelled(button.x, button.y);
            break;
        case Way::buttonDraggedOff:
            h->touchBegan(button.x, button.y);
            h->touchMoved(centerX, centerY);
            h->touchEnded(centerX, centerY);
            break;
        }
        h->advance(600);
        EXPECT_EQ(scene(), c.leaves ? "MainMenu" : "Info");
        TearDown();
    }
}

// Until the bubble has appeared the close icon is invisible and takes no touches; the
// close button already works.
TEST_F(InfoScreen, BeforeTheBubbleOnlyTheCloseButtonAnswers) {
    openInfo();
    auto icon = h->find("tutorialCloseIcon");
    ASSERT_TRUE(icon);
    EXPECT_DOUBLE_EQ(icon->alpha, 0);
    EXPECT_DOUBLE_EQ(h->find("infoCredits")->alpha, 0);
    pressOn("tutorialCloseIcon");
    h->advance(600);
    EXPECT_EQ(scene(), "Info");
    pressOn("tutorialClose");
    h->advance(600);
    EXPECT_EQ(scene(), "MainMenu");
}

// The credits: the configured notice and names, the localised words, the column centred
// on the screen and inside the cloud, in both languages; the title's star turns.
TEST_F(InfoScreen, TheCreditsAreCentredAndConfigured) {
    for (const char* lang : {"en", "de"}) {
        SCOPED_TRACE(lang);
        openInfo(lang);
        untilCredits();
        auto credits = h->find<engine::Group>("infoCredits");
        ASSERT_TRUE(credits);
        EXPECT_DOUBLE_EQ(credits->alpha, 1);
        EXPECT_DOUBLE_EQ(h->find("tutorialCloseIcon")->alpha, 1);
        auto notice = h->find<BitMapText>("infoNotice");
        auto thanks = h->find<BitMapText>("infoThanks");
        ASSERT_TRUE(notice && thanks);
        EXPECT_EQ(notice->getText(), Config::get().text("/credits/notice"));
        const auto names = Config::get().texts("/credits/thanks");
        ASSERT_EQ(names.size(), 7u);
        EXPECT_EQ(thanks->getText(), Info::thanksText(Localizer::textFor("Special_Thanks"), names));
        EXPECT_EQ(h->find<BitMapText>("infoCreatedBy")->getText(), Localizer::textFor("Created_By"));
        // The column from the title's top to the thanks' last line, on the screen.
        const double top = h->find("infoTitle")->localToContent(0, -26).y;
        const auto b = thanks->glyphBounds();
        const double bottom = thanks->localToContent(0, b.yMax).y;
        EXPECT_NEAR((top + bottom) / 2, centerY, 1.0);
        EXPECT_LE(bottom - top, Info::kFitHeight + 1);
        auto star = h->find("infoTitleStar");
        const double r0 = star->rotation;
        h->advance(1000);
        EXPECT_NEAR(star->rotation - r0, 9, 0.5) << "360 degrees in 40 s";
        shot(std::string("info_") + lang);
        TearDown();
    }
}

// Pulling the tail to full stretch unlocks "pull_my_tail" here as on the main menu.
TEST_F(InfoScreen, PullingTheTail) {
    openInfo();
    untilCredits();
    auto area = h->find("seatedCowTailArea");
    ASSERT_TRUE(area);
    const auto root = area->localToContent(0, 0);
    h->touchBegan(root.x, root.y);
    h->touchMoved(root.x + 30, root.y - 40);
    h->frames(3);
    h->touchEnded(root.x + 30, root.y - 40);
    h->advance(100);
    auto table = DataManager::achievements();
    const auto* e = table.find(storedKey(flavor, "pull_my_tail"));
    ASSERT_TRUE(e);
    EXPECT_GE(e->score, 1);
    EXPECT_EQ(scene(), "Info");
}

} // namespace
