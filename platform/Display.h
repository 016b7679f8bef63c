#pragma once
// The display tree: groups and the objects drawn on screen, with their transforms,
// anchors, tint, blending, masks, hit testing and per-object listeners.
//
// Ownership: a parent group owns its children (std::shared_ptr). Everyone else keeps a
// std::weak_ptr. Removing an object from its parent is how it dies; while events are
// being delivered the removal is safe because dispatch works on snapshots.
//
// Coordinates are content units (the game's landscape content area, see Stage).
// Angles are degrees, clockwise on screen (y points down).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DisplayObject;
class Group;
class Body;      // physics body, see Physics.h
class Texture;   // GPU texture, see Renderer.h

using DisplayPtr = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;
using WeakDisplay = std::weak_ptr<DisplayObject>;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Point {
    double x = 0, y = 0;
};

// 2D affine transform: (x', y') = (a x + c y + tx, b x + d y + ty).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotateDegrees(double deg);
    Affine operator*(const Affine& o) const; // this applied after o
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const;
};

enum class BlendMode { Normal, Add };

// The phases of a touch.
enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };
// The phases of a key press.
enum class KeyPhase : std::uint8_t { Down, Up };

// The names the game's data, input scripts and logs use: "began", "moved", "ended",
// "cancelled"; "down", "up". Parsing answers nothing for any other text.
std::string_view toString(TouchPhase p);
std::string_view toString(KeyPhase p);
std::optional<TouchPhase> parseTouchPhase(std::string_view name);
std::optional<KeyPhase> parseKeyPhase(std::string_view name);

// Every event the platform delivers: frame, touch, tap, key, system, and the completion
// of sounds (collisions come as typed records, see Physics.h). Fields that do not apply
// to an event's kind keep their defaults.
struct Event {
    std::string name;       // "enterFrame", "touch", "tap", "key", "system", ...
    TouchPhase phase = TouchPhase::Began; // touch
    KeyPhase keyPhase = KeyPhase::Down;   // key
    double time = 0;        // ms since launch on the game clock (suspended time left out)
    double x = 0, y = 0;    // touch/tap position in content coordinates
    double xStart = 0, yStart = 0;
    std::int64_t id = 0;    // touch id
    int numTaps = 0;        // tap count
    double wheel = 0;       // "mouseWheel" (desktop): notches, positive away from the user
    std::string keyName;    // "back" for the device back key (Escape on the desktop)
    std::string type;       // system: "applicationStart", "applicationSuspend", "applicationResume",
                            // "applicationExit"
    WeakDisplay target;     // the object the event was delivered to
};

// The numeric properties of a display object that tweens animate (fill = the tint).
enum class Prop : std::uint8_t {
    X, Y, Rotation, XScale, YScale, Alpha, Width, Height, AnchorX, AnchorY, StrokeWidth,
    MaskX, MaskY, MaskScaleX, MaskScaleY, MaskRotation, FillR, FillG, FillB, FillA,
};
// Their names in data and tools: the field names ("x", "xScale", "maskRotation", ...) and
// "fillR", "fillG", "fillB", "fillA" for the tint. Parsing answers nothing for other text.
std::string_view toString(Prop p);
std::optional<Prop> parseProp(std::string_view name);

