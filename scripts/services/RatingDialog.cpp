/*
 * Decides whether to ask for a store rating, and builds the dialog that asks. check() updates the
 * saved rating record first and then tests it; showRatingAlert() puts the dialog together, and a
 * pressed button hands its outcome to Alert::close(). That fades the dialog out, runs the host's
 * callback and writes the answer into the same record, where the next check() finds it. The clock,
 * the network test and the store page test go through replaceable functions that these steps
 * share.
 */
#include "scripts/services/RatingDialog.h"

#include "platform/Events.h"
#include "platform/RunState.h"
#include "platform/Scope.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/Sound.h"
#include "scripts/menus/MenuParts.h"

#include <ctime>

namespace clovo::RatingDialog {

namespace {

std::function<double()> g_clock;
std::function<bool()> g_network;
std::function<bool()> g_storePage;
int g_networkTests = 0;

double now() { return g_clock ? g_clock() : static_cast<double>(std::time(nullptr)); }

// Counts each test, replaced or real, so that networkTests() can show whether check() got as far
// as asking the network.
bool networkAnswers() {
    ++g_networkTests;
    return g_network ? g_network() : testNetworkConnection();
}

bool hasStorePage() {
    if (g_storePage) return g_storePage();
    // An empty store link for the running edition and platform means that there is nowhere to
    // rate.
    return !appstoreLink(true, DataManager::app().flavor, platform).empty();
}

// The dialog: its own scope, so that its fades and touches end with it.
struct Alert : engine::Group {
    engine::Scope scope;
    FontPtr font;
    std::function<void()> done;
    bool closing = false;

