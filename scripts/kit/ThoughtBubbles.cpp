/*
 * Lays out and builds thought bubbles, runs their fades as a chain and chooses the thought keys.
 * The builder measures the line between two points, places the trail images and the cloud at alpha
 * 0 and starts the first fade; from then on each finished tween starts the next step. phase_
 * decides which steps may still go on, and cleaned_ silences the completions for good. The choice
 * of thoughts rests on one state shared by the bubbles, so a new bubble continues the sequence
 * where the last one left it.
 */
#include "scripts/kit/ThoughtBubbles.h"

#include "platform/RunState.h"
#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"

#include <cmath>
#include <numbers>

namespace clovo {

namespace {

// The run's thought state, shared by every bubble of every scene.
struct ThoughtRun {
    bool started = false;
    ThoughtBubbles::ThoughtState s;
};
ThoughtRun& run() {
    // A function-local static exists from the first call on, whatever the order of static
    // initialisation. Clearing `started` is enough for a reset: the next call rebuilds the state
    // and reads the date again.
    static ThoughtRun r;
    if (!r.started) {
        r.started = true;
        r.s = {};
        r.s.december = checkChristmas();
    }
    return r;
}

double trailWidths(int n) {
    double w = 0;
    for (int k = 0; k < n; ++k)
        w += ThoughtBubbles::trailBubbles()[k].width;
    return w;
}

} // namespace

// ---------------------------------------------------------------------------- module

namespace ThoughtBubbles {

const std::array<TrailBubble, 5>& trailBubbles() {
    static const std::array<TrailBubble, 5> t{{
        {"thought_bubble_tiny.gnp", 8},
        {"thought_bubble_extrasmall.gnp", 13},
        {"thought_bubble_small.gnp", 20},
        {"thought_bubble_medium.gnp", 32},
        {"thought_bubble_big.gnp", 51},
    }};
    return t;
}

const MainSize& mainSize(const std::string& name) {
    static const std::array<MainSize, 4> sizes{{
        {"tiny", "thought_bubble_main_tiny.gnp", 128, 64, 60},
        {"small", "thought_bubble_main_small.gnp", 128, 128, 60},
        {"big", "thought_bubble_main_big.gnp", 256, 192, 128},
        {"large", "thought_bubble_main_large.gnp", 256, 256, 128},
    }};
    for (const auto& s : sizes)
        if (s.name == name) return s;
    return sizes[0];
}

int trailCount(double room) {
    // The longest trail is tried first, so the first n that fits is the largest. The rooms needed
    // for 1 to 5 bubbles are 12, 27, 49, 83 and 136; for n = 3 that is 2 * 4 + 8 + 13 + 20 = 49. A
    // room of 100 therefore takes four bubbles, and a negative room takes none.
    for (int n = static_cast<int>(trailBubbles().size()); n >= 1; --n)
        if (room >= kTrailGap * (n + 1) + trailWidths(n)) return n;
    return 0;
}

TrailLayout layoutTrail(double fromX, double fromY, double toX, double toY, const std::string& size) {
    TrailLayout l;
    const double dx = toX - fromX, dy = toY - fromY;
    const double a = std::atan2(dy, dx);
    l.angle = a * 180 / std::numbers::pi;
    l.distance = std::hypot(dx, dy);
    l.room = l.distance - mainSize(size).reach;
    l.count = trailCount(l.room);
    // What the bubbles leave of the room is shared evenly among count + 1 gaps. A room of 100 with
    // four bubbles gives (100 - 73) / 5 = 5.4, so the first centre lies 5.4 + 4 = 9.4 from the
    // thinker. Without bubbles the spacing is the whole room, which may be negative; the walk
    // below doesn't run then.
    l.spacing = (l.room - trailWidths(l.count)) / (l.count + 1);
    // Walk from the thinker along the line: a space, then the bubble, smallest first.
    const double ux = std::cos(a), uy = std::sin(a);
    double along = 0;
    for (int k = 0; k < l.count; ++k) {
        const double w = trailBubbles()[k].width;
        along += l.spacing + w / 2;
        l.centres.push_back({fromX + ux * along, fromY + uy * along});
        along += w / 2;
    }
    return l;
}

std::string nextThoughtKey(bool editionThought) {
    ThoughtState& s = run().s;
    // The thought that advertises the bigger edition names the one to upgrade to.
    if (editionThought)
        return editionFacts(flavor).upgrade == Edition::free ? "Free_Version_Thought" : "Full_Version_Thought";
    if (s.december && s.decemberCounter == 1) {
        s.decemberCounter = 2;
        return "Christmas_Thought";
    }
    int n;
    // The starting value 0 lies outside 1 to 13, so the first draw is accepted at once. Christmas
    // and edition thoughts leave lastThought alone, so the random thoughts before and after them
    // differ too.
    do
        n = engine::looks::random(1, kThoughtCount);
    while (n == s.lastThought);
    s.lastThought = n;
    // A Christmas thought leaves the counter at 2; two random thoughts take it to 3 and back to 1,
    // which brings Christmas again.
    if (s.december) s.decemberCounter = s.decemberCounter >= 3 ? 1 : s.decemberCounter + 1;
    return "Thought_" + std::to_string(n);
}

ThoughtState thoughtState() {
    return run().s;
}

void resetThoughtState() {
    run().started = false;
}

std::shared_ptr<ThoughtBubble> create(double fromX, double fromY, double toX, double toY,
                                      const std::string& size, std::function<void()> onShown) {
    return create(nullptr, fromX, fromY, toX, toY, size, std::move(onShown));
}

const bool kRunStateRegistered = engine::runState::add("ThoughtBubbles", resetThoughtState);

} // namespace ThoughtBubbles

struct ThoughtBubbleBuilder {
    static std::shared_ptr<ThoughtBubble> build(const engine::GroupPtr& parent, double fromX, double fromY,
                                                double toX, double toY, const std::string& size,
                                                std::function<void()> onShown) {
        run(); // the first bubble of the run takes the December flag
        const auto& main = ThoughtBubbles::mainSize(size);
        const auto layout = ThoughtBubbles::layoutTrail(fromX, fromY, toX, toY, size);

        auto b = engine::make<ThoughtBubble>();
        b->name = "thoughtBubble";
        b->size_ = main.name;
        b->onShown_ = std::move(onShown);
        // Positions go by k, the place in the layout, while the fade chain counts the entries of
        // smallBubbles. An image that failed leaves a gap in the line but no null entry in the
        // chain.
        for (int k = 0; k < layout.count; ++k) {
            const auto& t = ThoughtBubbles::trailBubbles()[k];
            auto img = newImageRect(b, t.image, t.width, t.width);
            if (!img) continue; // the apology is on the console; the trail goes on without it
            img->name = "thoughtBubble.trail" + std::to_string(k + 1);
            img->x = layout.centres[k].x;
            img->y = layout.centres[k].y;
            img->alpha = 0;
            b->smallBubbles.push_back(img);
        }
        b->mainBubble = engine::make<MainBubble>();
        b->mainBubble->name = "thoughtBubble.main";
        b->mainBubble->x = toX;
        b->mainBubble->y = toY;
        b->mainBubble->alpha = 0;
        b->mainBubble->background = newImageRect(b->mainBubble, main.image, main.width, main.height);
        if (b->mainBubble->background) b->mainBubble->background->name = "thoughtBubble.background";
        b->insert(b->mainBubble);
        if (parent) parent->insert(b);
        // Needs the trail, the cloud and onShown_ in place: with an empty trail this first step
        // already fades the cloud.
        b->fadeInFrom(0);
        return b;
    }
};

std::shared_ptr<ThoughtBubble> ThoughtBubbles::create(const engine::GroupPtr& parent, double fromX,
                                                      double fromY, double toX, double toY,
                                                      const std::string& size,
                                                      std::function<void()> onShown) {
    return ThoughtBubbleBuilder::build(parent, fromX, fromY, toX, toY, size, std::move(onShown));
}

// ---------------------------------------------------------------------------- bubble

engine::TweenHandle ThoughtBubble::fade(const engine::DisplayPtr& target, double to,
                                        std::function<void()> then) {
    // The steps passed as `then` capture a bare `this`. The completion locks the weak pointer for
    // the length of the call, so a step runs only while the bubble exists, and a pending tween
    // doesn't keep the bubble alive.
    std::weak_ptr<ThoughtBubble> weak = std::static_pointer_cast<ThoughtBubble>(shared_from_this());
    engine::TweenOptions opt;
    opt.time = ThoughtBubbles::kFadeTime;
    opt.onComplete = [weak, then = std::move(then)] {
        if (auto self = weak.lock(); self && !self->cleaned_ && then) then();
    };
    auto h = engine::TweenTimerManager::get().to(target, {{engine::Prop::Alpha, to}}, std::move(opt));
    tweens_.push_back(h);
    return h;
}

void ThoughtBubble::fadeInFrom(std::size_t index) {
    if (phase_ != Phase::FadingIn) return;
    if (index < smallBubbles.size()) {
        fade(smallBubbles[index], 1, [this, index] { fadeInFrom(index + 1); });
        return;
    }
    fade(mainBubble, 1, [this] {
        if (phase_ != Phase::FadingIn) return;
        phase_ = Phase::Shown;
        if (auto cb = onShown_) cb();
    });
}

void ThoughtBubble::showQuote(bool editionThought) {
    if (cleaned_ || phase_ == Phase::Removed) return;
    showThought(ThoughtBubbles::nextThoughtKey(editionThought));
}

std::shared_ptr<BitMapText> ThoughtBubble::showThought(const std::string& key) {
    if (cleaned_ || phase_ == Phase::Removed) return nullptr;
    if (!font_) font_ = BitMapFonts::loadFont("Vanilla");
    if (quote_) {
        quote_->removeSelf();
        quote_.reset();
    }
    quoteKey_ = key;
    // In front of everything the cloud holds, centred on the cloud.
    quote_ = BitMapFonts::newString(mainBubble, key, 0.0, 0.0, 1.0, true, font_, 1.0, true, Anchor::Center);
    if (!quote_) return nullptr;
    quote_->name = "thoughtBubble.quote";
    quote_->alpha = 0;
    fade(quote_, 1, {});
    return quote_;
}

void ThoughtBubble::destroy(std::function<void()> done) {
    // After clean this returns without storing or calling `done`, so an owner must not wait for it
    // then.
    if (cleaned_ || phase_ == Phase::FadingOut || phase_ == Phase::Removed) return;
    if (phase_ == Phase::FadingIn) {
        // Stop the fade-in where it stands; the shown callback is not going to come.
        for (auto& t : tweens_)
            engine::tween::cancel(t);
    }
    // Set before the first fade-out, so a fade-in step that still arrives ends at its phase check.
    // Steps take their full time even for bubbles that never became visible: five trail bubbles
    // and the cloud need 6 * 200 = 1200 ms before `done`.
    phase_ = Phase::FadingOut;
    onDestroyed_ = std::move(done);
    fade(mainBubble, 0, [this] { fadeOutTrail(smallBubbles.size()); });
}

void ThoughtBubble::fadeOutTrail(std::size_t remaining) {
    if (remaining == 0) {
        finishDestroy();
        return;
    }
    fade(smallBubbles[remaining - 1], 0, [this, remaining] { fadeOutTrail(remaining - 1); });
}

void ThoughtBubble::finishDestroy() {
    phase_ = Phase::Removed;
    auto keep = shared_from_this(); // the callback may drop the owner's last reference
    // The bubble still hangs in its parent while `done` runs, but phase_ is Removed, so showQuote,
    // showThought and destroy called from there do nothing.
    if (auto cb = std::move(onDestroyed_)) cb();
    removeSelf();
}

void ThoughtBubble::clean() {
    // Set before the cancelling, so a completion that still arrives does nothing. The list also
    // holds the handles of finished tweens, since fade only appends.
    cleaned_ = true;
    for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it)
        engine::tween::cancel(*it);
    tweens_.clear();
    if (font_) {
        // Text made with a font has to go before the font does.
        if (quote_) quote_->removeSelf();
        quote_.reset();
        font_->dispose();
        font_.reset();
    }
}

} // namespace clovo
