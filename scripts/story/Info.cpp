/*
 * Shows the game's credits inside the thought bubble of a seated cow, and leads back to the main
 * menu. create() makes the scene and build() places the parts that stand still; initVars() then
 * attaches the handlers and starts the bubble, whose callback showCredits() stacks the items,
 * measures them and fades them in. The close controls, the swipe and the back key all end in
 * leave(), which runs once and stops what is moving before it changes the scene. The two text
 * helpers turn configured names into bytes and lines that the fonts can draw.
 */
#include "scripts/story/Info.h"

#include "platform/Events.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/menus/MenuParts.h"
#include "scripts/story/Tutorial.h"

#include <algorithm>
#include <memory>

namespace clovo::Info {

// The separator goes before each name but the first: a line break at even positions, a comma at
// odd ones. "Thanks" with A, B and C gives "Thanks:", then "A, B", then "C". An empty list leaves
// the heading and its line break.
std::string thanksText(const std::string& word, const std::vector<std::string>& names) {
    std::string out = word + ":\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i % 2 == 0 ? "\n" : ", ";
        out += names[i];
    }
    return out;
}

// Walks the text sequence by sequence and writes one byte for each. The bytes C3 A9 give (3 << 6)
// | 0x29 = 0xE9, the single byte for an e with an acute accent.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of the sequence from its lead byte; a stray byte counts as one.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text, or without proper continuation bytes, is not
        // whole: it gives one '?' and the walk moves on by a single byte, so it can't run past the
        // end or skip the next good character.
        bool whole = i + n <= utf8.size() && n > 1;
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (whole && n == 2) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            // Codes 0x80 to 0x9F are control codes without a glyph, so they become '?' like the
            // codes above 0xFF.
            out += cp >= 0xA0 && cp <= 0xFF ? static_cast<char>(cp) : '?';
        } else {
            out += '?';
        }
        i += whole ? n : 1;
    }
    return out;
}

namespace {

class Scene : public engine::Scene {
  public:
    // Kept out of the constructor because shared_from_this() works only once a shared pointer owns
    // the scene.
    void build() {
        Sound::load(Sound::needs({Sfx::button, Sfx::fart_1, Sfx::fart_2, Sfx::fart_3}));
        font_ = BitMapFonts::loadFont("Vanilla");
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        // 1-5, bottom to top.
        insert(BackGroundCreator::create("blue", true));
        closeButton_ = Tutorial::makeCloseButton(self, true);
        closeIcon_ = Tutorial::makeCloseIcon(self);
        cowPlace_ = Tutorial::cowPlace(*closeButton_);
        cow_ = Tutorial::makeCow(self, *closeButton_, 8);
        // Made here but inserted in initVars() after the bubble, so that the credits lie on top of
        // the cloud.
        credits_ = std::make_shared<engine::Group>();
        credits_->name = "infoCredits";
        credits_->alpha = 0;
    }

    void initVars() override {
        auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
        handlers_.listen("touch", [this](engine::Event& e) {
            return onSwipe(e, {}, [this] { leave(); });
        });
        handlers_.listen("key", [this](engine::Event& e) {
            if (e.keyName == "back" && e.keyPhase == engine::KeyPhase::Up) leave();
            return true;
        });
        // The button and the icon lie on each other and act as one control. Each handler keeps its
        // own copy of the pointer, as the loop variable is gone by the time a touch arrives.
        for (const auto& control : {closeButton_, closeIcon_})
            handlers_.listen(control, "touch", [this, control](engine::Event& e) { return onCloseTouch(control, e); });
        bubble_ = ThoughtBubbles::create(self, cowPlace_.x + 20, cowPlace_.y - 25, centerX, centerY, "large",
                                         [this] { showCredits(); });
        bubble_->name = "infoBubble";
        insert(credits_);
        cow_->startSwing();
    }

    // leave() has already done most of this on the usual way out; it is repeated for a scene that
    // ends without it. The pointers are tested because initVars() may not have made the bubble
    // yet.
    void clean() override {
        handlers_.clear();
        if (cow_) cow_->stop();
        if (bubble_) bubble_->clean();
        if (font_) font_->dispose();
    }

  private:
    bool onCloseTouch(const engine::GroupPtr& control, engine::Event& e) {
        auto& stage = engine::Stage::get();
        switch (e.phase) {
        // The focus brings the end of the touch here even when the finger has slid off, so the
        // position must be tested again at the end.
        case engine::TouchPhase::Began: stage.setFocus(control, e.id); return true;
        case engine::TouchPhase::Moved: return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            const bool held = stage.focus(e.id) == control;
            stage.clearFocus(e.id);
            // Only a touch that ends on the control leaves; a cancelled one does nothing.
            if (held && e.phase == engine::TouchPhase::Ended && Tutorial::isOnControl(control, e.x, e.y)) leave();
            return true;
        }
        }
        return true;
    }

