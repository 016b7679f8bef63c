#include "scripts/kit/LoadingScreen.h"

#include "scripts/kit/BackGroundCreator.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"
#include "scripts/foundation/Scenes.h"

namespace clovo::LoadingScreen {

namespace {
std::weak_ptr<engine::Group> g_screen;
FontPtr g_font;

void release(const FontPtr& font) {
    if (font && !font->disposed) font->dispose();
    if (g_font == font) g_font.reset();
}

void releaseFont() { release(g_font); }
} // namespace

engine::GroupPtr get() {
    auto s = g_screen.lock();
    // Removed from the top view by someone else (destroyShutter): it no longer exists.
    return s && s->parent() ? s : nullptr;
}

engine::GroupPtr create() {
    // A second create replaces the screen that is up (and only it).
    if (auto old = get()) old->removeSelf();
    releaseFont();
    g_font = BitMapFonts::loadFont("Vanilla_Outline");
    // The level this screen covers writes with "Vanilla" too (its heads-up display): its
    // pages decode on the renderer's workers while the screen fades in.
    BitMapFonts::prefetchPages("Vanilla");

    auto screen = std::make_shared<engine::Group>();
    screen->name = "loadingScreen";
    auto backdrop = newRect(screen, screenLeft, screenTop, screenWidth, screenHeight);
    backdrop->setFillColor(0, 0, 0);
    backdrop->name = "loadingBackdrop";
    auto background = BackGroundCreator::create("random", true);
    background->name = "loadingBackground";
    screen->insert(background);
    // The caller puts the "..." after the word, so the text is not looked up again.
    auto text = BitMapFonts::newString(screen, Localizer::textFor("Loading") + "...", centerX, centerY, 1.0,
                                       TextLayout::centered(), g_font, 1.0, false, Anchor::Center);
    text->name = "loadingText";

    // However the screen leaves the top view (destroy, destroyShutter when a level restarts,
    // a second create), its font goes with it.
    screen->addEventListener("finalize", [font = g_font](engine::Event&) {
        release(font);
        return false;
    });
    if (auto top = getTopView()) top->insert(screen);
    g_screen = screen;
    return screen;
}

void destroy() {
    if (auto top = getTopView())
        while (top->numChildren() > 0) top->remove(top->numChildren() - 1);
    g_screen.reset();
    releaseFont();
}

FontPtr font() { return get() ? g_font : nullptr; }

} // namespace clovo::LoadingScreen
