// Draw nodes: every shape is kept as a polygon with its colour and triangles, drawn in one call.
#include "stage/draw/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "stage/render/Triangulate.h"

namespace stage {
namespace {

constexpr float kPi = 3.14159265358979f;

// The radius, cut to a whole number, sets the count of corners within 12 to 64: radius 5 gives 12,
// 30.7 gives 30 and 200 gives 64. The first corner is not repeated at the end.
Polygon circle(Vec2 centre, float radius) {
    int segments = std::clamp(static_cast<int>(radius), 12, 64);
    Polygon p;
    p.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        p.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return p;
}

// The band `halfWidth` either side of the line from a to b (empty when a == b).
Polygon band(Vec2 a, Vec2 b, float halfWidth) {
    Vec2 d = b - a;
    float len = d.length();
    if (len <= 0 || halfWidth <= 0) return {};
    // The line's direction turned a quarter and scaled to halfWidth. From (0,0) to (10,0) with
    // halfWidth 2, n is (0,2) and the corners are (0,2), (0,-2), (10,-2), (10,2).
    Vec2 n{-d.y / len * halfWidth, d.x / len * halfWidth};
    return {a + n, a - n, b - n, b + n};
}

// Values outside 0 to 1 are clamped first; 0.5 becomes 127.5 and rounds to 128.
uint8_t toByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

} // namespace

void DrawNode::addShape(Polygon shape, Color4F color) {
    // Drops the empty polygon that band returns for a zero-length edge. Past this point all three
    // vectors grow together, since draw pairs them by index.
    if (shape.size() < 3) return;
    triangles_.push_back(triangulatePolygon(shape));
    shapes_.push_back(std::move(shape));
    colors_.push_back(color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F border) {
    if (!points || count < 3) return;
    Polygon shape(points, points + count);
    addShape(shape, fill);
    if (borderWidth > 0) {
        // Each edge becomes a shape of its own, added after the fill and so drawn over it. The
        // remainder closes the outline: with 4 points, edge 3 runs back to point 0.
        for (int i = 0; i < count; ++i) addShape(band(shape[i], shape[(i + 1) % count], borderWidth / 2), border);
    }
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4F color) {
    if (radius <= 0) return;
    // When both ends coincide the band is empty and just the round ends remain.
    addShape(band(from, to, radius), color);
    addShape(circle(from, radius), color);
    addShape(circle(to, radius), color);
}

void DrawNode::drawDot(Vec2 centre, float radius, Color4F color) {
    if (radius > 0) addShape(circle(centre, radius), color);
}

void DrawNode::drawRect(Vec2 origin, Vec2 dest, Color4F color) {
    const Vec2 corners[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    for (int i = 0; i < 4; ++i) addShape(band(corners[i], corners[(i + 1) % 4], 0.5f), color);
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 dest, Color4F color) {
    addShape({origin, {dest.x, origin.y}, dest, {origin.x, dest.y}}, color);
}

void DrawNode::clear() {
    shapes_.clear();
    colors_.clear();
    triangles_.clear();
}

void DrawNode::draw(Renderer& renderer, const DrawContext& context) {
    if (shapes_.empty() || context.opacity == 0) return;
    // Shared by all draw nodes so that the capacity gained in one draw serves the next.
    static std::vector<Vertex> vertices;
    static std::vector<int> indices;
    vertices.clear();
    indices.clear();
    const Transform& t = context.world;
    for (size_t s = 0; s < shapes_.size(); ++s) {
        const Color4F& f = colors_[s];
        // Tints by the inherited colour and opacity in whole numbers, rounding down: 128 under a
        // tint of 128 gives 16384 / 255 = 64.
        const Color4B c{static_cast<uint8_t>(toByte(f.r) * context.color.r / 255),
                        static_cast<uint8_t>(toByte(f.g) * context.color.g / 255),
                        static_cast<uint8_t>(toByte(f.b) * context.color.b / 255),
                        static_cast<uint8_t>(toByte(f.a) * context.opacity / 255)};
        if (c.a == 0) continue;
        // Triangle indices count from their own shape's first point, so they are shifted by the
        // vertices already gathered: after one rectangle, index 2 becomes 6.
        const int base = static_cast<int>(vertices.size());
        for (const Vec2& p : shapes_[s]) vertices.push_back({t.apply(p), c, {0, 0}});
        for (int i : triangles_[s]) indices.push_back(base + i);
    }
    if (indices.empty()) return;
    renderer.drawTriangles(nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

} // namespace stage
