// Background tiles: the nebula cloud tiles and the three star-field layers.
//
// The background lays its tiles out by row r and column c from the top-left corner:
// cloud tile (r mod 5, c mod 5) and star-field tile (r mod 3, c mod 4) of each layer. So
// tile (a, b)'s right edge always meets tile (a, b + 1)'s left edge (wrapping from the
// last column back to the first), and its bottom edge meets tile (a + 1, b)'s top edge
// (wrapping from the last row to the first). Every combination that can appear on a
// screen is therefore part of one periodic picture: 5 x 5 tiles (640 x 640) for the
// clouds, 4 x 3 tiles (512 x 384) for each star-field layer.
//
// We draw exactly that: one seamlessly repeating picture per set, rendered once per
// resolution, and every tile is a 128 x 128 window cut out of it. Neighbouring tiles are
// neighbouring pixels of the same image, at 1x, 2x and 4x.
//
// Clouds are neutral grey with alpha (the game multiplies them by the background colour
// and draws them over black), built from domain-warped, periodic gradient noise.
// Star fields are white and faintly warm or cool stars on transparent, drawn with
// additive blending over the clouds; they twinkle layer by layer, so the layers differ
// in density and star size.

#include "ArtKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using art::ArtRandom;

constexpr int kTile = 128;
constexpr int kCloudCols = 5, kCloudRows = 5;
constexpr int kStarCols = 4, kStarRows = 3;

// ------------------------------------------------------------------ periodic noise

std::uint32_t hash3(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

struct Gradients {
    std::array<float, 32> gx{}, gy{};
    Gradients() {
        for (int i = 0; i < 32; ++i) {
            double a = 2 * std::numbers::pi * (i + 0.5) / 32;
            gx[i] = static_cast<float>(std::cos(a));
            gy[i] = static_cast<float>(std::sin(a));
        }
    }
};
const Gradients& gradients() {
    static const Gradients g;
    return g;
}

// Gradient noise that repeats every `period` lattice cells in x and in y; about -0.7 .. 0.7.
float pnoise(float x, float y, int period, std::uint32_t seed) {
    const Gradients& G = gradients();
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float dx = x - fx, dy = y - fy;
    auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
    std::uint32_t x0 = wrap(ix), x1 = wrap(ix + 1), y0 = wrap(iy), y1 = wrap(iy + 1);
    auto dot = [&](std::uint32_t cx, std::uint32_t cy, float ox, float oy) {
        std::uint32_t h = hash3(cx, cy, seed) & 31u;
        return G.gx[h] * ox + G.gy[h] * oy;
    };
    float n00 = dot(x0, y0, dx, dy), n10 = dot(x1, y0, dx - 1, dy);
    float n01 = dot(x0, y1, dx, dy - 1), n11 = dot(x1, y1, dx - 1, dy - 1);
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    float u = fade(dx), v = fade(dy);
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return a + (b - a) * v;
}

// Fractal sum of `octaves` noises; the coordinates are in cells of the base period.
float fbm(float x, float y, int period, int octaves, std::uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * pnoise(x, y, period, seed + 101u * o);
        norm += amp;
        amp *= gain;
        x *= 2, y *= 2, period *= 2;
    }
    return sum / norm;
}

