#pragma once
// The image generator's kit: every image of the game is drawing code with cairo,
// registered under its file name (without "images/" and ".gnp"). The generator reads the
// asset manifest, finds the drawing for each row and renders it at 1x, 2x and 4x.
//
// Drawing code always works in the image's base units: a 64 x 64 planet is drawn in a
// 64 x 64 box whatever the resolution; the kit scales the cairo context. Keep drawings
// deterministic: use ArtRandom with a fixed seed, never the time or std::rand.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct RGB {
    double r, g, b;
};

struct ImageEntry {
    std::string name;  // "regular_planet_small_a_filling" (no folder, no ending, no @2x)
    double width = 0;  // base size in pixels (the plain file's size)
    double height = 0;
    std::string kind;  // tinted-filling, outline, plain, additive, mask, tile
    std::string notes; // the manifest's notes
};

using DrawFn = std::function<void(cairo_t* cr, const ImageEntry& entry)>;

// Registers a drawing for every manifest name that `matches` accepts. `family` groups
// images on one contact sheet ("planets", "cow", "icons", ...).
struct Registration {
    std::string family;
    std::function<bool(const std::string& name)> matches;
    DrawFn draw;
};
std::vector<Registration>& registry();
bool registerArt(std::string family, std::function<bool(const std::string&)> matches, DrawFn draw);
bool registerArt(std::string family, const std::string& exactName, DrawFn draw);

// Use at namespace scope in a drawing file:
//   ART(planets, "moon_a_filling") { ... cr, entry ... }
#define ART_CONCAT2(a, b) a##b
#define ART_CONCAT(a, b) ART_CONCAT2(a, b)
#define ART(family, exactName)                                                                        \
    static void ART_CONCAT(artDraw_, __LINE__)(cairo_t * cr, const ::art::ImageEntry& entry);            \
    [[maybe_unused]] static const bool ART_CONCAT(artReg_, __LINE__) =                                 \
        ::art::registerArt(#family, exactName, ART_CONCAT(artDraw_, __LINE__));                        \
    static void ART_CONCAT(artDraw_, __LINE__)([[maybe_unused]] cairo_t * cr,                          \
                                               [[maybe_unused]] const ::art::ImageEntry& entry)

// Like ART, for an image shown a pixel clear of its edges (see drawInside): the drawing is
// scaled down about its middle just enough when it reaches the border.
#define ART_INSIDE(family, exactName)                                                                    \
    static void ART_CONCAT(artDraw_, __LINE__)(cairo_t * cr, const ::art::ImageEntry& entry);             \
    [[maybe_unused]] static const bool ART_CONCAT(artReg_, __LINE__) = ::art::registerArt(                \
        #family, exactName, [](cairo_t* cr, const ::art::ImageEntry& entry) {                             \
            ::art::drawInside(cr, entry, 1.0, [&](cairo_t* c) { ART_CONCAT(artDraw_, __LINE__)(c, entry); }); \
        });                                                                                                \
    static void ART_CONCAT(artDraw_, __LINE__)([[maybe_unused]] cairo_t * cr,                            \
                                               [[maybe_unused]] const ::art::ImageEntry& entry)

// Every manifest row by name, filled in by the generator before drawing starts.
const ImageEntry* findEntry(const std::string& name);
void addEntry(const ImageEntry& entry);

// Draws another registered image (at its manifest size scaled to w x h) centred at
// (cx, cy), optionally tinted (multiplied, as the game tints fillings) and rotated by
// rotationDeg. Composite art (tutorial panels, title cards) is built from the game's own
// images this way so that it always matches them. Answers false for an unknown name.
bool drawImage(cairo_t* cr, const std::string& name, double cx, double cy, double w, double h,
               const RGB* tint = nullptr, double rotationDeg = 0, double alpha = 1.0);

// Runs `draw` and shows what it drew inside the image with `margin` units clear of every
// edge: a drawing that already keeps the margin comes out unchanged; one that reaches past
// it is scaled down about its own middle (and moved in if needed) until it fits. The
// drawing runs twice (once to find its ink), so it must draw the same both times.
void drawInside(cairo_t* cr, const ImageEntry& entry, double margin, const std::function<void(cairo_t*)>& draw);

// ------------------------------------------------------------------ style helpers

// The house palette for untinted art (plain images). Fillings stay neutral grey.
namespace ink {
constexpr RGB outline{0.11, 0.10, 0.14};      // bold dark outline
constexpr RGB fillLight{0.96, 0.96, 0.96};    // tinted fillings: lit side
constexpr RGB fillMid{0.84, 0.84, 0.84};      // tinted fillings: body
constexpr RGB fillShadow{0.66, 0.66, 0.66};   // tinted fillings: shade side
} // namespace ink

// Outline width in base units for an image whose short side is `size` pixels.
double outlineWidth(double size);

void setRGB(cairo_t* cr, RGB c, double a = 1.0);

// A radial grey shading for a round body lit from the top left: light at (-0.35r,-0.35r)
// from the centre, shadow towards the bottom right. Neutral grey so a tint colours it.
cairo_pattern_t* greyBallShade(double cx, double cy, double r);
// The same in colour, for plain art (suns, cowbells, the cow's nose ...).
cairo_pattern_t* ballShade(double cx, double cy, double r, RGB light, RGB mid, RGB dark);

void circlePath(cairo_t* cr, double cx, double cy, double r);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed wobbly blob through n points around (cx, cy), radius r +- jitter (smooth).
void blobPath(cairo_t* cr, double cx, double cy, double r, double jitter, int n, std::uint32_t seed);

// Small deterministic random source for drawings.
class ArtRandom {
public:
    explicit ArtRandom(std::uint32_t seed) : s_(seed ? seed : 1) {}
    double next();                      // [0, 1)
    double range(double a, double b) { return a + (b - a) * next(); }
    int below(int n) { return static_cast<int>(next() * n); }

private:
    std::uint32_t s_;
};

} // namespace art
