#include "scripts/level/TutorialStandIn.h"

#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"

#include <memory>

namespace clovo::TutorialStandIn {

void create(const engine::GroupPtr& layer, std::optional<int> first, std::optional<int> last, const FontPtr& font,
            std::function<void()> onClose) {
    auto panel = std::make_shared<engine::Group>();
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
    if (first && last) title += " " + std::to_string(*first) + "-" + std::to_string(*last);
    BitMapFonts::newString(panel, title, centerX, centerY - 28, std::nullopt, true, font, 1.0, false, Anchor::Center);
    BitMapFonts::newString(panel, german ? "Tippen zum Schliessen" : "Tap to close", centerX, centerY + 28,
                           std::nullopt, true, font, 0.6, false, Anchor::Center);
    auto closed = std::make_shared<bool>(false);
    auto close = [closed, onClose = std::move(onClose)](engine::Event&) {
        if (!*closed) {
            *closed = true;
            if (onClose) onClose();
        }
        return true;
    };
    cover->addEventListener("tap", close);
    cover->addEventListener("touch", [](engine::Event&) { return true; });
}

} // namespace clovo::TutorialStandIn
