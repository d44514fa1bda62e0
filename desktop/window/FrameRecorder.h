// A renderer that keeps what a frame draws instead of drawing it, so that the window can tell a
// frame that looks exactly like the one before (and skip drawing and presenting it) and otherwise
// hand the frame on to the real renderer. Two frames are the same only when every call, vertex,
// index, stencil and texture is the same; a texture used by the frame before stays retained until
// the comparison, so an address seen twice is the same picture (textures never change their
// pixels).
#pragma once
#include <vector>

#include "stage/base/Ref.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture.h"

namespace kav::desktop {

class FrameRecorder : public stage::Renderer {
public:
    // Starts recording a new frame; the one recorded before becomes the frame to compare with.
    void beginFrame();
    // The frame just recorded differs from the one before (always for the first frame).
    bool changed() const;
    // Draws the frame just recorded through `out`.
    void replay(stage::Renderer& out) const;

    void drawTriangles(const stage::Texture* texture, const stage::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void beginClip() override;
    void endClip(const std::vector<stage::Polygon>& stencil, bool inverted) override;

private:
    enum class Kind { Draw, BeginClip, EndClip };
    struct Command {
        Kind kind = Kind::Draw;
        const stage::Texture* texture = nullptr;
        size_t firstVertex = 0, vertexCount = 0;
        size_t firstIndex = 0, indexCount = 0;
        size_t firstPolygon = 0, polygonCount = 0;
        bool inverted = false;
        bool operator==(const Command&) const = default;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<stage::Vertex> vertices;
        std::vector<int> indices;
        std::vector<stage::Polygon> polygons;
        std::vector<stage::RefPtr<stage::Texture>> textures;   // kept alive while compared
        bool recorded = false;
        void clear();
    };

    Frame current_, previous_;
};

} // namespace kav::desktop
