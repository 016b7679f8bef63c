#pragma once
// The info screen, opened from the main menu: the credits in the large thought bubble of
// the small seated cow, on the blue background. The same close button, close icon and
// cow as the tutorial's own screen. The credits (title with its spinning star, "Created
// by", the maker's logo, the notice line and the thanks with their names) fade in once
// the bubble has appeared, centred on the screen and scaled down as a whole when it
// would not fit inside the cloud; the notice line and the names come from
// config.json ("credits"). A touch that ends on the close button or the close icon, a
// swipe to the right or the back key leave for the main menu.

#include "platform/SceneManager.h"

#include <string>
#include <vector>

namespace clovo::Info {

constexpr double kGap = 10;          // between the credits' items
constexpr double kTitleScale = 0.7;
constexpr double kTextSize = 0.75;
constexpr double kTextSpacing = 1.5;
constexpr double kFadeMs = 200;
constexpr double kStarTurnMs = 40000;
// The room inside the large cloud (256 x 256 with its scalloped rim): a taller or wider
// column is scaled down as a whole to fit it.
constexpr double kFitHeight = 204, kFitWidth = 216;

// The thanks section's text: the localised word, ":", a line break, then the names two
// to a line (seven names make four lines).
std::string thanksText(const std::string& word, const std::vector<std::string>& names);
// UTF-8 text (config.json) as the fonts' ISO-8859-1 bytes; characters beyond it become '?'.
std::string latin1(const std::string& utf8);

// The scene factory (registered as "Info"); the parameters are ignored.
engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::Info
