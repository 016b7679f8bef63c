/*
 * Turns font files into glyph tables and lays strings out as groups of glyph images. loadFont()
 * reads the file and parseFont() walks its lines once, then gives pages their sheets and glyphs
 * their frames. newString() fills a BitMapText and calls setText(), which settles the shown text
 * and lets layout_() rebuild the children; setFont() comes back the same way. Loading and layout
 * both ask scaleChoice() about clovo::scale, so the layout factor fits the file's pixels only
 * while that scale still selects the same variant.
 */
#include "scripts/kit/BitMapFonts.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace clovo {

// ------------------------------------------------------------------ values

std::optional<std::string> TextValue::toText() const {
    switch (kind) {
    case Kind::String:
        return string;
    case Kind::Number: {
        // Whole numbers print without a decimal point ("42"), others with up to 14
        // significant digits ("3.5"), as the game's scores and counters expect.
        char buf[32];
        // Below 1e15 the "%.0f" form needs at most 15 digits and a sign, so it fits the buffer;
        // larger, infinite and NaN values take the other form.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", number);
        else
            std::snprintf(buf, sizeof buf, "%.14g", number);
        std::string s = buf;
        // Negative zero passes the whole-number test and prints with its sign, which a score must
        // not show.
        if (s == "-0") s = "0";
        return s;
    }
    case Kind::Other:
        break;
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ fonts

double BitMapFont::kerning(unsigned char first, unsigned char second) const {
    // The pair is packed with the first code in the high byte: "A" (65) before "V" (86) is 65 *
    // 256 + 86 = 16726. parseFont() and layout_() build the same key.
    auto it = kernings.find(static_cast<std::uint16_t>(first << 8 | second));
    return it == kernings.end() ? 0.0 : it->second;
}

// Gives up the font's own hold on sheets and textures; whatever still shares one keeps it alive.
// Resetting the glyph table makes glyph() answer null for every code, and the flag makes layout_()
// produce no images.
void BitMapFont::dispose() {
    spritesheets.clear();
    spritesheets.shrink_to_fit();
    chars = {};
    kernings.clear();
    kernings.rehash(0);
    lineHeight = 0;
    disposed = true;
}

namespace {

// Digits are not key characters, so a key ends at the first one.
bool isKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// The carriage return counts as blank, so lines ending in "\r\n" parse like those ending in "\n".
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One parsed line. Since it holds views, the file's text must outlive it, and anything to be kept
// is copied into a string.
struct Record {
    std::string_view tag;
    std::vector<std::pair<std::string_view, std::string_view>> pairs; // views into the line
    bool cut = false; // the line ended inside a value ("file=\"Vani" without the closing quote)
};

// One line: a tag word, then key=value pairs (a value is a double-quoted string without
// quotes inside, or everything up to the next blank). Stops at the end of the line or
// at the first place where no key and "=" follow. The record is reused line by line.
void parseLine(std::string_view line, Record& r) {
    r.pairs.clear();
    r.cut = false;
    std::size_t i = 0, n = line.size();
    while (i < n && isBlank(line[i])) ++i;
    std::size_t t = i;
    while (i < n && isKeyChar(line[i])) ++i;
    r.tag = line.substr(t, i - t);
    while (i < n && isBlank(line[i])) ++i;
    while (i < n) {
        std::size_t k = i;
        while (i < n && isKeyChar(line[i])) ++i;
        // Stray text ends the line here, but the pairs read before it stay usable.
        if (i == k || i >= n || line[i] != '=') break;
        std::string_view key = line.substr(k, i - k);
        ++i; // '='
        std::string_view value;
        if (i < n && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            // With no closing quote the value's end is unknown, so this pair is dropped and the
            // earlier ones are kept.
            if (close == std::string_view::npos) {
                r.cut = true;
                break;
            }
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            std::size_t v = i;
            while (i < n && !isBlank(line[i])) ++i;
            value = line.substr(v, i - v);
        }
        r.pairs.emplace_back(key, value);
        while (i < n && isBlank(line[i])) ++i;
    }
}

// Accepts a value only when the whole of it is an integer in range: "12a", "3.5" and an empty text
// fail. std::from_chars takes no leading plus sign, so that is stepped over first.
bool toInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Works like toInt(), with a last test because std::from_chars also reads "inf" and "nan", which
// would spoil the metrics.
bool toNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

std::string formatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The answer points into the record's pairs and holds only until the next parseLine() on that
// record; null means the key is absent.
const std::string_view* find(const std::vector<std::pair<std::string_view, std::string_view>>& pairs,
                             std::string_view key) {
    const std::string_view* found = nullptr;
    for (auto& [k, v] : pairs)
        if (k == key) found = &v; // a key met twice keeps the later value
    return found;
}

// Collects what was wrong with a font file; one console line at the end.
struct Problems {
    std::string first;
    int count = 0;
    void add(const std::string& what) {
        // Only the first message is kept; later ones just raise the count, so a badly damaged file
        // cannot flood the console.
        if (count++ == 0) first = what;
    }
};

} // namespace

// Tested from the largest scale down, so exactly 0.4 still takes "@2x". A NaN fails both
// comparisons and ends at "@4x".
BitMapFonts::ScaleChoice BitMapFonts::scaleChoice(double contentScale) {
    if (contentScale >= 1) return {"", 1.0};
    if (contentScale >= 0.4) return {"@2x", 0.5};
    return {"@4x", 0.25};
}

// Works in stages: all lines are read first, then metrics, pages and frames are settled. Frames
// have to wait because they need the page sizes, and a page line may stand after the glyphs that
// use it. The answer is never null; unusable parts are missing from it.
FontPtr BitMapFonts::parseFont(const std::string& name, const std::string& file, const std::string& content,
                               double loadFactor, const std::string& imageDir) {
    auto font = std::make_shared<BitMapFont>();
    font->name = name;
    font->file = file;
    font->loadFactor = loadFactor;
    Problems problems;

    struct Kern {
        int first, second;
        double amount;
    };
    std::vector<int> glyphOrder; // codes in the order their lines came (frames follow it)
    std::vector<std::pair<int, std::string>> pageFiles;

    Record r;
    int lineNo = 0;
    std::string_view rest = engine::Files::withoutBom(content); // an editor's byte order mark
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        // The last line may lack a newline: substr(0, npos) then takes all that is left, and the
        // empty rest ends the loop.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        parseLine(raw, r);
        auto where = [&] { return "line " + std::to_string(lineNo); };
        if (r.tag.empty()) {
            // An empty or blank line is no problem; only text without a leading tag word is
            // reported.
            if (raw.find_first_not_of(" \t\r") != std::string_view::npos) problems.add(where() + ": no tag");
            continue;
        }
        // The line is still used after this report: if the lost value was a required one, the
        // checks below reject it.
        if (r.cut) problems.add(where() + ": cut off inside a quoted value");
        if (r.tag == "info" || r.tag == "common") {
            // Both line kinds share one map, so a key in both keeps the value of the line that
            // comes later.
            for (auto& [k, v] : r.pairs) font->info[std::string(k)] = std::string(v);
        } else if (r.tag == "page") {
            const std::string_view* id = find(r.pairs, "id");
            const std::string_view* pf = find(r.pairs, "file");
            int pid = 0;
            // The upper limit also bounds the page table, which is sized by the highest id.
            if (!id || !pf || !toInt(*id, pid) || pid < 0 || pid > 255) {
                problems.add(where() + ": page without a usable id and file");
                continue;
            }
            pageFiles.emplace_back(pid, std::string(*pf));
        } else if (r.tag == "char") {
            static const char* const kKeys[] = {"id",      "x",       "y",        "width", "height",
                                                "xoffset", "yoffset", "xadvance", "page"};
            // Filled in the order of kKeys; the assignments to the glyph below depend on that
            // order.
            int v[9];
            bool ok = true;
            // Stops at the first missing or unreadable field, so one bad line adds one problem,
            // and the glyph table is not touched.
            for (int k = 0; k < 9 && ok; ++k) {
                const std::string_view* s = find(r.pairs, kKeys[k]);
                if (!s) {
                    problems.add(where() + ": char without " + kKeys[k]);
                    ok = false;
                } else if (!toInt(*s, v[k])) {
                    problems.add(where() + ": char " + kKeys[k] + " is not a number (\"" + std::string(*s) + "\")");
                    ok = false;
                }
            }
            if (!ok) continue;
            if (v[0] < 0 || v[0] > 255) {
                problems.add(where() + ": char id " + std::to_string(v[0]) + " is not a single byte");
                continue;
            }
            BitMapGlyph& g = font->chars[static_cast<std::size_t>(v[0])];
            // A code listed twice keeps its first place in the order but takes the later line's
            // data. Adding it again would cut two frames for one glyph.
            if (!g.present) glyphOrder.push_back(v[0]);
            // Clears what an earlier line for this code left, including its extra fields.
            g = {};
            g.present = true;
            g.id = v[0], g.x = v[1], g.y = v[2], g.width = v[3], g.height = v[4];
            g.xoffset = v[5], g.yoffset = v[6], g.xadvance = v[7], g.page = v[8];
            for (auto& [k, val] : r.pairs) g.fields[std::string(k)] = std::string(val);
        } else if (r.tag == "kerning") {
            const std::string_view* a = find(r.pairs, "first");
            const std::string_view* b = find(r.pairs, "second");
            const std::string_view* m = find(r.pairs, "amount");
            int first = 0, second = 0;
            double amount = 0;
            // All parts are checked before the key is built, since codes above 255 would run into
            // each other's bits.
            if (!a || !b || !m || !toInt(*a, first) || !toInt(*b, second) || !toNumber(*m, amount) || first < 0 ||
                first > 255 || second < 0 || second > 255) {
                problems.add(where() + ": unusable kerning");
                continue;
            }
            font->kernings[static_cast<std::uint16_t>(first << 8 | second)] = amount;
        } else if (r.tag == "chars" || r.tag == "kernings") {
            // the counts of the lists that follow: nothing to keep
        } else {
            problems.add(where() + ": unknown tag \"" + std::string(r.tag) + "\"");
        }
    }

    // Metrics.
    double v = 0;
    // A file value of 64 loaded with factor 0.5 gives a line height of 32, and the text entry is
    // rewritten as "32" so that both agree.
    if (auto it = font->info.find("lineHeight"); it != font->info.end() && toNumber(it->second, v)) {
        font->lineHeight = v * loadFactor;
        it->second = formatNumber(font->lineHeight);
    } else if (!content.empty()) {
        problems.add("no lineHeight");
    }
    // Base and outline stay in file pixels, as layout_() scales them together with the glyph
    // metrics; without a usable entry they remain 0.
    if (auto it = font->info.find("base"); it != font->info.end() && toNumber(it->second, v)) font->base = v;
    if (auto it = font->info.find("outline"); it != font->info.end() && toNumber(it->second, v)) font->outline = v;

    // Pages, their textures (when a renderer runs) and sizes.
    int maxPage = -1;
    for (auto& [pid, f] : pageFiles) maxPage = std::max(maxPage, pid);
    // Indexed by page id, so gaps are possible: ids 0 and 2 give three entries, and entry 1 has no
    // sheet. With no page lines the size is -1 + 1 = 0.
    font->spritesheets.resize(static_cast<std::size_t>(maxPage + 1));
    int pageW = 0, pageH = 0; // from the common line: every page has this size
    // A size that is absent stays 0, which the frame check below takes as unknown.
    if (auto it = font->info.find("scaleW"); it != font->info.end()) toInt(it->second, pageW);
    if (auto it = font->info.find("scaleH"); it != font->info.end()) toInt(it->second, pageH);
    auto& renderer = engine::Renderer::get();
    // If an id comes twice, the later line replaces the sheet of the earlier one; frames are cut
    // only afterwards, so none are lost.
    for (auto& [pid, f] : pageFiles) {
        BitMapPage& p = font->spritesheets[static_cast<std::size_t>(pid)];
        p.file = f;
        p.sheet = std::make_shared<engine::ImageSheet>();
        p.sheet->path = imageDir + f;
        p.sheet->sheetWidth = pageW, p.sheet->sheetHeight = pageH;
        if (renderer.isInitialized()) {
            p.texture = renderer.textureFile(p.sheet->path);
            // Once the image is loaded, its real size counts instead of the one the font file
            // states.
            if (p.texture) p.sheet->sheetWidth = p.texture->pixelWidth(), p.sheet->sheetHeight = p.texture->pixelHeight();
        }
    }

    // Frames: every visible glyph, in file order, gets the next frame of its page.
    for (int code : glyphOrder) {
        BitMapGlyph& g = font->chars[static_cast<std::size_t>(code)];
        // Such a glyph keeps frame -1 and draws nothing, yet it stays in the table, so a space
        // still moves the pen.
        if (g.width <= 0 || g.height <= 0) continue;
        std::string what = "char " + std::to_string(code);
        // The empty sheet test catches a page number that falls into a gap between the listed ids.
        if (g.page < 0 || g.page > maxPage || !font->spritesheets[static_cast<std::size_t>(g.page)].sheet) {
            problems.add(what + ": no page " + std::to_string(g.page));
            continue;
        }
        engine::ImageSheet& sheet = *font->spritesheets[static_cast<std::size_t>(g.page)].sheet;
        // In 64 bits: x + width of two large ints must not wrap round to a small sum.
        const std::int64_t right = std::int64_t{g.x} + g.width, bottom = std::int64_t{g.y} + g.height;
        // The left and top edges are always checked, the right and bottom ones only when the page
        // size is known. On a page 256 wide, x 250 with width 10 ends at 260 and is refused.
        if (g.x < 0 || g.y < 0 || (sheet.sheetWidth > 0 && right > sheet.sheetWidth) ||
            (sheet.sheetHeight > 0 && bottom > sheet.sheetHeight)) {
            problems.add(what + ": glyph rectangle lies outside its page");
            continue;
        }
        // The count before the push is the new frame's index, so a page's first glyph gets 0.
        g.frame = static_cast<int>(sheet.frames.size());
        sheet.frames.push_back({g.x, g.y, g.width, g.height});
    }

    if (problems.count > 0)
        engine::log("BitMapFonts: " + file + ": " + problems.first +
                    (problems.count > 1 ? " (and " + std::to_string(problems.count - 1) + " more problems)" : "") +
                    "; read what could be used");
    return font;
}

// Answers a font object even when the file cannot be read. That font has no glyphs and an empty
// file name, so text made with it is laid out as nothing and callers need no null check.
FontPtr BitMapFonts::loadFont(const std::string& name) {
    ScaleChoice c = scaleChoice(clovo::scale);
    std::string file = "fonts/" + name + c.suffix + ".fnt";
    engine::ReadProblem problem = engine::ReadProblem::None;
    auto content = engine::Files::readResource(file, &problem);
    if (!content) {
        engine::log("BitMapFonts: font file " + file +
                    (problem == engine::ReadProblem::Missing
                         ? std::string(" not found")
                         : " is " + engine::describe(problem, engine::Files::limitFor(file))) +
                    "; its texts stay empty");
        auto font = std::make_shared<BitMapFont>();
        font->name = name;
        font->loadFactor = c.factor;
        return font;
    }
    return parseFont(name, file, *content, c.factor);
}

// Needs the same suffix rule as loadFont(), otherwise it would decode the images of another
// variant. It only saves time: without a renderer or a readable file it returns silently.
void BitMapFonts::prefetchPages(const std::string& name) {
    auto& renderer = engine::Renderer::get();
    if (!renderer.isInitialized()) return;
    auto content = engine::Files::readResource("fonts/" + name + scaleChoice(clovo::scale).suffix + ".fnt");
    if (!content) return;
    Record r;
    std::string_view rest = engine::Files::withoutBom(*content);
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // The cheap prefix test spares parsing the many glyph lines; the tag is compared again
        // below because a longer word could begin the same way.
        if (!raw.starts_with("page")) continue; // the page lines come before the glyphs
        parseLine(raw, r);
        if (r.tag == "page")
            if (const std::string_view* pf = find(r.pairs, "file")) renderer.prefetchTextureFile("fonts/" + std::string(*pf));
    }
}