    void close(Outcome outcome) {
        if (closing) return; // a second press while it fades out
        closing = true;
        // The callback is kept by the scope, and the scope belongs to the alert. A strong pointer
        // here would make the alert hold itself alive, so it is locked only when the fade has
        // ended.
        std::weak_ptr<engine::DisplayObject> weak = self();
        scope.to(self(), {{engine::Prop::Alpha, 0}},
                 {.time = kFadeMs, .onComplete = [weak, outcome] {
                      auto me = std::static_pointer_cast<Alert>(weak.lock());
                      if (!me) return;
                      auto keep = me; // the alert stays alive until the end of this callback
                      // Moved out before the alert is taken apart, so the callback runs when the
                      // dialog has already left the screen.
                      auto cont = std::move(me->done);
                      me->removeSelf();
                      me->scope.clear();
                      me->removeAll();
                      // The title, the text and the three buttons share this font, so it is
                      // disposed only after they have been removed.
                      if (me->font) me->font->dispose();
                      me->font.reset();
                      if (cont) cont();
                      // Read anew after the host's callback, so that a change the callback made to
                      // the record is not overwritten.
                      RatingRecord r = DataManager::rating();
                      switch (outcome) {
                      case Outcome::rate:
                          r.ratedCurrentVersion = true;
                          // Saved before the store opens, as the player may leave the app there.
                          DataManager::setData(r);
                          goToAppstore(true);
                          break;
                      case Outcome::later:
                          // The wait starts from the moment of the answer: check() says no for the
                          // next 86400 seconds.
                          r.reminderRequestDate = now();
                          DataManager::setData(r);
                          break;
                      case Outcome::decline:
                          // Stays in force until check() meets a higher app version and starts a
                          // new record.
                          r.declinedToRate = true;
                          DataManager::setData(r);
                          break;
                      }
                  }});
    }
};

// Registered while the program's static objects are set up, so the run state knows reset() before
// any dialog is used.
const bool kRunStateRegistered = engine::runState::add("RatingDialog", [] { reset(); });

} // namespace

bool check() {
    const double t = now();
    const int version = DataManager::app().version;
    RatingRecord r = DataManager::rating();
    // A higher version starts a fresh record, so an earlier "rated" or "declined" no longer
    // counts; only the `stored` part is carried over. This start is already use 1, so the tenth
    // start is the first that can pass the count.
    if (version > r.currentVersion) {
        json keep = r.stored;
        r = RatingRecord{};
        r.stored = keep;
        r.currentVersion = version;
        r.firstUseDate = t;
        r.useCount = 1;
        r.reminderRequestDate = t;
    } else {
        r.useCount += 1;
    }
    // Saved before the rules below, since each of them may return early.
    DataManager::setData(r);

    if (r.declinedToRate || r.ratedCurrentVersion) return false;
    // Ten days are 864000 seconds: a first use at t = 1000 lets the question through from t =
    // 865000 on.
    if (t - r.firstUseDate < kDaysUntilPrompt * kDay) return false;
    if (t - r.reminderRequestDate < kDaysBeforeReminding * kDay) return false;
    if (r.useCount < kUsesUntilPrompt) return false;
    if (!hasStorePage()) return false;
    return networkAnswers();
}

engine::GroupPtr showRatingAlert(std::function<void()> done) {
    auto alert = std::make_shared<Alert>();
    alert->name = "ratingDialog";
    alert->alpha = 0;
    alert->done = std::move(done);
    alert->font = BitMapFonts::loadFont("Vanilla");

    auto backdrop = newRect(alert, screenLeft, screenTop, screenWidth, screenHeight);
    backdrop->setFillColor(0, 0, 0);
    backdrop->alpha = 0.5;
    backdrop->name = "ratingBackdrop";
    auto swallow = [](engine::Event&) { return true; };
    alert->scope.listen(backdrop, "touch", swallow);
    alert->scope.listen(backdrop, "tap", swallow);

    // Three buttons of 128 leave four equal gaps across; the bubble and the button row leave three
    // down. On a 480 by 320 screen gx is 24 and gy about 21.3, which puts the buttons at 88, 240
    // and 392 from the left. The sums expect at least 384 by 256.
    const double gx = (screenWidth - 3 * 128) / 4;
    const double gy = (screenHeight - 192 - 64) / 3;
    auto bubble = std::make_shared<engine::Group>();
    alert->insert(bubble);
    bubble->x = centerX;
    bubble->y = screenTop + 96 + gy;
    MenuParts::image(bubble, "thought_bubble_main_big.gnp", 256, 192);
    BitMapFonts::newString(bubble, "Rate_Clovo_Drifto", 0, -96 + 30, std::nullopt, TextLayout::centered(),
                           alert->font, std::nullopt, true, Anchor::TopCenter)
        ->name = "ratingTitle";
    BitMapFonts::newString(bubble, "Rating_Dialog_Text", 0, 96 - 30, std::nullopt, TextLayout::centered(),
                           alert->font, std::nullopt, true, Anchor::BottomCenter)
        ->name = "ratingText";

    struct ButtonDef {
        const char* key;
        Outcome outcome;
        double x;
    };
    const ButtonDef buttons[] = {{"Rate_It_Now", Outcome::rate, screenLeft + 64 + gx},
                                 {"Remind_Me_Later", Outcome::later, screenLeft + 192 + 2 * gx},
                                 {"No_Thanks", Outcome::decline, screenLeft + 320 + 3 * gx}};
    // Goes with `buttons` by position, so both lists must keep the same order and length.
    const char* names[] = {"ratingRate", "ratingLater", "ratingDecline"};
    int i = 0;
    for (const auto& b : buttons) {
        auto g = std::make_shared<engine::Group>();
        alert->insert(g);
        g->x = b.x;
        g->y = screenTop + 192 + 32 + 2 * gy;
        auto img = MenuParts::image(g, "thought_bubble_main_tiny.gnp", 128, 64);
        BitMapFonts::newString(g, b.key, 0, 0, std::nullopt, TextLayout::centered(), alert->font, std::nullopt,
                               true, Anchor::Center);
        {
            img->name = names[i];
            std::weak_ptr<Alert> weak = alert;
            Outcome outcome = b.outcome;
            alert->scope.listen(img, "touch", [weak, outcome](engine::Event& e) {
                if (e.phase == engine::TouchPhase::Ended) {
                    auto me = weak.lock();
                    // Tested before the sound, so that a second press during the fade is silent
                    // too.
                    if (me && !me->closing) {
                        Sound::play(Sfx::button);
                        me->close(outcome);
                    }
                }
                return true;
            });
        }
        ++i;
    }
    alert->scope.to(alert, {{engine::Prop::Alpha, 1}}, {.time = kFadeMs});
    return alert;
}

void setClock(std::function<double()> fn) { g_clock = std::move(fn); }
void setNetworkTest(std::function<bool()> fn) { g_network = std::move(fn); }
void setStorePageTest(std::function<bool()> fn) { g_storePage = std::move(fn); }
int networkTests() { return g_networkTests; }
// Empties the three replaceable functions, which brings the real ones back, and the test counter.
// The saved rating record is left alone.
void reset() {
    g_clock = nullptr;
    g_network = nullptr;
    g_storePage = nullptr;
    g_networkTests = 0;
}

} // namespace clovo::RatingDialog
