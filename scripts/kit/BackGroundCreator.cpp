/*
 * Builds a background group from repeating tiles and randomly placed star images. create() settles
 * the colour, lays clouds and star fields over the screen tile by tile, starts the fields
 * twinkling and, when asked, passes the group to paintStars(), which adds stars or snowflakes in
 * layers of their own. After that the twinkling drives itself through TweenTimerManager, as the
 * end of one tween starts the next.
 */
#include "scripts/kit/BackGroundCreator.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/foundation/Helper.h"

#include <cmath>
#include <functional>

namespace clovo::BackGroundCreator {

namespace {

// Positions in the palette's indexed colour list, counted from 1. The draw in create() runs from 0
// to 5, so its upper bound has to follow the length of this list.
constexpr int kRandomChoices[] = {1, 4, 7, 11, 14, 17};

struct StarImages {
    const char* star;
    const char* flakeFilling;
    const char* flakeOutline;
    double starW, starH, flake;
};

// A size other than "medium" or "big" gets the small images, so an unknown name still draws
// something. The numbers are the drawn width and height of the star, then the side of the square
// flake.
StarImages imagesFor(const std::string& size) {
    if (size == "medium")
        return {"star_medium.gnp", "snow_flake_medium_filling.gnp", "snow_flake_medium_outline.gnp", 12, 12, 12};
    if (size == "big")
        return {"star_big.gnp", "snow_flake_big_filling.gnp", "snow_flake_big_outline.gnp", 16, 15, 16};
    return {"star_small.gnp", "snow_flake_small_filling.gnp", "snow_flake_small_outline.gnp", 8, 8, 8};
}

// A tween of a random time to a random alpha, then the next, for ever (until the scene
// cancels the manager's tweens). The layer is held weakly so a removed background stops.
void twinkle(const std::weak_ptr<engine::DisplayObject>& layer, int minMs, int maxMs) {
    auto l = layer.lock();
    if (!l) return;
    engine::TweenOptions o;
    o.time = engine::looks::random(minMs, maxMs);
    // The callback keeps the weak pointer, not the locked one: a strong copy here would keep a
    // removed layer alive from one tween to the next.
    o.onComplete = [layer, minMs, maxMs] { twinkle(layer, minMs, maxMs); };
    // Whole percents divided by 100.0 give an alpha from 0.35 to 1, so a layer dims but does not
    // vanish.
    engine::TweenTimerManager::get().to(l, {{engine::Prop::Alpha, engine::looks::random(35, 100) / 100.0}}, o);
}

void place(const std::shared_ptr<engine::Image>& img, double x, double y, bool mirror, double rotation) {
    img->x = x, img->y = y;
    if (mirror) img->xScale = -1;
    img->rotation = rotation;
}

} // namespace

std::shared_ptr<Background> create(const std::string& color, bool stars, const std::string& starSize) {
    const ColorRecord* c = nullptr;
    // The chosen position is turned into a 0-based index: a draw of 2 picks 7, which reads element
    // 6.
    if (color == "random") c = &ColorPalette::regularColorsIndexed()[kRandomChoices[engine::looks::random(0, 5)] - 1];
    else if (auto it = ColorPalette::regularColors().find(color); it != ColorPalette::regularColors().end())
        c = &it->second;
    if (!c) {
        // An empty name means the default and stays silent; an unknown one is reported before blue
        // takes its place.
        if (!color.empty()) ColorPalette::reportUnknown(color, "blue");
        c = &ColorPalette::regularColors().at("blue");
    }

    auto bg = std::make_shared<Background>();
    bg->name = "background";
    bg->colorName = c->name;
    // Rounded up so that a part of a tile still gets a whole one: a width of 320 is 2.5 tiles and
    // gives 3 columns.
    int columns = static_cast<int>(std::ceil(screenWidth / kTileSize));
    int rows = static_cast<int>(std::ceil(screenHeight / kTileSize));

    bg->image = std::make_shared<engine::Group>();
    bg->image->name = "clouds";
    bg->insert(bg->image);
    for (int l = 0; l < 3; ++l) {
        bg->starFields[l] = std::make_shared<engine::Group>();
        bg->starFields[l]->name = "starfield_" + std::to_string(l + 1);
        bg->insert(bg->starFields[l]);
    }
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            // The remainders repeat the images over a larger screen: clouds every 5 rows and 5
            // columns, star fields every 3 rows and 4 columns. Row 6, column 7 uses clouds "1_2"
            // and, in each field, "0_3".
            std::string cloud = "background_clouds_" + std::to_string(r % 5) + "_" + std::to_string(col % 5) + ".gnp";
            // A tile that yields no image is left out, and the rest of the grid is still built.
            if (auto tile = newImageRect(bg->image, cloud, kTileSize, kTileSize, Anchor::TopLeft)) {
                tile->x = kTileSize * col, tile->y = kTileSize * r;
                tile->setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b), 1);
            }
            for (int l = 0; l < 3; ++l) {
                std::string field = "background_starfield_" + std::to_string(l + 1) + "_" + std::to_string(r % 3) + "_" +
                                    std::to_string(col % 4) + ".gnp";
                if (auto tile = newImageRect(bg->starFields[l], field, kTileSize, kTileSize, Anchor::TopLeft)) {
                    tile->x = kTileSize * col, tile->y = kTileSize * r;
                    tile->blendMode = engine::BlendMode::Add;
                }
            }
        }
    }
    bg->image->x = screenLeft, bg->image->y = screenTop;
    // The clouds fill the screen and stay as they are: shown from a picture while unchanged.
    bg->image->drawnAsPicture = true;
    for (auto& layer : bg->starFields) {
        layer->blendMode = engine::BlendMode::Add; // the layer's tiles draw additively
        twinkle(layer, 100, 500);
    }
    if (stars) {
        // With no size given, three calls put three independent scatterings on top of one another,
        // one per image size.
        if (!starSize.empty()) paintStars(bg, starSize);
        else
            for (const char* s : {"small", "medium", "big"}) paintStars(bg, s);
    }
    return bg;
}