float smooth(float e0, float e1, float v) {
    float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// ------------------------------------------------------------------ clouds

// Grey level and alpha of the nebula at (u, v), both in 0 .. 1 of the periodic picture.
void cloudAt(float u, float v, float& grey, float& alpha) {
    // Large, slowly warped structures: the warp itself repeats with the picture, so the
    // warped noise still repeats.
    const int P = 3;
    float X = u * P, Y = v * P;
    float wx = fbm(X, Y, P, 4, 11u), wy = fbm(X, Y, P, 4, 23u);
    float qx = X + 1.1f * wx, qy = Y + 1.1f * wy;
    // Second warp for the wispy, flowing look.
    float rx = fbm(qx * 2, qy * 2, 2 * P, 3, 37u), ry = fbm(qx * 2, qy * 2, 2 * P, 3, 41u);
    float sx = qx + 0.22f * rx, sy = qy + 0.22f * ry;

    float body = fbm(sx, sy, P, 6, 53u) * 0.5f + 0.5f;         // 0..1, clumps of cloud
    float dense = smooth(0.42f, 0.78f, body);                  // the bright cores
    float haze = smooth(0.25f, 0.62f, body);                   // the soft outskirts
    // Thin bright filaments along the warped ridges.
    float ridge = 1.0f - std::abs(fbm(sx * 2, sy * 2, 2 * P, 3, 71u)) * 2.6f;
    ridge = std::clamp(ridge, 0.0f, 1.0f);
    ridge = ridge * ridge * ridge * ridge;
    // Dark dust lanes that cut through the bright parts.
    float dust = smooth(0.05f, 0.30f, fbm(sx + 0.5f, sy + 0.5f, P, 5, 89u));
    // Fine grain so the clouds do not look airbrushed.
    float grain = fbm(X * 16, Y * 16, 16 * P, 2, 97u);

    float lum = 0.05f + 0.24f * haze + 0.52f * dense * std::sqrt(dense) + 0.15f * ridge * haze;
    lum *= 1.0f - 0.45f * dust * haze;
    lum += 0.03f * grain * haze;
    lum = std::clamp(lum, 0.0f, 1.0f);
    alpha = std::clamp(0.45f + 0.55f * std::max(haze, lum), 0.0f, 1.0f);
    grey = std::clamp(lum / alpha, 0.0f, 1.0f);
}

// The whole 640 x 640 cloud picture at 1x, 2x and 4x. Computed once at 4x (in parallel)
// and box-filtered down, so every resolution shows the same clouds.
struct CloudPicture {
    std::array<cairo_surface_t*, 3> surf{}; // 1x, 2x, 4x
};

const CloudPicture& cloudPicture() {
    static CloudPicture pic;
    static std::once_flag once;
    std::call_once(once, [] {
        const int W = kCloudCols * kTile * 4, H = kCloudRows * kTile * 4;
        std::vector<float> g(static_cast<std::size_t>(W) * H), a(g.size());
        unsigned n = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> th;
        for (unsigned t = 0; t < n; ++t)
            th.emplace_back([&, t] {
                for (int y = static_cast<int>(t); y < H; y += static_cast<int>(n))
                    for (int x = 0; x < W; ++x) {
                        std::size_t i = static_cast<std::size_t>(y) * W + x;
                        cloudAt((x + 0.5f) / W, (y + 0.5f) / H, g[i], a[i]);
                    }
            });
        for (auto& t : th) t.join();
        for (int level = 0; level < 3; ++level) {
            int f = 4 >> level; // 4x pixels per output pixel side
            int w = W / f, h = H / f;
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            unsigned char* d = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    double pa = 0, pg = 0; // premultiplied average
                    for (int yy = 0; yy < f; ++yy)
                        for (int xx = 0; xx < f; ++xx) {
                            std::size_t i = static_cast<std::size_t>(y * f + yy) * W + (x * f + xx);
                            pa += a[i];
                            pg += a[i] * g[i];
                        }
                    pa /= f * f, pg /= f * f;
                    auto A = static_cast<std::uint32_t>(std::lround(pa * 255));
                    auto V = static_cast<std::uint32_t>(std::lround(std::min(pg, pa) * 255));
                    reinterpret_cast<std::uint32_t*>(d + y * stride)[x] = (A << 24) | (V << 16) | (V << 8) | V;
                }
            cairo_surface_mark_dirty(s);
            pic.surf[level] = s;
        }
    });
    return pic;
}

// ------------------------------------------------------------------ star fields

struct Star {
    double x, y;     // in the periodic picture, base units
    double r;        // core radius
    double bright;   // 0..1
    art::RGB color;
    int spikes;      // 0 none, 4 a sparkle cross
    double spin;     // turn of the sparkle, radians
};