// ------------------------------------------------------------------ text objects

double BitMapText::getLineHeight() const { return font ? size * font->lineHeight : 0.0; }

// Passes the text back through setText() as a string, a type that is never ignored, so the layout
// always runs. For a localising object the table entry's size and spacing are applied again too.
void BitMapText::setFont(const FontPtr& newFont) {
    font = newFont;
    // A localising object lays out again from its key, not from the text the key gave.
    setText(localize ? TextValue(sourceText_) : TextValue(text));
}

void BitMapText::setText(const TextValue& value) {
    std::optional<std::string> given = value.toText();
    // Leaves before anything is changed, so the old text, its key and its images stay.
    if (!given) return;
    // Kept before the lookup, because setFont() needs the key and the text member will hold only
    // the result.
    sourceText_ = *given;
    std::string shown = *given;
    if (localize) {
        if (auto entry = Localizer::getLocalization(*given)) {
            shown = entry->text;
            if (entry->size) size = *entry->size;
            if (entry->offset) lineSpacing = *entry->offset;
        }
    }
    text = std::move(shown);
    layout_();
}

// Rebuilds the glyph images from scratch. A pen moves along x by each glyph's advance and down y
// by the line advance; glyphs are placed from the pen first and shifted together at the end, once
// their bounding box is known.
void BitMapText::layout_() {
    // Clearing comes before the font and text are tested, so an empty text or a disposed font
    // leaves an object without children and with zero bounds.
    removeAll();
    bounds_ = {};
    const BitMapFont* f = font.get();
    if (f && !f->disposed && !text.empty()) {
        // Turns file pixels into logical ones: at size 1 with "@2x", an xadvance of 20 moves the
        // pen by 10, given no outline. The line advance uses size alone, because the font's line
        // height already has its factor.
        const double s = size * BitMapFonts::scaleChoice(clovo::scale).factor;
        const double o = f->outline;
        const double lineAdvance = size * f->lineHeight * lineSpacing;
        // The circle formulas divide by the radius, so one of 0 or less must not get there.
        bool circular = layout.mode == TextLayout::Mode::Circular && layout.radius > 0;
        bool centered = layout.mode == TextLayout::Mode::Centered ||
                        (layout.mode == TextLayout::Mode::Circular && !circular);
        const double R = layout.radius;

        // Line widths (centred and circular layouts start each line at minus half its width).
        lineWidths_.clear();
        // Sums the scaled advances of each line, spaces included, without kerning. Advances of 18
        // and 22 at factor 0.5 make a width of 20, so the line starts at -10.
        if (centered || circular) {
            double w = 0;
            for (unsigned char c : text) {
                if (c == '\n') {
                    lineWidths_.push_back(w);
                    w = 0;
                } else if (const BitMapGlyph* g = f->glyph(c)) {
                    w += (g->xadvance + o) * s;
                }
            }
            // The last line has no newline behind it, so it is stored here; a text with two
            // newlines gives three widths.
            lineWidths_.push_back(w);
        }
        std::size_t line = 0;
        // Left-aligned text leaves the widths empty and starts at 0.
        double x = lineWidths_.empty() ? 0.0 : -lineWidths_[0] / 2;
        double y = 0;
        int previous = -1; // the previous visible glyph
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        bool any = false;
        // The first point sets the whole box. Starting from the zeros instead would pull the
        // origin into it and shift the anchoring.
        auto grow = [&](double px, double py) {
            if (!any) {
                xMin = xMax = px, yMin = yMax = py;
                any = true;
                return;
            }
            xMin = std::min(xMin, px), xMax = std::max(xMax, px);
            yMin = std::min(yMin, py), yMax = std::max(yMax, py);
        };

        const std::size_t n = text.size();
        // Runs one step past the end and treats that as a newline, so the last line closes like
        // the others.
        for (std::size_t i = 0; i <= n; ++i) {
            unsigned char c = i < n ? static_cast<unsigned char>(text[i]) : '\n';
            if (c == '\n') {
                if (centered) {
                    ++line;
                    // The closing step after the last line has no next width, hence the bound.
                    if (line < lineWidths_.size()) x = -lineWidths_[line] / 2;
                } else {
                    x = 0;
                }
                y += lineAdvance;
                // Kerning pairs only glyphs side by side on one line: a line's first glyph
                // is never moved by the last glyph of the line above.
                previous = -1;
                continue;
            }
            const BitMapGlyph* g = f->glyph(c);
            if (!g) continue; // a character the font lacks: no image, no advance
            const double advance = (g->xadvance + o) * s;
            if (g->visible()) {
                // The kerning amount is added to the pen itself, so it moves this glyph and all
                // that follow on the line.
                if (previous >= 0) {
                    auto k = f->kernings.find(static_cast<std::uint16_t>(previous << 8 | c));
                    if (k != f->kernings.end()) x += k->second * s;
                }
                // No bounds or null check is needed: a glyph is visible only when parseFont() gave
                // it a frame, which requires an existing page with a sheet.
                const BitMapPage& page = f->spritesheets[static_cast<std::size_t>(g->page)];
                auto im = std::make_shared<engine::Image>(page.sheet->path, g->width, g->height);
                im->sheet = page.sheet;
                im->frame = g->frame;
                im->texture = page.texture;
                // The position is the image's top left corner, which the box arithmetic below
                // relies on.
                im->anchorX = 0, im->anchorY = 0;
                im->xScale = im->yScale = s;
                const double w = g->width * s, h = g->height * s;
                if (circular) {
                    // The pen position is an arc length; divided by the radius it becomes an
                    // angle, counted from the top of the circle. With radius 100, x 0 is the top
                    // and x 157.08 a quarter turn further, at angle 0.
                    double theta = (g->xoffset * s + x) / R - std::numbers::pi / 2;
                    // The baseline runs along the circle and the glyph's top lies outside it: base
                    // 30 and yoffset 10 at factor 0.5 put the corner 10 beyond the radius.
                    double r = R + (f->base - g->yoffset) * s;
                    im->x = r * std::cos(theta);
                    // The circle's centre is at (0, R), so before anchoring its top point lies at
                    // the origin.
                    im->y = R + r * std::sin(theta);
                    // Half the advance as an angle is added, so the glyph is tilted like the
                    // circle at the middle of its advance. At the top, theta is -90 degrees and
                    // the rotation is just this small extra.
                    double turn = theta + advance / (2 * R);
                    im->rotation = turn * 180 / std::numbers::pi + 90;
                    // Cosine and sine of the image's rotation: its width runs along (ca, sa) and
                    // its height along (-sa, ca). The four calls below add its turned corners to
                    // the box.
                    double ca = std::cos(turn + std::numbers::pi / 2), sa = std::sin(turn + std::numbers::pi / 2);
                    grow(im->x, im->y);
                    grow(im->x + w * ca, im->y + w * sa);
                    grow(im->x - h * sa, im->y + h * ca);
                    grow(im->x + w * ca - h * sa, im->y + w * sa + h * ca);
                } else {
                    im->x = g->xoffset * s + x;
                    // Measured from the baseline: base 30 and yoffset 10 at factor 0.5 put the top
                    // 10 above the line's y.
                    im->y = (g->yoffset - f->base) * s + y;
                    grow(im->x, im->y);
                    grow(im->x + w, im->y + h);
                }
                insert(im);
                // Set only for drawn glyphs, so a space between two letters does not break their
                // kerning pair.
                previous = c;
            }
            // Outside the visibility test, so glyphs without an image still take up their width.
            x += advance;
        }

        // Anchor: the anchor point of the glyphs' bounding box goes to the group's origin.
        if (any) {
            // A box from -20 to 60 with anchor factor 0.5 has its anchor point at 20; dx is -20
            // and the box becomes -40 to 40.
            double dx = -(xMin + anchorFx * (xMax - xMin));
            double dy = -(yMin + anchorFy * (yMax - yMin));
            for (auto& child : children()) child->x += dx, child->y += dy;
            bounds_ = {xMin + dx, yMin + dy, xMax + dx, yMax + dy};
        }
    }
    // Runs on each layout, even an empty one, so a position assigned to the object afterwards
    // lasts only until the next setText() or setFont() when a coordinate was requested.
    if (requestedX) this->x = *requestedX;
    if (requestedY) this->y = *requestedY;
}