// Draws one random place, mirroring and rotation per grid cell, which spreads the stars evenly
// while hiding the grid. The new layers are added to the group, so repeated calls add up and
// replace nothing.
void paintStars(const engine::GroupPtr& group, const std::string& size, std::optional<double> width,
                std::optional<double> height) {
    double w = width.value_or(screenWidth), h = height.value_or(screenHeight);
    int columns = static_cast<int>(std::ceil(w / kStarCell));
    int rows = static_cast<int>(std::ceil(h / kStarCell));
    StarImages im = imagesFor(size);
    bool december = checkChristmas();

    std::shared_ptr<engine::Group> fillings, outlines, starsLayer;
    if (december) {
        fillings = std::make_shared<engine::Group>();
        fillings->name = "snow_fillings";
        fillings->blendMode = engine::BlendMode::Add;
        outlines = std::make_shared<engine::Group>();
        outlines->name = "snow_outlines";
        group->insert(fillings);
        group->insert(outlines);
    } else {
        starsLayer = std::make_shared<engine::Group>();
        starsLayer->name = "stars";
        group->insert(starsLayer);
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            // Cells are counted from 1, so column 2 draws x between 160 and 320. In the last
            // column or row this may lie beyond the given width or height.
            int x = engine::looks::random(static_cast<int>(kStarCell) * (c - 1), static_cast<int>(kStarCell) * c);
            int y = engine::looks::random(static_cast<int>(kStarCell) * (r - 1), static_cast<int>(kStarCell) * r);
            // Only a draw of -1 mirrors; 0 and 1 leave the image as it is.
            bool mirror = engine::looks::random(-1, 1) < 0;
            int rotation = engine::looks::random(1, 360);
            // The random values are drawn before this choice, so a flake's filling and outline
            // share one place and turn and lie exactly over each other.
            if (december) {
                if (auto f = newImageRect(fillings, im.flakeFilling, im.flake, im.flake)) {
                    place(f, x, y, mirror, rotation);
                    f->blendMode = engine::BlendMode::Add;
                }
                if (auto o = newImageRect(outlines, im.flakeOutline, im.flake, im.flake)) place(o, x, y, mirror, rotation);
            } else if (auto s = newImageRect(starsLayer, im.star, im.starW, im.starH)) {
                place(s, x, y, mirror, rotation);
            }
        }
    }
    // Only the fillings change their alpha; the outlines stay steady, so a flake keeps its shape
    // while it glimmers.
    if (december) twinkle(fillings, 250, 750);
}

} // namespace clovo::BackGroundCreator
