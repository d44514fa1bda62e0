// What nodes draw through: textured or solid triangles in design coordinates, and clipping to a
// stencil made of polygons. The SDL backend draws pixels; the null renderer only walks the tree.
#pragma once
#include <vector>

#include "stage/base/Types.h"

namespace stage {

class Texture;

struct Vertex {
    Vec2 position; // design points, world space
    Color4B color; // multiplies the texel (or is the colour when untextured)
    Vec2 uv;       // texture coordinates 0..1, origin top left
};

// A stencil polygon in world design coordinates.
using Polygon = std::vector<Vec2>;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws triangles; `texture` may be null for solid colour.
    virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) = 0;
    // Everything drawn until the matching endClip is kept only inside the stencil polygons
    // (outside them when inverted). Clips nest.
    virtual void beginClip() = 0;
    virtual void endClip(const std::vector<Polygon>& stencil, bool inverted) = 0;
    // The same start of a clip, for a stencil already known here (the matching endClip gets the
    // same one): a backend may then clip without a layer, e.g. to an upright rectangle straight
    // through a scissor. By default the stencil waits for endClip.
    virtual void beginClipTo(const std::vector<Polygon>& stencil, bool inverted) {
        (void)stencil;
        (void)inverted;
        beginClip();
    }
    // Makes `texture` ready to draw ahead of its first use (a backend uploads it here instead of
    // in the middle of a later frame), a part at a time: call again until it answers true.
    // Drawing works without it. Nothing to do by default.
    virtual bool prepareTexture(const Texture* texture) {
        (void)texture;
        return true;
    }
};

// Walks the tree without producing pixels (headless frames); counts what would be drawn.
class NullRenderer : public Renderer {
public:
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int indexCount) override {
        triangles += indexCount / 3;
    }
    void beginClip() override { ++clips; }
    void endClip(const std::vector<Polygon>&, bool) override {}
    long triangles = 0;
    long clips = 0;
};

} // namespace stage
