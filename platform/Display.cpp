/*
 * Keeps the tree of drawn objects, places them on screen and finds which lie under a touch. Groups
 * own their children through shared pointers while a child holds a plain pointer back, so
 * inserting, removing and destroying must keep both sides in step. Transforms are multiplied from
 * an object up through its parents; hit testing runs that chain downwards and inverts the result
 * to test a point in the object's own coordinates. Listener lists are copied before callbacks run,
 * because a callback can change them. The single stage holds the root, the touch focus and the
 * screen metrics.
 */
#include "platform/Display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Names.h"

namespace engine {

// ------------------------------------------------------------------ Affine

Affine Affine::rotateDegrees(double deg) {
    // At 90 degrees c is about 0 and s is 1, so (1, 0) maps to (0, 1): a clockwise turn with y
    // pointing down.
    double r = deg * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// The order of the factors matters: translate(10, 0) * scale(2, 2) sends x = 1 to 12, while
// scale(2, 2) * translate(10, 0) sends it to 22.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
    double det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse. The all-zero
    // answer avoids the division and maps every point to (0, 0). A uniform scale below one
    // millionth counts as flat too.
    if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is undone after the linear part, so it passes through the inverted matrix. With
    // scale 2 and tx 10, ia is 0.5 and the new tx is -5, so 14 goes back to 2.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// ------------------------------------------------------------------ phases

namespace {
constexpr std::string_view kTouchPhaseNames[] = {"began", "moved", "ended", "cancelled"};
constexpr std::string_view kKeyPhaseNames[] = {"down", "up"};
} // namespace

std::string_view toString(TouchPhase p) { return nameOf(kTouchPhaseNames, p); }
std::string_view toString(KeyPhase p) { return nameOf(kKeyPhaseNames, p); }
std::optional<TouchPhase> parseTouchPhase(std::string_view name) {
    return valueNamed<TouchPhase>(kTouchPhaseNames, name);
}
std::optional<KeyPhase> parseKeyPhase(std::string_view name) { return valueNamed<KeyPhase>(kKeyPhaseNames, name); }

// ------------------------------------------------------------------ DisplayObject

DisplayObject::~DisplayObject() = default;

namespace {
// The entries stand in the order of the Prop enumerators. The assert below catches a missing name
// but not two swapped ones.
constexpr std::string_view kPropNames[] = {
    "x",     "y",          "rotation", "xScale", "yScale",     "alpha",      "width",
    "height", "anchorX",   "anchorY",  "strokeWidth", "maskX", "maskY",      "maskScaleX",
    "maskScaleY", "maskRotation", "fillR", "fillG", "fillB",    "fillA",
};
// The count is taken from FillA, so FillA has to stay the last enumerator.
constexpr int kPropCount = static_cast<int>(Prop::FillA) + 1;
static_assert(std::size(kPropNames) == kPropCount);
} // namespace

std::string_view toString(Prop p) { return nameOf(kPropNames, p); }
std::optional<Prop> parseProp(std::string_view name) { return valueNamed<Prop>(kPropNames, name); }

// The pointers lead into this object and are good only while it lives. A Prop without a case here
// ends in the empty PropField, for which get() answers 0 and set() does nothing.
DisplayObject::PropField DisplayObject::field(Prop p) {
    switch (p) {
    case Prop::X: return {&x};
    case Prop::Y: return {&y};
    case Prop::Rotation: return {&rotation};
    case Prop::XScale: return {&xScale};
    case Prop::YScale: return {&yScale};
    case Prop::Alpha: return {&alpha};
    case Prop::Width: return {&width};
    case Prop::Height: return {&height};
    case Prop::AnchorX: return {&anchorX};
    case Prop::AnchorY: return {&anchorY};
    case Prop::StrokeWidth: return {&strokeWidth};
    case Prop::MaskX: return {&maskX};
    case Prop::MaskY: return {&maskY};
    case Prop::MaskScaleX: return {&maskScaleX};
    case Prop::MaskScaleY: return {&maskScaleY};
    case Prop::MaskRotation: return {&maskRotation};
    case Prop::FillR: return {nullptr, &fill.r};
    case Prop::FillG: return {nullptr, &fill.g};
    case Prop::FillB: return {nullptr, &fill.b};
    case Prop::FillA: return {nullptr, &fill.a};
    }
    return {};
}

double DisplayObject::get(Prop p) const {
    // field() is not const because it hands out writable pointers; the cast is sound here since
    // the value is only read.
    auto f = const_cast<DisplayObject*>(this)->field(p);
    return f.wide ? *f.wide : f.narrow ? *f.narrow : 0.0;
}

void DisplayObject::set(Prop p, double v) {
    auto f = field(p);
    // Fill components are floats, so a value can come back slightly changed: 0.1 set on FillR
    // reads as about 0.1000000015.
    if (f.wide) *f.wide = v;
    else if (f.narrow) *f.narrow = static_cast<float>(v);
}

void DisplayObject::setMask(const std::string& path, double w, double h) {
    mask = std::make_shared<Mask>(Mask{path, w, h});
    // The texture belongs to the previous mask image and must not be used with the new path. The
    // mask's position, scale and rotation stay as they were.
    maskTexture.reset();
}

bool DisplayObject::isOnStage() const {
    const DisplayObject* o = this;
    while (o) {
        // The kind is checked first because isStageRoot exists only in Group, which makes the cast
        // valid. The walk starts at this object, so the root counts as on stage.
        if (o->kind_ == Kind::Group && static_cast<const Group*>(o)->isStageRoot) return true;
        o = o->parent_;
    }
    return false;
}

void DisplayObject::removeSelf() {
    if (parent_) parent_->remove(shared_from_this());
}

void DisplayObject::toFront() {
    if (!parent_) return;
    // The parent's list may hold the last reference, so the erase could destroy this object before
    // it is put back. The end of the list is the front, as hit testing reads it backwards.
    auto keep = shared_from_this();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    v.push_back(keep);
}

void DisplayObject::toBack() {
    if (!parent_) return;
    auto keep = shared_from_this();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    v.insert(v.begin(), keep);
}

Affine DisplayObject::localTransform() const {
    // The rightmost factor acts first: scale, then rotation, then position, so rotation and scale
    // turn around the object's own origin.
    Affine t = Affine::translate(x, y) * Affine::rotateDegrees(rotation) * Affine::scale(xScale, yScale);
    // Shifts the anchor point onto that origin. A rectangle 100 wide with anchorX 0.5 at x = 200,
    // unscaled and unrotated, has its local x = 0 at 200 - 50 = 150.
    if (kind_ != Kind::Group && kind_ != Kind::Line) t = t * Affine::translate(-anchorX * width, -anchorY * height);
    return t;
}

Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    // Each parent is multiplied on the left because it acts after everything below it.
    for (const DisplayObject* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Point DisplayObject::localToContent(double lx, double ly) const { return contentTransform().apply({lx, ly}); }

Point DisplayObject::contentToLocal(double cx, double cy) const {
    return contentTransform().inverse().apply({cx, cy});
}

bool DisplayObject::containsLocal(double lx, double ly) const {
    return lx >= 0 && ly >= 0 && lx <= width && ly <= height;
}

bool Circle::containsLocal(double lx, double ly) const {
    // Local coordinates start at the corner of the bounding square, so the centre is (radius,
    // radius). With radius 10, (17, 17) gives 49 + 49 = 98 and is inside; (18, 18) gives 128 and
    // is outside.
    double dx = lx - radius, dy = ly - radius;
    return dx * dx + dy * dy <= radius * radius;
}

ListenerId DisplayObject::addEventListener(const std::string& eventName, Listener fn) {
    // One counter serves all objects, so an id is not repeated from one object to another.
    static ListenerId next = 1;
    auto e = std::make_shared<ListenerEntry>(ListenerEntry{eventName, next++, std::move(fn)});
    listeners_.push_back(e);
    return e->id;
}

void DisplayObject::removeEventListener(const std::string& eventName, ListenerId id) {
    // The flag is set before the erase because a dispatch in progress holds its own copy of the
    // list and goes by the flag to skip the entry.
    for (auto& l : listeners_)
        if (l->event == eventName && l->id == id) l->removed = true;
    std::erase_if(listeners_, [](auto& l) { return l->removed; });
}

void DisplayObject::removeEventListeners(const std::string& eventName) {
    for (auto& l : listeners_)
        if (l->event == eventName) l->removed = true;
    std::erase_if(listeners_, [](auto& l) { return l->removed; });
}

bool DisplayObject::hasListener(const std::string& eventName) const {
    for (auto& l : listeners_)
        if (!l->removed && l->event == eventName) return true;
    return false;
}

bool DisplayObject::dispatch(Event& e) {
    auto keep = shared_from_this(); // a listener may remove this object
    // The copy shares the entries, so a function stays alive during its call even if it is
    // removed. Listeners added meanwhile are not in the copy and first hear the next event.
    auto snapshot = listeners_;
    e.target = keep;
    for (auto& l : snapshot) {
        if (l->removed || l->event != e.name) continue;
        if (l->fn(e)) return true;
    }
    return false;
}

void DisplayObject::onRemovedFromStage() {
    if (hasListener("finalize")) {
        Event e;
        e.name = "finalize";
        dispatch(e);
    }
}

// ------------------------------------------------------------------ Group

Group::~Group() {
    // A child held elsewhere outlives the group, and its plain parent pointer would dangle. No
    // finalize event is sent on this path.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(const DisplayPtr& child) { insert(children_.size(), child); }

void Group::insert(std::size_t index, const DisplayPtr& child) {
    if (!child || child.get() == this) return;
    // The argument may refer to an element of the old parent's list, which the erase below shifts
    // or drops; the copy stays valid.
    DisplayPtr keep = child;
    if (child->parent_) {
        auto& v = child->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    }
    // The index counts after the child has left its old place. In [A, B, C], insert(2, A) works on
    // [B, C] and gives [B, C, A]; index 3 is clamped to the same result. A move sends no finalize
    // event.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), keep);
    keep->parent_ = this;
}

void Group::remove(const DisplayPtr& child) {
    if (!child || child->parent_ != this) return;
    DisplayPtr keep = child; // keep alive until the finalize event has run
    children_.erase(std::remove(children_.begin(), children_.end(), keep), children_.end());
    // The link is cut before the event, so a finalize listener already sees the object without a
    // parent.
    keep->parent_ = nullptr;
    keep->onRemovedFromStage();
}

void Group::remove(std::size_t index) {
    // This passes a reference into children_ itself, which is why remove() makes its own copy
    // before erasing.
    if (index < children_.size()) remove(children_[index]);
}

void Group::removeAll() {
    while (!children_.empty()) remove(children_.back());
}

DisplayPtr Group::child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

long Group::indexOf(const DisplayObject* c) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return static_cast<long>(i);
    return -1;
}

void Group::onRemovedFromStage() {
    // Finalize listeners may change children_, so the loop runs over a copy. Descendants are told
    // before the group itself and keep their parent links.
    auto snapshot = children_;
    for (auto& c : snapshot) c->onRemovedFromStage();
    DisplayObject::onRemovedFromStage();
}

Group::Bounds Group::contentBounds() const {
    Bounds b;
    bool any = false;
    // A std::function is used so that the lambda can call itself. Hidden objects are skipped with
    // all they contain, and groups add no corners of their own.
    std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
        if (!o.isVisible) return;
        if (o.kind() == Kind::Group) {
            for (auto& c : static_cast<const Group&>(o).children()) walk(*c);
            return;
        }
        Affine t = o.contentTransform();
        // All four corners are needed since rotation can make any of them the outermost.
        Point corners[4] = {t.apply({0, 0}), t.apply({o.width, 0}), t.apply({0, o.height}),
                            t.apply({o.width, o.height})};
        for (auto& p : corners) {
            // The first corner replaces the zero defaults; otherwise children lying between 100
            // and 200 would report an xMin of 0.
            if (!any) {
                b = {p.x, p.y, p.x, p.y};
                any = true;
            }
            b.xMin = std::min(b.xMin, p.x), b.yMin = std::min(b.yMin, p.y);
            b.xMax = std::max(b.xMax, p.x), b.yMax = std::max(b.yMax, p.y);
        }
    };
    for (auto& c : children_) walk(*c);
    return b;
}

Line::Line(double x1, double y1, double x2, double y2) : DisplayObject(Kind::Line) {
    points = {{x1, y1}, {x2, y2}};
    strokeWidth = 1;
    stroke = {1, 1, 1, 1};
}

// ------------------------------------------------------------------ Stage

std::string ContentMetrics::imageSuffix() const {
    if (pixelsPerUnit >= 3) return "@4x";
    if (pixelsPerUnit >= 1.5) return "@2x";
    return "";
}

ContentMetrics ContentMetrics::forDevice(int w, int h, double areaW, double areaH) {
    ContentMetrics m;
    m.deviceWidth = w, m.deviceHeight = h;
    // Landscape: the area's long side runs along the device's long side.
    double longSide = std::max(w, h), shortSide = std::min(w, h);
    double areaLong = std::max(areaW, areaH), areaShort = std::min(areaW, areaH);
    // The smaller ratio keeps the whole area visible. A 1920 x 1080 device with a 480 x 320 area
    // gives min(4, 3.375) = 3.375, so the content is about 568.9 x 320. Testing the short side
    // also guards both divisions against zero.
    m.pixelsPerUnit = areaShort > 0 ? std::min(longSide / areaLong, shortSide / areaShort) : 1.0;
    m.contentWidth = w / m.pixelsPerUnit;
    m.contentHeight = h / m.pixelsPerUnit;
    return m;
}

Stage& Stage::get() {
    static Stage s;
    return s;
}

Stage::Stage() { reset(); }

// Swaps in a fresh root without sending finalize events. The metrics are kept.
void Stage::reset() {
    root_ = std::make_shared<Group>();
    root_->isStageRoot = true;
    root_->name = "stage";
    focus_.clear();
    background = {0, 0, 0, 1};
}

void Stage::setFocus(const DisplayPtr& obj, std::int64_t touchId) {
    // Clearing first keeps at most one entry per touch id, and makes a null object simply end the
    // focus.
    clearFocus(touchId);
    if (obj) focus_.push_back({touchId, obj});
}

void Stage::clearFocus(std::int64_t touchId) {
    std::erase_if(focus_, [&](auto& f) { return f.first == touchId; });
}

DisplayPtr Stage::focus(std::int64_t touchId) const {
    for (auto& f : focus_)
        if (f.first == touchId) {
            auto o = f.second.lock();
            // The focus is held weakly, and an object that is off the stage is passed over. Its
            // entry stays, so the focus works again if the object returns before it is cleared.
            if (o && o->isOnStage()) return o;
        }
    return nullptr;
}

namespace {
bool takesTouches(const DisplayObject& o) {
    if (o.isHitTestable) return true;
    return o.isVisible && o.alpha > 0;
}

// Collects every object under the point, topmost first; a hit child is followed by its
// ancestors so that a group's listener hears touches on its children.
void collectHits(const DisplayPtr& o, const Affine& parentT, double cx, double cy,
                 std::vector<DisplayPtr>& leaves) {
    // Failing here for a group skips its whole subtree, even children that have isHitTestable set.
    if (!takesTouches(*o)) return;
    Affine t = parentT * o->localTransform();
    if (o->kind() == DisplayObject::Kind::Group) {
        auto& kids = static_cast<Group&>(*o).children();
        // Later children lie on top, so the reverse walk yields the topmost first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(*it, t, cx, cy, leaves);
        return;
    }
    Point l = t.inverse().apply({cx, cy});
    if (o->containsLocal(l.x, l.y)) leaves.push_back(o);
}
} // namespace

std::vector<DisplayPtr> Stage::hitTest(double cx, double cy, const std::string& eventName) const {
    std::vector<DisplayPtr> leaves;
    collectHits(root_, Affine{}, cx, cy, leaves);
    std::vector<DisplayPtr> out;
    auto seen = [&](DisplayObject* o) {
        for (auto& p : out)
            if (p.get() == o) return true;
        return false;
    };
    for (auto& leaf : leaves) {
        // Climbs from the hit object to the root, so groups are offered the event after their
        // child. If B lies above A in group G, both are hit and all three listen, the order is B,
        // G, A; seen() keeps G from being listed twice.
        for (DisplayObject* o = leaf.get(); o; o = o->parent()) {
            if (seen(o)) continue;
            if (o->hasListener(eventName)) out.push_back(o->self());
        }
    }
    return out;
}

DisplayPtr findByName(const DisplayPtr& root, std::string_view n) {
    if (!root) return nullptr;
    // The root itself is tested first, then children from the bottom up, so among equal names in
    // one group the lowest wins.
    if (root->name == n) return root;
    if (root->kind() == DisplayObject::Kind::Group)
        for (auto& c : static_cast<Group&>(*root).children())
            if (auto f = findByName(c, n)) return f;
    return nullptr;
}

void forEachDescendant(const DisplayPtr& root, const std::function<void(const DisplayPtr&)>& fn) {
    if (!root) return;
    fn(root);
    if (root->kind() == DisplayObject::Kind::Group) {
        // Copied after fn has run on the group, so children it added there are visited. Later
        // changes to the group do not disturb the loop.
        auto snapshot = static_cast<Group&>(*root).children();
        for (auto& c : snapshot) forEachDescendant(c, fn);
    }
}

} // namespace engine
