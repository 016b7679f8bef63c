#pragma once
// Bitmap fonts and the text objects drawn with them.
//
// Every text in the game is drawn glyph by glyph from a bitmap font: a BMFont text file
// ("fonts/<name>.fnt", with "@2x" and "@4x" variants) and its page images. loadFont()
// picks the file that suits the screen's scale, newString() builds a text object: a
// display group whose children are one engine::Image per visible glyph, cut from the
// font's page sheets (all glyphs of a page share one ImageSheet and one texture).
//
// Which file a font is read from (clovo::scale = content units per device pixel):
//     scale >= 1         "<name>.fnt"      load factor 1
//     0.4 <= scale < 1   "<name>@2x.fnt"   load factor 0.5
//     scale < 0.4        "<name>@4x.fnt"   load factor 0.25
// The font's line height is multiplied by the load factor at load time; every other
// metric stays in the file's pixels and is multiplied at layout time by
// size x layout factor (the same rule applied to clovo::scale when the text is laid out).
//
// Texts are single-byte ISO-8859-1 strings ("\xFC" is a u with umlaut), one byte a glyph.
// A byte the font has no glyph for is skipped: no image, no advance. Kerning pairs the
// previous visible glyph with the next one on the same line (across spaces, not across
// line breaks).
//
// Damaged font files never crash the game: the file is read as far as it goes, anything
// that cannot be used (a glyph outside its page, a char line without a field, a glyph code
// above 255, a cut-off line) is left out, and one console line names the file and the
// first problem. A missing file gives one console line and an empty font that lays out
// nothing.

#include "platform/Display.h"
#include "scripts/foundation/Helper.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {
class Texture;
}

namespace clovo {

// One "char" line of a font file. Metrics are in the file's pixels.
struct BitMapGlyph {
    bool present = false;   // the font lists this code
    int id = 0;             // the character code, 0..255
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;           // 0-based page number
    // The glyph's frame in its page sheet (0-based), or -1 when it has no visible glyph
    // (zero width or height, like the space) or its rectangle lay outside the page.
    int frame = -1;
    std::map<std::string, std::string> fields; // every key=value of the line, as text
    bool visible() const { return frame >= 0; }
};

// One page image of a font and the frames cut from it.
struct BitMapPage {
    std::string file;                              // as the font file names it ("Vanilla@2x_0.png")
    std::shared_ptr<engine::ImageSheet> sheet;     // path "fonts/" + file, the glyph frames
    std::shared_ptr<engine::Texture> texture;      // loaded when a renderer runs, else null
};

// What loadFont() answers.
struct BitMapFont {
    std::string name;        // "Vanilla"
    std::string file;        // the file read: "fonts/Vanilla@2x.fnt" ("" when none was found)
    double loadFactor = 1;   // 1, 0.5 or 0.25
    // Every key of the "info" and "common" lines as text (a key met twice keeps the later
    // value); "lineHeight" already multiplied by the load factor.
    std::map<std::string, std::string> info;
    double lineHeight = 0;   // logical pixels at size 1 (load factor applied)
    double base = 0;         // file pixels
    double outline = 0;      // file pixels added to every advance
    std::vector<BitMapPage> spritesheets;          // by page number (0-based here)
    std::array<BitMapGlyph, 256> chars;            // by character code
    std::unordered_map<std::uint16_t, double> kernings; // (first << 8 | second) -> amount

    const BitMapGlyph* glyph(unsigned char c) const { return chars[c].present ? &chars[c] : nullptr; }
    // Kerning amount for the pair, 0 when the font has none.
    double kerning(unsigned char first, unsigned char second) const;
    // The font's line height in logical pixels (load factor applied).
    double getHeight() const { return lineHeight; }
    // Drops the page sheets and textures and empties the glyph and kerning tables. Text
    // objects made with the font must be gone first; the font lays out nothing afterwards.
    void dispose();
    bool disposed = false;
};
using FontPtr = std::shared_ptr<BitMapFont>;

// The text argument of newString and setText: a string or a number (numbers become their
// decimal text, "42", "3.5"). Anything else (a bool, nothing) is "another type", which
// setText ignores.
struct TextValue {
    enum class Kind { String, Number, Other };
    Kind kind = Kind::Other;
    std::string string;
    double number = 0;

    TextValue() = default;
    TextValue(const char* s) : kind(s ? Kind::String : Kind::Other), string(s ? s : "") {}
    TextValue(std::string s) : kind(Kind::String), string(std::move(s)) {}
    TextValue(std::string_view s) : kind(Kind::String), string(s) {}
    TextValue(std::nullptr_t) {}
    TextValue(bool) {} // a boolean is another type
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
    TextValue(T n) : kind(Kind::Number), number(static_cast<double>(n)) {}

    static TextValue other() { return {}; }
    // The text setText lays out: the string, the number's decimal text, or nothing.
    std::optional<std::string> toText() const;
};

// The layout argument: true = centred lines, a number = circular text of that radius
// (logical pixels), anything else (false, left()) = left-aligned lines. A radius of 0 or
// less lays out centred lines (there is no circle to run along).
struct TextLayout {
    enum class Mode { Left, Centered, Circular };
    Mode mode = Mode::Left;
    double radius = 0;

