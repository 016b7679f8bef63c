// The desktop's advertising client: the game's own adverts for the full edition, drawn
// from the game's art. Nothing comes from the network and nothing is recorded: an advert
// "loads" at once, and a tap on its offer opens the configured store page.

#include "scripts/services/AdNetwork.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BitMapFonts.h"

#include <array>

namespace clovo::AdNetwork {

namespace {

// The adverts' own layer: on the stage above every scene and the top view, left alone by
// scene changes and by the loading screen (which empties the top view).
engine::GroupPtr advertLayer() {
    // The reference is weak, so the layer lives as long as the stage holds it. If it has gone, or
    // hangs under a root that is no longer the stage's, a new one is made and registered again.
    static std::weak_ptr<engine::Group> layer;
    auto g = layer.lock();
    auto root = engine::Stage::get().root();
    if (!g || g->parent() != root.get()) {
        g = std::make_shared<engine::Group>();
        g->name = "advertLayer";
        root->insert(g);
        engine::SceneManager::get().keepAcrossScenes(g);
        layer = g;
    }
    // Each call raises the layer above whatever was put on the stage since, which is why
    // showBanner() also calls this function without using the result.
    g->toFront();
    return g;
}

// Reports an event on a later turn of the event thread, as a network client does.
void later(const AdClient::Listener& listener, AdEvent e) {
    if (!listener) return;
    // The lambda holds its own copy of the listener, so an event already on its way still reaches
    // the old listener when createBanner() or requestFullscreen() stores a new one.
    engine::timer::performWithDelay(1, [listener, e] { listener(e); });
}

// A touch handler that acts once the touch ends on the object; every phase is taken.
void onRelease(const engine::DisplayPtr& obj, std::function<void()> action) {
    std::weak_ptr<engine::DisplayObject> weak = obj;
    obj->addEventListener("touch", [weak, action = std::move(action)](engine::Event& e) {
        auto self = weak.lock();
        if (!self) return true;
        // With the focus set, the later phases of this touch come to the object. It is given back
        // on both Ended and Cancelled, but only Ended runs the action.
        if (e.phase == engine::TouchPhase::Began) engine::Stage::get().setFocus(self, e.id);
        if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
            engine::Stage::get().clearFocus(e.id);
            if (e.phase == engine::TouchPhase::Ended) action();
        }
        return true;
    });
    // Taps are events of their own, so they are taken as well; otherwise one could reach what lies
    // under the advert.
    obj->addEventListener("tap", [](engine::Event&) { return true; });
}

// The full edition's emblem: the cow picture inside the emblem's outline.
void addEmblem(const engine::GroupPtr& parent, double x, double y, double size) {
    // The emblem's sizes are drawn for a width of 101 and scaled together: at size 130, k is about
    // 1.29 and the picture becomes about 122 by 113. A picture that can't be made is left out and
    // the rest still shows.
    const double k = size / 101.0;
    auto backdrop = newCircle(parent, x, y, 48 * k);
    backdrop->setFillColor(0.16f, 0.2f, 0.45f);
    if (auto clovoPic = newImageRect(parent, "full_version_clovo.gnp", 95 * k, 88 * k)) clovoPic->x = x, clovoPic->y = y;
    if (auto outline = newImageRect(parent, "full_version_outline.gnp", 101 * k, 101 * k))
        outline->x = x, outline->y = y;
}

// The two fonts are loaded on first use and shared by the adverts: 0 is the plain one, 1 the
// outlined one, and no other index is valid. A font that was disposed elsewhere is loaded again
// here.
FontPtr& font(int which) {
    static std::array<FontPtr, 2> fonts;
    auto& f = fonts[which];
    if (!f || f->disposed) f = BitMapFonts::loadFont(which == 0 ? "Vanilla" : "Vanilla_Outline");
    return f;
}

} // namespace

std::string houseAdvertLink() {
    const std::string link = Config::get().text("/adverts/houseAdvertStore");
    for (const char* scheme : {"https://", "itms-apps://", "market://"})
        if (link.rfind(scheme, 0) == 0 && link.size() > std::string_view(scheme).size()) return link;
    engine::log("Adverts: the store link \"" + link + "\" is not an https or store link; nothing opens");
    return {};
}

HouseAdClient::~HouseAdClient() {
    if (banner_) banner_->removeSelf();
    if (fullscreen_) fullscreen_->removeSelf();
}

void HouseAdClient::start(const std::string&, const std::string&) {}

// Replaces any earlier banner and builds the new one hidden; showBanner() makes it visible. The id
// must be drawn before buildBanner() runs, because the banner's touch handler remembers it to tell
// whether it is still the current one.
int HouseAdClient::createBanner(double x, double y, double w, double h, Listener listener) {
    if (banner_) banner_->removeSelf();
    bannerId_ = next_++;
    bannerListener_ = std::move(listener);
    banner_ = buildBanner(x, y, w, h);
    banner_->isVisible = false;
    later(bannerListener_, AdEvent::received);
    return bannerId_;
}

void HouseAdClient::showBanner(int id) {
    if (id != bannerId_ || !banner_) return;
    // A fresh banner has no parent yet, and an older one may have lost its place together with its
    // layer; both are put into the current layer here.
    if (banner_->parent() == nullptr || !banner_->isOnStage()) advertLayer()->insert(banner_);
    advertLayer();
    banner_->isVisible = true;
}

void HouseAdClient::hideBanner(int id) {
    if (id == bannerId_ && banner_) banner_->isVisible = false;
}

