#pragma once
// Bitmap font rendering for the game's fonts: FreeType outlines filled and stroked by
// cairo, packed into power-of-two pages, written as BMFont text files.

#include <memory>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_surface cairo_surface_t;

namespace fontgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// One font of the game, described at its plain (1x) resolution.
struct Style {
    std::string name;  // file name stem and the info line's face
    double pixelSize;  // em size in pixels at 1x
    Rgb fill;          // lettering colour
    Rgb rim;           // outline colour (used when outline > 0)
    int outline;       // outline width in pixels at 1x (0: none)
    int leading = 0;   // pixels at 1x added to the typeface's line height, above the
                       // letters, so capital umlauts clear the descenders of the line above
};

// First and last codes of the ISO-8859-1 ranges every font covers.
constexpr int kAsciiFirst = 32, kAsciiLast = 126, kLatin1First = 160, kLatin1Last = 255;
std::vector<int> glyphCodes(); // 32..126 and 160..255

// A TrueType/OpenType face and its kerning data in font units.
class Face {
public:
    explicit Face(const std::string& path);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face ft() const { return face_; }
    int unitsPerEm() const;
    std::string path() const { return path_; }
    // Pair kerning in font units between two codes (0 when none).
    int kerning(int first, int second) const;

private:
    std::string path_;
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::vector<int> kern_; // 256 x 256 table, font units
};

struct Glyph {
    int id = 0, x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
};

struct Kerning {
    int first, second, amount;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const;
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// One font at one resolution.
struct BitmapFont {
    std::string face;      // info face name
    int size = 0;          // em size in this file's pixels
    int outline = 0;       // outline width in this file's pixels
    int lineHeight = 0, base = 0;
    int pageW = 0, pageH = 0;
    int padding = 2;       // empty pixels around every glyph rectangle on the page
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;
    std::vector<Surface> pages;
    std::vector<std::string> pageFiles; // set by write()
};

// Renders a style at k times its plain pixel size.
BitmapFont render(const Face& face, const Style& style, int k);

// Writes DIR/BASE.fnt and its pages DIR/BASE_<n>.png.
void write(BitmapFont& font, const std::string& dir, const std::string& base);

// A preview picture: English and German lines laid out with the game's text rules.
void writeSample(const BitmapFont& font, const std::string& pngPath);

} // namespace fontgen