    // The five items stacked downward from y = 0, a gap after each; then the column is
    // centred on the screen and fades in with the close icon.
    void showCredits() {
        // The running top edge of the next item. The title is 0.7 * 52 = 36.4 high, so the text
        // after it starts at 46.4.
        double y = 0;
        auto title = std::make_shared<engine::Group>();
        title->name = "infoTitle";
        credits_->insert(title);
        // The two title pieces meet at x = 96 and together span -160 to 160, which is where the
        // 320 in the width below comes from.
        MenuParts::image(title, "title_1.gnp", 256, 52, Anchor::CenterLeft)->x = -160;
        MenuParts::image(title, "title_2.gnp", 64, 52, Anchor::CenterLeft)->x = 96;
        auto star = MenuParts::image(title, "star_big.gnp", 16, 15);
        star->x = 101, star->y = -12;
        star->name = "infoTitleStar";
        title->setScale(kTitleScale, kTitleScale);
        title->y = y + kTitleScale * 52 / 2; // anchored at its top centre
        y += kTitleScale * 52 + kGap;

        // Places a text at the running edge and moves that edge on by the height of the drawn
        // glyphs, so a text of several lines pushes the rest down.
        auto text = [&](const std::string& s, bool localise, const char* name) {
            auto t = BitMapFonts::newString(credits_, s, 0.0, y, kTextSpacing, TextLayout::centered(), font_, kTextSize,
                                            localise, Anchor::TopCenter);
            t->name = name;
            const auto b = t->glyphBounds();
            y += (b.yMax - b.yMin) + kGap;
        };
        text("Created_By", true, "infoCreatedBy");
        auto logo = MenuParts::image(credits_, "logo.gnp", 226, 24, Anchor::TopCenter);
        logo->y = y;
        logo->name = "infoLogo";
        y += logo->height + kGap;
        auto& config = Config::get();
        // Configured text is already final, so it is converted to the font's bytes and not looked
        // up as a key.
        text(latin1(config.text("/credits/notice")), false, "infoNotice");
        std::vector<std::string> names;
        for (const auto& n : config.texts("/credits/thanks")) names.push_back(latin1(n));
        text(thanksText(Localizer::textFor("Special_Thanks"), names), false, "infoThanks");
        // Takes off the gap that followed the last item.
        const double height = y - kGap;
        double width = 0;
        for (const auto& item : credits_->children()) {
            // Groups count as 0 here; the texts and the title are measured separately below.
            const double w = item->kind() == engine::DisplayObject::Kind::Group ? 0 : item->width;
            width = std::max(width, w);
        }
        // Finds the texts by the names given above. A name changed in one place only would drop
        // that text from the width without an error.
        for (const char* n : {"infoCreatedBy", "infoNotice", "infoThanks"})
            if (auto t = std::dynamic_pointer_cast<BitMapText>(engine::findByName(credits_, n)))
                width = std::max(width, t->glyphBounds().xMax - t->glyphBounds().xMin);
        // The title alone is 224 wide, more than the 216 allowed, so the column is scaled to at
        // most about 0.96 even with short texts.
        width = std::max(width, kTitleScale * 320);
        // The column keeps inside the cloud, however long the texts and names are.
        const double fit = std::min({1.0, kFitHeight / height, kFitWidth / width});
        credits_->setScale(fit, fit);

        MenuParts::spinForever(scope, star, 360, kStarTurnMs);
        credits_->x = centerX;
        // The column hangs down from its own y = 0, so half its scaled height is taken off to
        // centre it. At a height of 300 the scale is 0.68 and the top lies 102 above the centre.
        credits_->y = centerY - fit * height / 2;
        scope.to(credits_, {{engine::Prop::Alpha, 1}}, {.time = kFadeMs});
        scope.to(closeIcon_, {{engine::Prop::Alpha, 1}}, {.time = kFadeMs});
    }

    void leave() {
        // A touch, a swipe and the key can come close together; only the first one may change the
        // scene.
        if (leaving_) return;
        leaving_ = true;
        // 1. The click, heard across the change.
        if (auto played = Sound::play(Sfx::button); played && !played->override) Sound::addWildCard(played->channel);
        // 2. Handlers, the tail, the bubble, every tween and timer.
        handlers_.clear();
        cow_->stop();
        bubble_->clean();
        auto& manager = engine::TweenTimerManager::get();
        manager.cancelAll();
        manager.cleanUp();
        // 3. Back to the main menu.
        engine::SceneManager::get().switchScene("MainMenu", engine::SceneEffect::Crossfade);
    }

    FontPtr font_;
    engine::Scope handlers_; // the screen-wide swipe and key handlers and the controls'
    engine::GroupPtr closeButton_, closeIcon_, credits_;
    engine::Point cowPlace_;
    std::shared_ptr<SeatedCow> cow_;
    std::shared_ptr<ThoughtBubble> bubble_;
    bool leaving_ = false;
};

} // namespace

engine::GroupPtr create(const engine::SceneParams&) {
    auto s = std::make_shared<Scene>();
    s->name = "Info";
    s->build();
    return s;
}

void registerScene() { engine::SceneManager::get().registerScene("Info", create); }

} // namespace clovo::Info