    TextLayout() = default;
    TextLayout(bool centered) : mode(centered ? Mode::Centered : Mode::Left) {}
    TextLayout(int r) : TextLayout(static_cast<double>(r)) {}
    TextLayout(double r) : mode(Mode::Circular), radius(r) {}
    static TextLayout left() { return {}; }
    static TextLayout centered() { return TextLayout(true); }
    static TextLayout circular(double r) { return TextLayout(r); }
};

// A text object: a display group of glyph images. Its anchor is taken relative to the
// bounding box of its glyphs: the glyphs are placed so that the anchor point lies at the
// group's origin, and the group's x and y put that point on screen.
struct BitMapText : engine::Group {
    // ---- what newString recorded
    std::weak_ptr<engine::Group> parentGroup; // the parent given to newString (may be absent)
    std::optional<double> requestedX, requestedY;
    std::string text;          // the displayed text (after localisation)
    double lineSpacing = 1;    // factor on the line advance
    TextLayout layout;
    FontPtr font;
    double size = 1;           // factor on the font's metrics
    bool localize = false;     // every text given is a key of the localisation table
    Anchor anchor = Anchor::Center;
    double anchorFx = 0.5, anchorFy = 0.5;

    // Lays out a new text. Numbers become their decimal text; any other type is ignored
    // and nothing changes. A localising object looks the text up: the entry's text is
    // shown, and its size and line spacing (when the entry has them) replace the object's,
    // also for later calls. A key missing from the table is shown as it is.
    void setText(const TextValue& value);
    // The displayed text: the localised text when the object localises, not the key.
    const std::string& getText() const { return text; }
    // size x the font's line height.
    double getLineHeight() const;
    const FontPtr& getFont() const { return font; }
    // Takes the new font and lays the text out again with it (a localising object lays
    // out its key again, so the entry's text is not taken for a key).
    void setFont(const FontPtr& newFont);

    // The bounding box of the glyph images in the object's own coordinates, after
    // anchoring ({0,0,0,0} when there are none).
    Bounds glyphBounds() const { return bounds_; }

private:
    void layout_();
    std::string sourceText_;          // the text as last given (the key of a localising object)
    std::vector<double> lineWidths_;  // scratch: widths of the lines being laid out
    Bounds bounds_;
};
using TextPtr = std::shared_ptr<BitMapText>;
using TextObject = BitMapText; // the text object newString makes

// The options of newString in one record, for callers that name only what they change.
struct TextOptions {
    engine::GroupPtr parent;
    std::optional<double> x, y;
    std::optional<double> lineSpacing;  // default 1
    TextLayout layout;                  // default left-aligned
    std::optional<double> size;         // default 1; clamped to 0.5 .. 1
    bool localize = false;
    Anchor anchor = Anchor::Center;
};

namespace BitMapFonts {

// The scale rule: the file suffix ("", "@2x", "@4x") and factor (1, 0.5, 0.25) for a
// content scale (content units per device pixel).
struct ScaleChoice {
    const char* suffix;
    double factor;
};
ScaleChoice scaleChoice(double contentScale);

// Reads "fonts/" + name + suffix + ".fnt" chosen by the scale rule from clovo::scale.
FontPtr loadFont(const std::string& name);
// Starts decoding the page images loadFont(name) will load, on the renderer's workers,
// so that a scene that loads several fonts decodes their pages side by side. Only the
// font file's page lines are read; a missing file is left for loadFont to report.
void prefetchPages(const std::string& name);
// Parses font text as loadFont does (tests, tools). `file` names it in console lines;
// page images are looked for in `imageDir` ("fonts/" for the game's fonts).
FontPtr parseFont(const std::string& name, const std::string& file, const std::string& content, double loadFactor,
                  const std::string& imageDir = "fonts/");

// Builds a text object. The arguments, in this order:
//   parent      a group to insert the object into, or nullptr;
//   text        a string or a number (a key of the localisation table when localise is set);
//   x, y        where the anchor point goes; std::nullopt leaves that coordinate alone;
//   lineSpacing factor on the line advance; std::nullopt is 1;
//   layout      true = centred lines, a number = circular text of that radius, anything
//               else left-aligned (see TextLayout);
//   font        a font from loadFont;
//   size        factor on the font's metrics, clamped to 0.5 .. 1; std::nullopt is 1
//               (a localisation entry may set any size, unclamped);
//   localise    every text given to the object is a key looked up in the Localizer;
//   anchor      the point of the glyphs' bounding box that goes to (x, y).
// The object is laid out (setFont) before it is inserted into the parent.
TextPtr newString(const engine::GroupPtr& parent, const TextValue& text, std::optional<double> x,
                  std::optional<double> y, std::optional<double> lineSpacing, TextLayout layout, const FontPtr& font,
                  std::optional<double> size = std::nullopt, bool localize = false, Anchor anchor = Anchor::Center);
// The same with the options in a record.
TextPtr newString(const TextValue& text, const FontPtr& font, const TextOptions& options = {});

} // namespace BitMapFonts
} // namespace clovo