// Only hands out an id and reports the advert as received. The picture itself is built in
// showFullscreen(), so it uses the screen measures of that moment. An advert still showing from an
// earlier request is removed.
int HouseAdClient::requestFullscreen(Listener listener) {
    if (fullscreen_) fullscreen_->removeSelf();
    fullscreen_.reset();
    fullscreenId_ = next_++;
    fullscreenListener_ = std::move(listener);
    later(fullscreenListener_, AdEvent::received);
    return fullscreenId_;
}

void HouseAdClient::showFullscreen(int id) {
    // A stale id does nothing, and neither does a second call while the advert is up.
    if (id != fullscreenId_ || fullscreen_) return;
    fullscreen_ = buildFullscreen();
    later(fullscreenListener_, AdEvent::shown);
}

// Takes the advert down for the host without reporting an event, unlike the player's own ways out
// in buildFullscreen().
void HouseAdClient::dismissFullscreen(int id) {
    if (id != fullscreenId_ || !fullscreen_) return;
    fullscreen_->removeSelf();
    fullscreen_.reset();
}

void HouseAdClient::openStore() {
    const std::string link = houseAdvertLink();
    if (!link.empty() && !engine::device::openURL(link)) engine::log("Adverts: could not open " + link);
}

engine::GroupPtr HouseAdClient::buildBanner(double x, double y, double w, double h) {
    auto g = std::make_shared<engine::Group>();
    g->name = "houseBanner";
    g->x = x, g->y = y;
    auto panel = newRoundedRect(g, 0, 0, w, h, 8);
    panel->setFillColor(0.07f, 0.09f, 0.22f);
    panel->setStrokeColor(0.98f, 0.8f, 0.25f);
    panel->strokeWidth = 1.5;
    // Positions count from the banner's centre. For 320 by 50 the emblem is 46 wide around x =
    // -133, the slogan starts at -102, and the offer runs from 62 to 154, 6 short of the right
    // edge.
    addEmblem(g, -w / 2 + h / 2 + 2, 0, h - 4);
    BitMapFonts::newString(g, "Full_Version_Slogan", -w / 2 + h + 8, 0, 0.9, TextLayout::left(), font(1), 0.5, true, Anchor::CenterLeft);
    auto offer = newRoundedRect(g, w / 2 - 52, 0, 92, h - 10, 6);
    offer->setFillColor(0.35f, 0.62f, 0.18f);
    BitMapFonts::newString(g, "Get_Full_Version", w / 2 - 52, 0, std::nullopt, TextLayout::centered(), font(0), 0.5,
                           true, Anchor::Center);
    auto self = this;
    const int id = bannerId_;
    // The handler sits on the panel that spans the banner, not on the offer. A tap hides the
    // banner and reports the click even if no store page could be opened.
    onRelease(panel, [self, id] {
        if (id != self->bannerId_) return;
        self->openStore();
        if (self->banner_) self->banner_->isVisible = false;
        later(self->bannerListener_, AdEvent::clicked);
    });
    return g;
}

engine::GroupPtr HouseAdClient::buildFullscreen() {
    auto g = std::make_shared<engine::Group>();
    g->name = "houseFullscreen";
    advertLayer()->insert(g);
    auto backdrop = newRect(g, screenLeft, screenTop, screenWidth, screenHeight);
    backdrop->setFillColor(0.03f, 0.04f, 0.12f);
    backdrop->alpha = 0.94;
    // The backdrop takes touches and taps so that the game underneath doesn't react while the
    // advert is up.
    backdrop->addEventListener("touch", [](engine::Event&) { return true; });
    backdrop->addEventListener("tap", [](engine::Event&) { return true; });
    addEmblem(g, centerX, centerY - 62, 130);
    BitMapFonts::newString(g, "Full_Version_Slogan", centerX, centerY + 38, 1.0, TextLayout::centered(), font(1), 0.8,
                           true, Anchor::Center);
    auto offer = newRoundedRect(g, centerX, centerY + 110, 190, 44, 12);
    offer->name = "houseFullscreenOffer";
    offer->setFillColor(0.35f, 0.62f, 0.18f);
    offer->setStrokeColor(0.98f, 0.8f, 0.25f);
    offer->strokeWidth = 2;
    BitMapFonts::newString(g, "Get_Full_Version", centerX, centerY + 110, std::nullopt, TextLayout::centered(), font(0),
                           0.8, true, Anchor::Center);
    auto close = std::make_shared<engine::Group>();
    close->name = "houseFullscreenClose";
    close->x = screenRight - 34, close->y = screenTop + 34;
    g->insert(close);
    if (auto bubble = newImageRect(close, "thought_bubble_big.gnp", 51, 51)) bubble->xScale = bubble->yScale = 0.8;
    newImageRect(close, "icon_cross_small.gnp", 24, 24);
    // The touch area is 48 across, twice the size of the cross, to make it easier to hit.
    auto closeArea = newCircle(close, 0, 0, 24);
    closeArea->alpha = 0.01;

    auto self = this;
    const int id = fullscreenId_;
    // Both ways out end here. The id and the pointer are checked first, so an advert already
    // dismissed or replaced reports nothing; the picture goes before the event is sent.
    auto finish = [self, id](AdEvent e) {
        if (id != self->fullscreenId_ || !self->fullscreen_) return;
        self->fullscreen_->removeSelf();
        self->fullscreen_.reset();
        later(self->fullscreenListener_, e);
    };
    onRelease(offer, [self, finish] {
        self->openStore();
        finish(AdEvent::clicked);
    });
    onRelease(closeArea, [finish] { finish(AdEvent::closed); });
    return g;
}

} // namespace clovo::AdNetwork
