// Adverts against the scripted client: the full-screen advert at every second turn, the
// continuation run exactly once, failures and silence, the banners, and the desktop's own
// adverts with their store link.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Main.h"
#include "scripts/services/AdNetwork.h"
#include "support/LogCapture.h"

using namespace clovo;
using AdNetwork::SimulatedAdClient;

namespace {

// Stands in for the mediation side and writes its calls down as text in one list, so a test can
// compare order and arguments together. Coordinates are cut to whole numbers, which makes a show
// at 0.0, 0.0 read "show 0,0".
class RecordingProvider : public AdNetwork::AdProvider {
  public:
    void init(const std::string& p, const std::string& id) override { calls.push_back("init " + p + " " + id); }
    void showBanner(double x, double y) override {
        calls.push_back("show " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void hideBanner() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

class AdNetworkTest : public ::testing::Test {
  protected:
    // Brings up the game for an edition and puts the scripted client and recording provider in
    // place, but leaves AdNetwork::initialize() to the test, so a test can also look at the module
    // before it starts. The edition override has to come before DataManager::initialize(), whose
    // result becomes the flavor. A failed ASSERT here ends only boot(), not the test that called
    // it.
    void boot(const char* edition = "free") {
        harness_ = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(harness_->ok());
        Config::get().load();
        DataManager::setEditionOverride(edition);
        flavor = DataManager::initialize();
        client_ = std::make_shared<SimulatedAdClient>();
        provider_ = std::make_shared<RecordingProvider>();
        AdNetwork::install(client_, provider_);
    }
    // Takes the harness down while the client and provider are still held by the fixture. Left to
    // the members' own destruction, the harness would go last, because it is declared first.
    void TearDown() override { harness_.reset(); }

    // One level end as the level end makes it; answers how often its continuation ran
    // by now.
    std::shared_ptr<int> levelEnd() {
        // The counter is shared with the continuation, which may run long after this function has
        // returned, so a plain local would be gone by then.
        auto runs = std::make_shared<int>(0);
        // True means no advert took over and the caller goes on itself; false means the
        // continuation will run later. Both ways add to the same counter, so 1 means the game went
        // on once, 0 that it is still waiting, and 2 would mean it went on by both ways.
        if (AdNetwork::showFullscreen([runs] { ++*runs; })) ++*runs;
        return runs;
    }

    std::unique_ptr<engine::TestHarness> harness_;
    std::shared_ptr<SimulatedAdClient> client_;
    std::shared_ptr<RecordingProvider> provider_;
};

} // namespace

TEST_F(AdNetworkTest, InitializeStartsTheClientBannerAndAFullscreenRequest) {
    boot("lite");
    // Installing a client is not enough to make the module active; the next line does that.
    EXPECT_FALSE(AdNetwork::isActive());
    AdNetwork::initialize();
    EXPECT_TRUE(AdNetwork::isActive());
    EXPECT_TRUE(client_->started());
    const auto* banner = client_->find(client_->latestBanner());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->x, centerX);
    EXPECT_EQ(banner->y, screenBottom - 20);
    EXPECT_EQ(banner->width, 300);
    EXPECT_EQ(banner->height, 40);
    EXPECT_FALSE(banner->wanted) << "not shown by itself";
    EXPECT_EQ(client_->fullscreenRequests(), 1);
}

TEST_F(AdNetworkTest, EverySecondTurnShowsTheAdvertAndTheContinuationRunsOnce) {
    boot();
    AdNetwork::initialize();
    // Answers the request that initialize() made. The scripted client delivers an advert only when
    // a test calls load, so from here on one is ready.
    client_->load(client_->latestFullscreen());

    auto first = levelEnd();
    EXPECT_EQ(*first, 1) << "the first turn with a received advert shows none";
    EXPECT_EQ(client_->fullscreenShows(), 0);

    auto second = levelEnd();
    EXPECT_EQ(*second, 0);
    EXPECT_EQ(client_->fullscreenShows(), 1);
    EXPECT_TRUE(AdNetwork::isFullscreenShowing());
    // Twice the time limit passes with the advert on screen. The limit covers only the wait for an
    // advert to appear, so the continuation must still be held.
    harness_->advance(AdNetwork::kShowTimeoutMs * 2);
    EXPECT_EQ(*second, 0) << "a shown advert waits for the player however long";
    client_->close(client_->latestFullscreen());
    EXPECT_EQ(*second, 1);
    EXPECT_FALSE(AdNetwork::isFullscreenShowing());
    // The first request came from initialize(), the second from the close just above.
    EXPECT_EQ(client_->fullscreenRequests(), 2) << "a new advert is requested after one ended";

    // latestFullscreen() now names the replacement request, not the advert that was closed.
    client_->load(client_->latestFullscreen());
    auto third = levelEnd();
    EXPECT_EQ(*third, 1);
    auto fourth = levelEnd();
    EXPECT_EQ(*fourth, 0);
    client_->click(client_->latestFullscreen());
    EXPECT_EQ(*fourth, 1) << "a click ends the advert too";
    EXPECT_EQ(client_->fullscreenShows(), 2);
    // The four counters are read again at the end: each was 1 when its turn was over, so a sum
    // above 4 would show a continuation that ran a second time later.
    EXPECT_EQ(*first + *second + *third + *fourth, 4);
}

TEST_F(AdNetworkTest, NoAdvertReceivedContinuesAtOnceAndRequestsAgain) {
    boot();
    AdNetwork::initialize();
    client_->fail(client_->latestFullscreen());
    auto end = levelEnd();
    EXPECT_EQ(*end, 1);
    // One request from initialize() and one to replace the failed advert.
    EXPECT_EQ(client_->fullscreenRequests(), 2);
    // An advert that never answered at all: the same.
    auto again = levelEnd();
    EXPECT_EQ(*again, 1);
    EXPECT_EQ(client_->fullscreenShows(), 0);
}

TEST_F(AdNetworkTest, AnAdvertThatDoesNotAppearInTimeIsGivenUp) {
    boot();
    AdNetwork::initialize();
    // The first advert is taken through its whole life so that the module has once received and
    // shown one. The next request is then left unanswered.
    client_->load(client_->latestFullscreen());
    levelEnd();
    auto shown = levelEnd();
    client_->close(client_->latestFullscreen());
    ASSERT_EQ(*shown, 1);
    levelEnd(); // skipped: the earlier report still says received
    // The request made after the close. It is kept by its id because latestFullscreen() may name a
    // newer one once this is given up.
    const int silent = client_->latestFullscreen();
    auto waiting = levelEnd();
    EXPECT_EQ(*waiting, 0);
    // The two advances stop 50 ms before the limit and 50 ms after it, so the test pins the moment
    // without depending on the exact frame.
    harness_->advance(AdNetwork::kShowTimeoutMs - 50);
    EXPECT_EQ(*waiting, 0);
    harness_->advance(100);
    EXPECT_EQ(*waiting, 1);
    EXPECT_TRUE(client_->find(silent)->dismissed);
    // The continuation has already run, so an advert appearing now would cover a game that has
    // moved on.
    client_->load(silent); // too late: it stays off the screen
    EXPECT_FALSE(client_->find(silent)->visible);
    EXPECT_EQ(*waiting, 1);
}

TEST_F(AdNetworkTest, BannersShowAndHideOnceAndAClickedBannerIsReplaced) {
    boot();
    AdNetwork::initialize();
    // Drops what initialize() made the provider record, so the comparisons below see only the
    // banner calls.
    provider_->calls.clear();
    AdNetwork::hideBanner();
    EXPECT_TRUE(provider_->calls.empty()) << "hiding before showing changes nothing";
    AdNetwork::showBanner();
    AdNetwork::showBanner();
    // Two shows in a row reach the provider as a single call.
    EXPECT_EQ(provider_->calls, std::vector<std::string>{"show 0,0"});
    const int first = client_->latestBanner();
    EXPECT_TRUE(client_->find(first)->wanted);
    client_->load(first);
    client_->click(first);
    const int second = client_->latestBanner();
    EXPECT_NE(second, first);
    // The module's showing state is the wish to have a banner, and it outlives the click. Whether
    // the client has one on screen is the separate visible flag, still false until the replacement
    // loads.
    EXPECT_TRUE(AdNetwork::isBannerShowing());
    EXPECT_FALSE(client_->find(second)->visible);
    client_->load(second);
    EXPECT_TRUE(client_->find(second)->visible) << "the new banner shows once loaded";
    AdNetwork::hideBanner();
    EXPECT_FALSE(client_->find(second)->visible);
    EXPECT_EQ(provider_->calls.back(), "hide");
}

TEST_F(AdNetworkTest, InactiveModuleShowsNothing) {
    boot("full");
    EXPECT_FALSE(AdNetwork::isActive());
    // The result is true, so the caller goes on itself. Running the continuation as well would
    // make the game go on twice, hence the FAIL inside it.
    EXPECT_TRUE(AdNetwork::showFullscreen([] { FAIL() << "the caller goes on by itself"; }));
    AdNetwork::showBanner();
    EXPECT_FALSE(AdNetwork::isBannerShowing());
    EXPECT_FALSE(client_->started());
}

// ---------------------------------------------------------------------------- desktop adverts

TEST_F(AdNetworkTest, HouseAdvertsOpenTheFullEditionsStorePageAndNothingElse) {
    boot();
    // Replaces the scripted client that boot() put in, and must come before initialize() so that
    // the desktop's client is the one started.
    AdNetwork::install(nullptr); // the desktop's own client
    std::vector<std::string> opened;
    // The opener stands in for the system browser and keeps a reference to the local list, so it
    // is taken out again at the end of the test.
    engine::device::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    AdNetwork::initialize();
    harness_->frames(2);
    AdNetwork::showBanner();
    harness_->frames(2);
    auto banner = harness_->find<engine::Group>("houseBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible);
    EXPECT_TRUE(banner->isOnStage());
    harness_->tap(banner->x, banner->y);
    harness_->frames(2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.example.com/clovodrifto/full");

    // The full-screen advert at its turn; its close button ends it.
    bool done = false;
    // Uses up the first turn, which passes without an advert, so that the call on the next line
    // falls on the second turn and shows one.
    AdNetwork::showFullscreen();
    EXPECT_FALSE(AdNetwork::showFullscreen([&] { done = true; }));
    harness_->frames(2);
    auto close = harness_->find("houseFullscreenClose");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(AdNetwork::isFullscreenShowing());
    harness_->tap(close->x, close->y);
    harness_->frames(2);
    EXPECT_TRUE(done);
    EXPECT_EQ(harness_->find("houseFullscreen"), nullptr);

    // A configured link that is neither https nor a store link is never opened.
    testpaths::LogCapture log;
    // Three other schemes, and an https link with nothing after the scheme: the right beginning
    // alone is not enough.
    for (const char* bad : {"http://www.example.com/", "file:///etc/passwd", "javascript:alert(1)", "https://"}) {
        Config::get().loadFromText(std::string(R"({"adverts": {"houseAdvertStore": ")") + bad + "\"}}");
        EXPECT_EQ(AdNetwork::houseAdvertLink(), "") << bad;
    }
    EXPECT_TRUE(log.has("nothing opens"));
    Config::get().loadFromText(R"({"adverts": {"houseAdvertStore": "market://details?id=com.example.clovodrifto"}})");
    EXPECT_EQ(AdNetwork::houseAdvertLink(), "market://details?id=com.example.clovodrifto");
    engine::device::setUrlOpener(nullptr);
    // Config is shared by the whole process, so the link loaded from text above must not stay for
    // later tests.
    Config::get().load();
}