std::vector<Star> starsOfLayer(int layer) {
    const double W = kStarCols * kTile, H = kStarRows * kTile;
    std::vector<Star> out;
    ArtRandom rnd(0x5eed00u + 977u * layer);
    // Jittered cells spread the stars evenly without a visible grid; a periodic noise
    // thins them in places so the sky has clumps and gaps like a real one. The bright
    // layer uses cells of half a tile and keeps at least one star in every tile, so no
    // tile of a twinkling layer is ever empty.
    const double cell = layer == 1 ? 22 : layer == 2 ? 40 : 64;
    int cols = static_cast<int>(W / cell), rows = static_cast<int>(H / cell);
    double cw = W / cols, chh = H / rows;
    const art::RGB white{1.0, 1.0, 1.0}, warm{1.0, 0.93, 0.72}, cool{0.80, 0.88, 1.0}, cream{1.0, 0.90, 0.78};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double x = (c + rnd.range(0.12, 0.88)) * cw, y = (r + rnd.range(0.12, 0.88)) * chh;
            float clump = pnoise(static_cast<float>(x / W * 4), static_cast<float>(y / H * 4), 4, 300u + layer);
            double keep = layer == 3 ? 0.45 + 0.9 * clump : 0.62 + 1.1 * clump;
            // In the bright layer the first cell of each tile always keeps its star.
            if (layer == 3 && r % 2 == 0 && c % 2 == 0) keep = 1;
            double roll = rnd.next();
            double pick = rnd.next(), size = rnd.next(), spin = rnd.range(0, std::numbers::pi / 2);
            double br = rnd.next();
            if (roll > keep) continue;
            Star s{};
            s.x = x, s.y = y;
            s.color = pick < 0.55 ? white : pick < 0.8 ? warm : pick < 0.95 ? cool : cream; // no gold: that is the cowbells' colour
            s.spin = spin;
            if (layer == 1) {
                s.r = 0.35 + 0.35 * size;
                s.bright = 0.45 + 0.45 * br;
            } else if (layer == 2) {
                s.r = 0.55 + 0.55 * size;
                s.bright = 0.6 + 0.4 * br;
                s.spikes = size > 0.86 ? 4 : 0;
            } else {
                s.r = 0.8 + 0.8 * size;
                s.bright = 0.8 + 0.2 * br;
                s.spikes = size > 0.35 ? 4 : 0;
            }
            out.push_back(s);
        }
    return out;
}

double starReach(const Star& s) { return s.spikes ? s.r * 7 + 2 : s.r * 4 + 1; }

void drawStar(cairo_t* cr, const Star& s, double x, double y) {
    const art::RGB c = s.color;
    // Glow.
    double gr = s.r * (s.spikes ? 4.5 : 3.2);
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, gr);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, c.r, c.g, c.b, 0.55 * s.bright);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, c.r, c.g, c.b, 0.18 * s.bright);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, c.r, c.g, c.b, 0.0);
    cairo_set_source(cr, glow);
    art::circlePath(cr, x, y, gr);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Sparkle: two thin tapered beams.
    if (s.spikes) {
        double len = s.r * 7;
        for (int k = 0; k < 2; ++k) {
            double a = s.spin + k * std::numbers::pi / 2;
            double ux = std::cos(a), uy = std::sin(a), wx = -uy, wy = ux;
            double w = std::max(0.22, s.r * 0.28);
            cairo_pattern_t* beam = cairo_pattern_create_radial(x, y, 0, x, y, len);
            cairo_pattern_add_color_stop_rgba(beam, 0.0, c.r, c.g, c.b, 0.95 * s.bright);
            cairo_pattern_add_color_stop_rgba(beam, 0.4, c.r, c.g, c.b, 0.35 * s.bright);
            cairo_pattern_add_color_stop_rgba(beam, 1.0, c.r, c.g, c.b, 0.0);
            cairo_set_source(cr, beam);
            cairo_move_to(cr, x - ux * len, y - uy * len);
            cairo_line_to(cr, x + wx * w, y + wy * w);
            cairo_line_to(cr, x + ux * len, y + uy * len);
            cairo_line_to(cr, x - wx * w, y - wy * w);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_pattern_destroy(beam);
        }
    }
    // Core: a near-white centre, tinted towards the star's colour at the rim.
    cairo_pattern_t* core = cairo_pattern_create_radial(x, y, 0, x, y, s.r);
    cairo_pattern_add_color_stop_rgba(core, 0.0, 1, 1, 1, s.bright);
    cairo_pattern_add_color_stop_rgba(core, 0.6, c.r, c.g, c.b, 0.9 * s.bright);
    cairo_pattern_add_color_stop_rgba(core, 1.0, c.r, c.g, c.b, 0.0);
    cairo_set_source(cr, core);
    art::circlePath(cr, x, y, s.r);
    cairo_fill(cr);
    cairo_pattern_destroy(core);
}

