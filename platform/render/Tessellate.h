#pragma once
// Tessellation: display objects turned into device-pixel triangles, and the bounds that
// decide whether an object can show at all. Pure geometry on the display tree's types (no
// SDL, no GPU), so tests call it directly; the renderer hands the meshes to its batcher.

#include "platform/Display.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::render {

// A colour as the GPU takes it (laid out as SDL_Color).
struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
// The colour with its alpha multiplied by alpha, each channel clamped to 0..1.
Rgba8 toRgba8(Color c, double alpha);

struct DeviceVertex {
    float x = 0, y = 0; // device pixels
    Rgba8 color;
    float u = 0, v = 0; // texture coordinates of the texture drawn with
};

// Triangles: three indices into vertices each.
struct Mesh {
    std::vector<DeviceVertex> vertices;
    std::vector<int> indices;
    void clear() { vertices.clear(), indices.clear(); }
    bool empty() const { return indices.empty(); }
};

// Segments of a full circle of this radius in device pixels: the chord error stays under a
// tenth of a pixel at every size.
int circleSegments(double radiusPx);
// The area scale of a transform (square root of its determinant's size).
double transformScale(const Affine& t);

// Rectangles, rounded rectangles and circles: the filled outline as a fan, and the stroke
// (centred on the outline, half inside, half outside) as a ring. Appended to out.
// arcSegments: circleSegments of the arc's device radius (shapeSegments).
int shapeSegments(const DisplayObject& shape, const Affine& toDevice);
void shapeFill(const DisplayObject& shape, const Affine& toDevice, Rgba8 colour, int arcSegments, Mesh& out);
void shapeStroke(const DisplayObject& shape, const Affine& toDevice, Rgba8 colour, int arcSegments, Mesh& out);

// A polyline of this half width with miter joins (limited to 4 half widths, so sharp turns
// do not shoot out spikes); repeated points are dropped. Appended to out.
void lineStroke(const std::vector<Point>& points, double halfWidth, const Affine& toDevice, Rgba8 colour, Mesh& out);

// One quad: corners top-left, top-right, bottom-right, bottom-left in device pixels, uv =
// u0, v0, u1, v1 of the texture drawn with.
void quad(const Point corners[4], const float uv[4], Rgba8 colour, Mesh& out);

// Where an image sits in the texture it is drawn from (its atlas page, or a texture of
// its own: 0..1), and its pixel size there.
struct TexelMap {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    int pixelWidth = 1, pixelHeight = 1;
    float mapU(float u) const { return u0 + u * (u1 - u0); }
    float mapV(float v) const { return v0 + v * (v1 - v0); }
    void map(float uv[4]) const { uv[0] = mapU(uv[0]), uv[2] = mapU(uv[2]), uv[1] = mapV(uv[1]), uv[3] = mapV(uv[3]); }
};
// A cut of a sheet keeps linear sampling inside its own pixels: pulling its edges in by
// half a texel stops the neighbouring frame bleeding in at the border.
void insetHalfTexel(float uv[4], int pixelWidth, int pixelHeight);
// A width x height image (local coordinates 0..width, 0..height) as its visible cells
// only (x0, y0, x1, y1 in 0..1 across the image), one quad each.
void imageCells(double width, double height, const Affine& toDevice, const std::vector<std::array<float, 4>>& cells,
                const TexelMap& map, Rgba8 colour, Mesh& out);

// ---- bounds, for culling: what lies entirely outside the device rectangle is skipped.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Everything the object itself draws lies in this box of its local coordinates (strokes,
// miter joins included). None when it cannot be said: groups (their children are
// tested), custom drawables, degenerate sizes.
std::optional<Box> localBounds(const DisplayObject& o);
// The axis-aligned device box around a local box's four transformed corners.
Box deviceBox(const Box& local, const Affine& toDevice);
// The box of points (device pixels).
Box boxOf(const Point* points, int n);
// Whether a device box lies entirely outside width x height, by more than a pixel (so no
// pixel centre or filtered sample can be reached). Boxes with non-finite corners count as
// inside: culling never hides what it cannot place.
bool outside(const Box& device, double width, double height);

// The part of a convex polygon inside the rectangle x0..x1, y0..y1 (empty when none),
// in order, for drawing from a texture that covers only that rectangle.
void clipToRect(const Point* polygon, int n, double x0, double y0, double x1, double y1, std::vector<Point>& out);

// The device quad of an object's mask (corners as for quad): the mask image centred on the
// object's centre (a group's origin), moved, turned and scaled by the object's mask fields.
void maskQuad(const DisplayObject& o, const Affine& toDevice, double maskWidth, double maskHeight, Point out[4]);

} // namespace engine::render