TextPtr BitMapFonts::newString(const engine::GroupPtr& parent, const TextValue& text, std::optional<double> x,
                               std::optional<double> y, std::optional<double> lineSpacing, TextLayout layout,
                               const FontPtr& font, std::optional<double> size, bool localize,
                               Anchor anchor) {
    auto t = std::make_shared<BitMapText>();
    t->parentGroup = parent;
    t->requestedX = x, t->requestedY = y;
    t->lineSpacing = lineSpacing.value_or(1.0);
    t->layout = layout;
    // Clamped before setText(), so a size from a localisation entry comes later and is not
    // limited.
    t->size = std::clamp(size.value_or(1.0), 0.5, 1.0);
    t->localize = localize;
    auto [ax, ay] = Helper::anchor(anchor);
    t->anchor = anchor;
    t->anchorFx = ax, t->anchorFy = ay;
    // Assigned directly, because setFont() would first run a layout with the still empty text.
    t->font = font;
    t->setText(text); // lays the text out with the font (another type: nothing to lay out)
    // Repeated here for a text of another type: setText() then returns early and layout_() does
    // not place the object.
    if (x) t->x = *x;
    if (y) t->y = *y;
    // Inserted last, so the parent receives an object that is already laid out and placed.
    if (parent) parent->insert(t);
    return t;
}

TextPtr BitMapFonts::newString(const TextValue& text, const FontPtr& font, const TextOptions& o) {
    return newString(o.parent, text, o.x, o.y, o.lineSpacing, o.layout, font, o.size, o.localize, o.anchor);
}

} // namespace clovo