// A listener answers true when it handled the event; delivery to objects below stops then.
using Listener = std::function<bool(Event&)>;
using ListenerId = std::uint64_t;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    enum class Kind { Group, Rect, RoundedRect, Circle, Line, Image, Custom };

    explicit DisplayObject(Kind kind) : kind_(kind) {}
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    // ---- transform and appearance (public fields, as game code reads and writes them)
    double x = 0, y = 0;
    double rotation = 0;          // degrees
    double xScale = 1, yScale = 1;
    double alpha = 1;
    bool isVisible = true;
    double anchorX = 0.5, anchorY = 0.5; // fractions of width/height; groups ignore them
    double width = 0, height = 0;        // content size (images, rectangles); 0 for groups
    Color fill{1, 1, 1, 1};              // fill colour, multiplied into images (tint)
    Color stroke{0, 0, 0, 1};
    double strokeWidth = 0;
    BlendMode blendMode = BlendMode::Normal;
    bool isHitTestable = false;          // hidden objects take touches when set
    std::string name;                    // free text for finding objects in tests and tools

    void setFillColor(float r, float g, float b, float a = 1) { fill = {r, g, b, a}; }
    void setStrokeColor(float r, float g, float b, float a = 1) { stroke = {r, g, b, a}; }
    void setAnchor(double ax, double ay) { anchorX = ax, anchorY = ay; }
    void setScale(double sx, double sy) { xScale = sx, yScale = sy; }
    void translate(double dx, double dy) { x += dx, y += dy; }
    void rotate(double deg) { rotation += deg; }

    // The numeric field behind a tweenable property (Prop): exactly one pointer is set,
    // `wide` for the double fields, `narrow` for the fill tint's float components.
    struct PropField {
        double* wide = nullptr;
        float* narrow = nullptr;
    };
    PropField field(Prop p);
    double get(Prop p) const;
    void set(Prop p, double v);

    // ---- mask: an image whose alpha clips this object (and its children), with its
    // own position, scale and rotation in this object's local coordinates.
    struct Mask {
        std::string path;   // resolved image file
        double width = 0, height = 0;
    };
    std::shared_ptr<Mask> mask;
    double maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1, maskRotation = 0;
    void setMask(const std::string& path, double w, double h);
    void clearMask() { mask.reset(); }

    // ---- tree
    Group* parent() const { return parent_; }
    bool isOnStage() const;           // reachable from the stage root
    void removeSelf();                // removes from the parent (the object dies when unowned)
    void toFront();
    void toBack();
    DisplayPtr self() { return shared_from_this(); }

    // ---- geometry
    Affine localTransform() const;    // position * rotation * scale * anchor offset
    Affine contentTransform() const;  // local -> content coordinates through all parents
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;
    // Whether a point in this object's own (unanchored) coordinates lies on it.
    // Rectangles, images: inside [0,w] x [0,h]; circles: within the radius; groups: never
    // themselves (their children are tested).
    virtual bool containsLocal(double lx, double ly) const;

    // ---- listeners: "touch", "tap", "finalize" (sent when removed from the stage)
    ListenerId addEventListener(const std::string& eventName, Listener fn);
    void removeEventListener(const std::string& eventName, ListenerId id);
    void removeEventListeners(const std::string& eventName);
    bool hasListener(const std::string& eventName) const;
    // Delivers to this object's listeners for event.name in the order they
    // were added; answers true when one of them handled it. Safe if a listener removes
    // listeners or the object itself.
    bool dispatch(Event& e);

    // Physics body attached to this object (Physics.h); destroyed with the object.
    std::shared_ptr<Body> body;

    // Set by the renderer: the texture this object draws with (images, masks).
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Texture> maskTexture;

protected:
    friend class Group;
    virtual void onRemovedFromStage();

private:
    Kind kind_;
    Group* parent_ = nullptr;
    struct ListenerEntry {
        std::string event;
        ListenerId id;
        Listener fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<ListenerEntry>> listeners_;
};

class Group : public DisplayObject {
public:
    Group() : DisplayObject(Kind::Group) {}
    ~Group() override;

    // Inserts at the top (or at a 0-based index; out-of-range indexes clamp). An object
    // that already has a parent is moved.
    void insert(const DisplayPtr& child);
    void insert(std::size_t index, const DisplayPtr& child);
    void remove(const DisplayPtr& child);
    void remove(std::size_t index);
    void removeAll();                          // last child first
    std::size_t numChildren() const { return children_.size(); }
    DisplayPtr child(std::size_t index) const; // 0-based, nullptr when out of range
    const std::vector<DisplayPtr>& children() const { return children_; }
    long indexOf(const DisplayObject* child) const; // -1 when absent

    bool containsLocal(double, double) const override { return false; }
    // Content-space bounds of all visible children (for layout); {0,0,0,0} when empty.
    struct Bounds {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };
    Bounds contentBounds() const;

    // Set when this group is the stage root.
    bool isStageRoot = false;

    // A hint for a group that fills the screen and seldom changes (a background's clouds):
    // when it is the first thing the frame draws, the renderer keeps the frame as far as
    // it goes (the background colour and this group) as a picture and shows that picture
    // for as long as nothing the group draws has changed (positions, turns, sizes, colours,
    // alphas, images, visibility, children, and the group's own place). The pixels are the
    // same as drawn directly; only a software GPU's work is saved. Drawn directly where it
    // is not the first thing drawn, inside a mask, or while it changes from frame to frame.
    bool drawnAsPicture = false;

protected:
    void onRemovedFromStage() override;

private:
    friend class DisplayObject;
    std::vector<DisplayPtr> children_;
};

