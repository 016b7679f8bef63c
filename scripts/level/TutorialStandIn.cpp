/*
 * Puts a dimming cover and a card with a title into a layer and reports once when the player
 * dismisses them. A tap on the cover and the back key share one close function, which gives up the
 * key listener and then calls onClose. The panel stays in the layer after that, so taking it away
 * is up to the caller.
 */
#include "scripts/level/TutorialStandIn.h"

#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"

#include <memory>

#include "platform/Events.h"

namespace clovo::TutorialStandIn {

namespace {
// The panel keeps its back-key listener for as long as it is shown.
struct Panel : engine::Group {
    engine::Subscription backKey;
};
} // namespace

void create(const engine::GroupPtr& layer, std::optional<int> first, std::optional<int> last, const FontPtr& font,
            std::function<void()> onClose) {
    auto panel = std::make_shared<Panel>();
    panel->name = "tutorial-standin";
    layer->insert(panel);
    auto cover = newRect(panel, screenLeft, screenTop, screenWidth, screenHeight);
    cover->setFillColor(0, 0, 0);
    cover->alpha = 0.5;
    auto card = newRoundedRect(panel, centerX, centerY, 300, 150, 18);
    card->setFillColor(0.96f, 0.95f, 0.88f);
    card->strokeWidth = 4;
    card->setStrokeColor(0.15f, 0.12f, 0.1f);
    const bool german = Localizer::language() == "de";
    std::string title = german ? "Anleitung" : "Tutorial";
    // The range appears only when both ends are given: 3 and 5 give "Tutorial 3-5".
    if (first && last) title += " " + std::to_string(*first) + "-" + std::to_string(*last);
    BitMapFonts::newString(panel, title, centerX, centerY - 28, std::nullopt, true, font, 1.0, false, Anchor::Center);
    BitMapFonts::newString(panel, german ? "Tippen zum Schliessen" : "Tap to close", centerX, centerY + 28,
                           std::nullopt, true, font, 0.6, false, Anchor::Center);
    // Each listener holds its own copy of close, so the flag is shared between them.
    auto closed = std::make_shared<bool>(false);
    // The panel owns the listeners that hold close, so a strong pointer here would keep it alive
    // for ever.
    std::weak_ptr<Panel> weakPanel = panel;
    auto close = [closed, weakPanel, onClose = std::move(onClose)] {
        if (!*closed) {
            *closed = true;
            if (auto p = weakPanel.lock()) p->backKey.reset(); // keys go to the level again
            if (onClose) onClose();
        }
    };
    cover->addEventListener("tap", [close](engine::Event&) {
        close();
        return true;
    });
    // Keeps touches from reaching the level below.
    cover->addEventListener("touch", [](engine::Event&) { return true; });
    // The back key (on release) closes it as a tap does; the panel takes every key while shown.
    panel->backKey = engine::Runtime::addEventListener("key", [close](engine::Event& e) {
        if (e.keyName == "back" && e.keyPhase == engine::KeyPhase::Up) close();
        return true;
    });
}

} // namespace clovo::TutorialStandIn
