#pragma once
// Stand-in for the tutorial panels a level shows (and the instructions the pause menu
// opens) until the illustrated tutorial exists: one plain panel naming the panel range,
// closed by a tap anywhere on it or by the back key. Listed in the README; the tutorial replaces it.

#include "platform/Display.h"
#include "scripts/kit/BitMapFonts.h"

#include <functional>
#include <optional>

namespace clovo::TutorialStandIn {

// Builds the panel into `layer`; `onClose` runs once, when the player taps it or releases the back key.
void create(const engine::GroupPtr& layer, std::optional<int> first, std::optional<int> last, const FontPtr& font,
            std::function<void()> onClose);

} // namespace clovo::TutorialStandIn
