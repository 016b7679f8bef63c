#pragma once
// Pieces the selection screens share: a picture that turns for ever, the row of page
// dots, the turning back planet in the bottom left corner, the cowbell total in the
// bottom right, the place of the strip and the dots, and the touches and keys that move
// the strip.

#include "platform/Display.h"
#include "platform/Events.h"
#include "platform/Scope.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/menus/PagingStrip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clovo::MenuParts {

// An image of the given size; when its file is missing (one console line from the
// helper) an empty image of that size stands in, so a screen never trips over it.
std::shared_ptr<engine::Image> image(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     Anchor anchor = Anchor::Center);

// Turns obj by `degrees` every `ms`, for ever (through the scene's scope).
void spinForever(engine::Scope& scope, const engine::DisplayPtr& obj, double degrees, double ms);

struct Dots {
    engine::GroupPtr group;
    std::vector<std::shared_ptr<engine::Image>> fillings; // the white ones, shown on the current page
    void mark(int index);
};
// One dot per page, dot k (from 1) at x = 40k, the row centred on centerX at y.
Dots makeDots(const engine::GroupPtr& parent, int count, int current, double y);

// The back planet: filling (tinted with a random regular colour), outline and icon, at the
// bottom left; its planet turns once every 40000 ms.
engine::GroupPtr makeBackButton(const engine::GroupPtr& parent, engine::Scope& scope, const std::string& planet);

// "cowbell_big.gnp" and "<collected>/<possible>" under it, at the bottom right.
engine::GroupPtr makeCowbellTotal(const engine::GroupPtr& parent, const FontPtr& font, int collected,
                                  int possible);

// A press on the back button that began on it ends within half its width of its centre.
bool endsOnBack(const engine::GroupPtr& back, double x, double y);
bool isOn(const engine::DisplayPtr& obj, double x, double y);

// A finger lifted off the strip that did not go back: the drag's start x, the point where
// it ended, the page the strip was on before the release and whether the drag was a flick.
struct StripRelease {
    double startX = 0, endX = 0, endY = 0;
    int pageBefore = 0;
    bool flick = false;
};

// The touches and keys of a selection screen. Every touch drags the strip (a cancelled one
// ends the drag where it began); with input on, a press that began on the back button and
// ends on it calls onBack, and any other release calls onRelease. Keys act on their
// release while input is on and no scene change runs: back calls onBack, left and right
// bring in the neighbouring page, return calls onReturn.
class StripInput {
public:
    std::function<void()> onBack, onReturn;
    std::function<void(const StripRelease&)> onRelease;

    // Hears the screen's touches and keys through its scope; `input` is the screen's own
    // switch, read at every event.
    void listen(engine::Scope& scope, PagingStrip& strip, const engine::GroupPtr& back, const bool& input);

    void touch(PagingStrip& strip, const engine::GroupPtr& back, const engine::Event& e, bool input);
    void key(PagingStrip& strip, const engine::Event& e, bool input);

private:
    bool backPressed_ = false;
};

// drop: 32 with adverts on a screen at most 340 high, else 0.
double drop(bool adverts);
double stripY(double stripHeight);
double dotsY(bool adverts);

} // namespace clovo::MenuParts
