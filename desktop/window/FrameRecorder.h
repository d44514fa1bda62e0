// A renderer that keeps what a frame draws instead of drawing it, so that the window can tell a
// frame that looks exactly like the one before (and skip drawing and presenting it) and otherwise
// hand the frame on to the real renderer. Two frames are the same only when every call, vertex,
// index, stencil and texture is the same; a texture used by the frame before stays retained until
// the comparison, so an address seen twice is the same picture (textures never change their
// pixels). Between two frames that draw with the same calls, textures and stencils, only the
// quads that moved or changed colour differ: their old and new places bound what must be drawn
// again.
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
    // Where the frame just recorded differs from the one before, in design points: a few boxes
    // apart from each other (a walker below, a scrolling strip above), each the old and new place
    // of the quads that changed there.
    struct Box {
        float x0, y0, x1, y1;
        bool overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };
    struct Change {
        bool everything = false; // another set of calls, textures or stencils (or the first frame)
        std::vector<Box> boxes;  // else these (none: nothing changed)
        bool none() const { return !everything && boxes.empty(); }
    };
    // More boxes than this are joined into one.
    static constexpr size_t kMostBoxes = 4;
    Change change() const;
    // Draws the frame just recorded through `out`.
    void replay(stage::Renderer& out) const;

    void drawTriangles(const stage::Texture* texture, const stage::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void beginClip() override;
    void endClip(const std::vector<stage::Polygon>& stencil, bool inverted) override;
    // Textures made ready ahead of their first use go to the renderer the frames are replayed
    // through (its uploads are what the preparing spreads over frames); nothing is recorded.
    void setPreparer(stage::Renderer* preparer) { preparer_ = preparer; }
    bool prepareTexture(const stage::Texture* texture) override {
        return preparer_ ? preparer_->prepareTexture(texture) : true;
    }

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
        std::vector<stage::RefPtr<stage::Texture>> textures; // kept alive while compared
        bool recorded = false;
        void clear();
    };

    static void join(Box& box, float x, float y);
    static void addBox(std::vector<Box>& boxes, Box box);

    Frame current_, previous_;
    stage::Renderer* preparer_ = nullptr;
};

} // namespace kav::desktop
