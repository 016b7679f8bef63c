// The rating dialog: counting starts per version, the rules that decide (on an injected
// clock), the network test coming last, the desktop without a store page, and the dialog's
// three answers with the host's continuation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Restore.h"

#include "platform/Device.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/services/RatingDialog.h"

namespace DataManager = clovo::DataManager;
namespace RatingDialog = clovo::RatingDialog;
using clovo::RatingRecord;

namespace {

// The rating dates and the injected clock count in seconds, whereas harness.advance() takes
// milliseconds.
constexpr double kDay = 86400, kHour = 3600;
constexpr double kStart = 1'700'000'000;

// The three hooks read now, network and storePage through the fixture when they are called, so a
// test changes the world by assigning a field, with no need to install a hook again.
struct Rating : ::testing::Test {
    engine::TestHarness harness;
    double now = kStart;
    bool network = true;
    bool storePage = true;
    std::vector<std::string> opened;
    void SetUp() override {
        ASSERT_TRUE(harness.ok());
        clovo::Helper::init();
        clovo::flavor = DataManager::initialize();
        RatingDialog::setClock([this] { return now; });
        RatingDialog::setNetworkTest([this] { return network; });
        RatingDialog::setStorePageTest([this] { return storePage; });
        engine::device::setUrlOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
    }
    // The opener holds a pointer to this fixture, which is destroyed after the case.
    void TearDown() override { engine::device::setUrlOpener(nullptr); }
    // A record of this version, eligible in every respect unless the case changes it.
    RatingRecord eligible() {
        // Starts from the stored record and sets only the fields the rules look at. It is computed
        // from now at the time of the call, so the ages stay 11 days even after a test has moved
        // the clock.
        RatingRecord r = DataManager::rating();
        r.currentVersion = DataManager::kDataVersion;
        r.firstUseDate = now - 11 * kDay;
        r.reminderRequestDate = now - 11 * kDay;
        r.useCount = 20;
        r.ratedCurrentVersion = r.declinedToRate = false;
        return r;
    }
    void pressAnswer(const std::string& name) {
        auto b = harness.find(name);
        ASSERT_TRUE(b);
        // The middle of the button is turned into content coordinates, because the dialog and its
        // groups may be placed anywhere. The touch begins and ends at that same point, which makes
        // it a press and not a drag.
        auto p = b->localToContent(b->width / 2, b->height / 2);
        harness.touchBegan(p.x, p.y);
        harness.touchEnded(p.x, p.y);
    }
};

TEST_F(Rating, Rules) {
    struct Case {
        const char* name;
        // A plain function pointer, which lambdas without captures convert to. They cannot reach
        // the fixture's clock, so the time is handed in as an argument.
        void (*change)(RatingRecord&, double now);
        bool network, storePage, due;
    };
    // Each row changes one thing in an otherwise eligible start, so a failing row points at one
    // rule. With the clock set back, the first use lies a day ahead and the age is minus one day,
    // which counts as too young.
    const Case cases[] = {
        {"eligible", [](RatingRecord&, double) {}, true, true, true},
        {"no network", [](RatingRecord&, double) {}, false, true, false},
        {"desktop without a store page", [](RatingRecord&, double) {}, true, false, false},
        {"declined", [](RatingRecord& r, double) { r.declinedToRate = true; }, true, true, false},
        {"rated", [](RatingRecord& r, double) { r.ratedCurrentVersion = true; }, true, true, false},
        {"9 days in", [](RatingRecord& r, double t) { r.firstUseDate = t - 9 * kDay; }, true, true, false},
        {"later 23 h ago", [](RatingRecord& r, double t) { r.reminderRequestDate = t - 23 * kHour; }, true, true,
         false},
        {"later 25 h ago", [](RatingRecord& r, double t) { r.reminderRequestDate = t - 25 * kHour; }, true, true,
         true},
        {"8 uses before this one", [](RatingRecord& r, double) { r.useCount = 8; }, true, true, false},
        {"9 uses before this one", [](RatingRecord& r, double) { r.useCount = 9; }, true, true, true},
        {"clock set back", [](RatingRecord& r, double t) { r.firstUseDate = t + kDay; }, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatingRecord r = eligible();
        c.change(r, now);
        // Kept from before the check, since check() counts the present start first. With 8 stored,
        // this is the ninth start and nothing is due; with 9 stored, it is the tenth and the
        // dialog is due.
        int uses = r.useCount;
        DataManager::setData(r);
        network = c.network;
        storePage = c.storePage;
        EXPECT_EQ(RatingDialog::check(), c.due);
        EXPECT_EQ(DataManager::rating().useCount, uses + 1) << "every start is counted";
        // Looks at what load() gives back, not only at the record in rating(), so the new count
        // must have been written out too.
        EXPECT_EQ(DataManager::load()->at("rating").at("useCount"), uses + 1);
    }
}

TEST_F(Rating, NetworkTestedOnlyAfterEveryCheapRule) {
    RatingRecord r = eligible();
    // Becomes 3 with this start, far short of ten, so the check must stop before it reaches the
    // network.
    r.useCount = 2;
    DataManager::setData(r);
    EXPECT_FALSE(RatingDialog::check());
    EXPECT_EQ(RatingDialog::networkTests(), 0);
    storePage = false;
    // A fresh eligible record, because the check above has changed the stored one.
    DataManager::setData(eligible());
    EXPECT_FALSE(RatingDialog::check());
    EXPECT_EQ(RatingDialog::networkTests(), 0) << "never due on the desktop, so no test there";
    storePage = true;
    DataManager::setData(eligible());
    EXPECT_TRUE(RatingDialog::check());
    // The counter runs on through the test, so 1 means that only the last of the three checks
    // asked the network.
    EXPECT_EQ(RatingDialog::networkTests(), 1);
}

TEST_F(Rating, TenStartsOverElevenDaysAndANewVersion) {
    // First start of this version: a fresh section, not shown.
    EXPECT_FALSE(RatingDialog::check());
    RatingRecord r = DataManager::rating();
    EXPECT_EQ(r.currentVersion, DataManager::kDataVersion);
    EXPECT_EQ(r.useCount, 1);
    EXPECT_EQ(r.firstUseDate, kStart);
    // Starts 2 to 9, each 1.2 days after the one before. The loop ends with nine starts counted
    // and 9.6 days gone.
    for (int i = 2; i <= 9; ++i) {
        now += 1.2 * kDay;
        EXPECT_FALSE(RatingDialog::check()) << "start " << i;
    }
    now = kStart + 11 * kDay;
    EXPECT_TRUE(RatingDialog::check()) << "the tenth start, eleven days on";

    r = DataManager::rating();
    r.declinedToRate = true;
    DataManager::setData(r);
    // Age and count would both pass by now, so only the declined answer can hold the dialog back.
    now += 30 * kDay;
    EXPECT_FALSE(RatingDialog::check());

    // An update raises the version: counting starts again and the choice is forgotten.
    r = DataManager::rating();
    // Makes the stored record look as if an older version had written it. The check then begins a
    // new section: this start counts as 1 and the refusal is gone.
    r.currentVersion = DataManager::kDataVersion - 1;
    DataManager::setData(r);
    EXPECT_FALSE(RatingDialog::check());
    EXPECT_EQ(DataManager::rating().useCount, 1);
    EXPECT_FALSE(DataManager::rating().declinedToRate);
}

TEST_F(Rating, AnswersContinueTheHostThenApplyOnce) {
    struct Case {
        const char* button;
        bool rated, declined, reminded, storeOpened;
    };
    const Case cases[] = {{"ratingRate", true, false, false, true},
                          {"ratingLater", false, false, true, false},
                          {"ratingDecline", false, true, false, false}};
    testpaths::Restore android(clovo::platform, clovo::Helper::platformFor("android"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        DataManager::setData(eligible());
        opened.clear();
        int continued = 0;
        // A value the real list cannot reach here, so the later comparison with 0 also fails if
        // the continuation did not run at all.
        std::size_t openedWhenContinued = 99;
        auto dialog = RatingDialog::showRatingAlert([&] {
            ++continued;
            openedWhenContinued = opened.size();
        });
        // Depending on whether a scene is open, the dialog goes into it or straight onto the
        // stage; it needs a parent to be drawn and pressed.
        harness.scenes().currentScene() ? harness.scenes().currentScene()->insert(dialog)
                                        : engine::Stage::get().root()->insert(dialog);
        harness.advance(400);
        EXPECT_DOUBLE_EQ(dialog->alpha, 1);
        pressAnswer(c.button);
        harness.advance(100);
        // The answer is already taken, so this press must change nothing. After Rate or Later a
        // second answer would show up as declinedToRate, and after Decline as a second run of the
        // continuation.
        pressAnswer("ratingDecline"); // a second press while it fades out
        harness.advance(400);
        EXPECT_EQ(continued, 1);
        EXPECT_FALSE(dialog->parent());
        EXPECT_EQ(openedWhenContinued, 0u) << "the host goes on before the store opens";
        RatingRecord r = DataManager::rating();
        EXPECT_EQ(r.ratedCurrentVersion, c.rated);
        EXPECT_EQ(r.declinedToRate, c.declined);
        // eligible() put this date 11 days back, so it equals now only if the Later answer wrote
        // it.
        EXPECT_EQ(r.reminderRequestDate == now, c.reminded);
        EXPECT_EQ(opened.size(), c.storeOpened ? 1u : 0u);
        if (c.storeOpened && !opened.empty()) EXPECT_NE(opened[0].find("clovodrifto"), std::string::npos);
    }
}

TEST_F(Rating, BackdropSwallowsTouchesAndTaps) {
    auto dialog = RatingDialog::showRatingAlert([] {});
    int heard = 0;
    // A screen-wide listener put on the stage before the dialog, so it lies underneath and would
    // hear whatever the backdrop lets through.
    auto under = clovo::newRect(engine::Stage::get().root(), 0, 0, clovo::screenWidth, clovo::screenHeight);
    // The comma expression counts the event and then returns true, marking it as handled.
    under->addEventListener("touch", [&](engine::Event&) { return ++heard, true; });
    under->addEventListener("tap", [&](engine::Event&) { return ++heard, true; });
    engine::Stage::get().root()->insert(dialog);
    harness.advance(400);
    // Near the corner, where the touch should meet the backdrop and not one of the answers.
    harness.tap(10, 10);
    EXPECT_EQ(heard, 0);
}

} // namespace