// One star-field layer's whole 512 x 384 picture at 1x, 2x, 4x, drawn as vectors at
// each resolution. Stars near an edge are drawn again one period over, so the picture
// wraps around.
struct StarPicture {
    std::array<cairo_surface_t*, 3> surf{};
};

const StarPicture& starPicture(int layer) {
    static std::array<StarPicture, 3> pics;
    static std::array<std::once_flag, 3> once;
    std::call_once(once[layer - 1], [layer] {
        const double W = kStarCols * kTile, H = kStarRows * kTile;
        std::vector<Star> stars = starsOfLayer(layer);
        for (int level = 0; level < 3; ++level) {
            int k = 1 << level;
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(W * k),
                                                            static_cast<int>(H * k));
            cairo_t* cr = cairo_create(s);
            cairo_scale(cr, k, k);
            for (const Star& st : stars)
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        double x = st.x + ox * W, y = st.y + oy * H, reach = starReach(st);
                        if (x + reach < 0 || y + reach < 0 || x - reach > W || y - reach > H) continue;
                        drawStar(cr, st, x, y);
                    }
            cairo_destroy(cr);
            cairo_surface_flush(s);
            pics[layer - 1].surf[level] = s;
        }
    });
    return pics[layer - 1];
}

// ------------------------------------------------------------------ tiles

// Paints the window of `pic` (1x, 2x, 4x surfaces) for the tile at (row, col). At the
// three shipped resolutions this is a pixel copy; any other scale (contact sheets,
// composite art) samples the 4x picture.
void paintWindow(cairo_t* cr, const std::array<cairo_surface_t*, 3>& pic, int row, int col) {
    double ux = 1, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    double k = std::hypot(ux, uy);
    int level = -1;
    for (int l = 0; l < 3; ++l)
        if (std::abs(k - (1 << l)) < 1e-9 && std::abs(uy) < 1e-9) level = l;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kTile, kTile);
    cairo_clip(cr);
    if (level >= 0) {
        int f = 1 << level;
        cairo_scale(cr, 1.0 / f, 1.0 / f);
        cairo_set_source_surface(cr, pic[level], -col * kTile * f, -row * kTile * f);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    } else {
        cairo_scale(cr, 0.25, 0.25);
        cairo_set_source_surface(cr, pic[2], -col * kTile * 4.0, -row * kTile * 4.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
}

// "background_clouds_R_C" -> R, C; "background_starfield_L_R_C" -> L, R, C.
bool parseNumbers(const std::string& name, const std::string& prefix, int count, std::array<int, 3>& out) {
    if (!name.starts_with(prefix)) return false;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    for (int i = 0; i < count; ++i) {
        if (rest.empty() || rest[0] < '0' || rest[0] > '9') return false;
        out[i] = rest[0] - '0';
        rest = rest.substr(1);
        if (i + 1 < count) {
            if (rest.empty() || rest[0] != '_') return false;
            rest = rest.substr(1);
        }
    }
    return rest.empty();
}

[[maybe_unused]] const bool cloudsRegistered = art::registerArt(
    "background_clouds",
    [](const std::string& n) {
        std::array<int, 3> v{};
        return parseNumbers(n, "background_clouds_", 2, v) && v[0] < kCloudRows && v[1] < kCloudCols;
    },
    [](cairo_t* cr, const art::ImageEntry& entry) {
        std::array<int, 3> v{};
        parseNumbers(entry.name, "background_clouds_", 2, v);
        paintWindow(cr, cloudPicture().surf, v[0], v[1]);
    });

[[maybe_unused]] const bool starsRegistered = art::registerArt(
    "background_starfield",
    [](const std::string& n) {
        std::array<int, 3> v{};
        return parseNumbers(n, "background_starfield_", 3, v) && v[0] >= 1 && v[0] <= 3 && v[1] < kStarRows &&
               v[2] < kStarCols;
    },
    [](cairo_t* cr, const art::ImageEntry& entry) {
        std::array<int, 3> v{};
        parseNumbers(entry.name, "background_starfield_", 3, v);
        paintWindow(cr, starPicture(v[0]).surf, v[1], v[2]);
    });

} // namespace