// Filled (and optionally stroked) rectangle; its size is width x height.
class Rect : public DisplayObject {
public:
    Rect(double w, double h) : DisplayObject(Kind::Rect) { width = w, height = h; }
};

class RoundedRect : public DisplayObject {
public:
    RoundedRect(double w, double h, double r) : DisplayObject(Kind::RoundedRect), cornerRadius(r) {
        width = w, height = h;
    }
    double cornerRadius;
};

class Circle : public DisplayObject {
public:
    explicit Circle(double r) : DisplayObject(Kind::Circle), radius(r) { width = height = 2 * r; }
    double radius;
    bool containsLocal(double lx, double ly) const override;
};

// A polyline drawn with the stroke colour and strokeWidth; points are local coordinates.
class Line : public DisplayObject {
public:
    Line(double x1, double y1, double x2, double y2);
    std::vector<Point> points;
    void append(double px, double py) { points.push_back({px, py}); }
    bool containsLocal(double, double) const override { return false; }
};

// A rectangular cut of an image file, shown at width x height content units.
struct Frame {
    int x = 0, y = 0, w = 0, h = 0; // pixels in the base (unscaled) file
};

// An image file cut into frames (a sprite sheet).
struct ImageSheet {
    std::string path;          // resolved base path ("images/foo.gnp")
    std::vector<Frame> frames;
    int sheetWidth = 0, sheetHeight = 0; // base-file size in pixels
};

class Image : public DisplayObject {
public:
    // path: the base file name relative to the resource folder ("images/planet.gnp");
    // the renderer picks the @2x / @4x file for the device.
    Image(std::string path, double w, double h) : DisplayObject(Kind::Image), path(std::move(path)) {
        width = w, height = h;
    }
    std::string path;
    std::shared_ptr<const ImageSheet> sheet; // when set, draws sheet->frames[frame]
    int frame = 0;                           // 0-based
};

// Objects that draw themselves through the renderer's triangle interface (particles,
// text runs). The renderer calls draw() with the object's content transform.
class Renderer;
class CustomDrawable : public DisplayObject {
public:
    CustomDrawable() : DisplayObject(Kind::Custom) {}
    virtual void draw(Renderer& r, const Affine& toContent, float alpha) = 0;
};

// The stage: the root of the display tree and the content area's metrics.
//
// The content area is the game's (GameIdentity, in landscape numbers: its long side runs
// along the device's long side). Letterbox scaling keeps the whole area visible with one
// uniform factor and adds any extra device area to the right or bottom (alignment
// top-left, origin at (0, 0)).
struct ContentMetrics {
    int deviceWidth = 0, deviceHeight = 0;     // pixels
    double pixelsPerUnit = 1;                  // device pixels per content unit
    double contentWidth = 0, contentHeight = 0; // actual content size (>= the game's area)
    double scale() const { return 1.0 / pixelsPerUnit; } // content units per device pixel
    // Image variant suffix for this device: "" , "@2x" (from 1.5) or "@4x" (from 3).
    std::string imageSuffix() const;
    // areaWidth x areaHeight: the game's content area; 0 x 0 (or less): one unit a pixel.
    static ContentMetrics forDevice(int deviceWidth, int deviceHeight, double areaWidth, double areaHeight);
};

class Stage {
public:
    static Stage& get();
    GroupPtr root() const { return root_; }
    const ContentMetrics& metrics() const { return metrics_; }
    void setMetrics(const ContentMetrics& m) { metrics_ = m; }
    Color background{0, 0, 0, 1}; // the default background colour behind all content
    void reset();                 // new empty root (tests)

    // Touch focus: while set for a touch id, that touch's events go to this object only.
    void setFocus(const DisplayPtr& obj, std::int64_t touchId);
    void clearFocus(std::int64_t touchId);
    DisplayPtr focus(std::int64_t touchId) const;

    // The topmost visible object under a content point that has a listener for the event
    // name, walking children from the top; hidden objects and objects at alpha 0 take no
    // touches unless isHitTestable is set. Answers the candidates top first.
    std::vector<DisplayPtr> hitTest(double cx, double cy, const std::string& eventName) const;

private:
    Stage();
    GroupPtr root_;
    ContentMetrics metrics_;
    std::vector<std::pair<std::int64_t, WeakDisplay>> focus_;
};

// Walks the tree below root depth-first; answers the first object whose name matches.
DisplayPtr findByName(const DisplayPtr& root, std::string_view name);
void forEachDescendant(const DisplayPtr& root, const std::function<void(const DisplayPtr&)>& fn);

template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace engine
