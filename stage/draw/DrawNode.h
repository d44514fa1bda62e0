// A node that draws shapes given in its own space: filled polygons with borders, segments, dots
// and rectangles. The shapes double as a clipping stencil (see ClippingNode).
#pragma once
#include <vector>

#include "stage/node/Node.h"
#include "stage/render/Renderer.h"

namespace stage {

class DrawNode : public Node {
public:
    static DrawNode* create() { return createObject<DrawNode>(); }

    // A polygon (any simple polygon; corners in order) filled with `fill`, with a border of
    // `borderWidth` points centred on its edges (none when 0). Fewer than 3 points draw nothing.
    void drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F border);
    void drawPolygon(const std::vector<Vec2>& points, Color4F fill, float borderWidth, Color4F border) {
        drawPolygon(points.data(), static_cast<int>(points.size()), fill, borderWidth, border);
    }
    // A line from `from` to `to`, `radius` points either side of it, with round ends.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
    // A filled circle.
    void drawDot(Vec2 centre, float radius, Color4F color);
    // The outline (1 point wide) of the rectangle with opposite corners `origin` and `dest`.
    void drawRect(Vec2 origin, Vec2 dest, Color4F color);
    // A filled rectangle with opposite corners `origin` and `dest`.
    void drawSolidRect(Vec2 origin, Vec2 dest, Color4F color);
    // Removes every shape.
    void clear();
    bool isEmpty() const { return shapes_.empty(); }

    // Every shape drawn so far as outline polygons in this node's space (fills, borders, segments, dots).
    const std::vector<Polygon>& polygons() const { return shapes_; }

    void draw(Renderer& renderer, const DrawContext& context) override;

private:
    void addShape(Polygon shape, Color4F color);
    std::vector<Polygon> shapes_;
    std::vector<Color4F> colors_;
    std::vector<std::vector<int>> triangles_; // per shape, indices into its points
};

} // namespace stage
