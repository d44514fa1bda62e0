// Scenes for the engine benchmarks: many moving, fading sprites, and a typical screen of about a
// hundred nodes. Pictures are made in memory, so the benchmarks need no asset folder.
#pragma once
#include <vector>

#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

namespace stage {
class Texture;
}

namespace bench {

// A 32 × 32 picture with an alpha edge (blending is part of the cost).
stage::Texture* makeSpriteTexture();

// A scene of `count` 32 × 32 sprites spread over the design area, each moving back and forth and
// fading in and out forever (two actions per sprite).
stage::Scene* buildSpriteScene(int count, stage::Texture* texture, unsigned seed);

// A typical screen: a colour background, a title bar, 60 icon sprites (a third of them animated),
// 30 text labels, a few nine-slice panels and digit labels; about 100 nodes.
stage::Scene* buildTypicalScreen(stage::Texture* texture);

// One clipping node: a scrolling-banner window with two labels, or (guide) a full-screen dark
// layer with an inverted highlight hole.
stage::Scene* buildClipScene(bool guide);

// Runs the scene on the director and lets it enter (one frame, no drawing). Build the scene after
// Director::reset(), which drops every action.
void runScene(stage::Scene* scene);

// Remembers every drawTriangles call (texture, vertices, indices) so that the same draw list can
// be replayed straight into SDL.
class RecordingRenderer : public stage::Renderer {
public:
    struct Call {
        const stage::Texture* texture;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    void drawTriangles(const stage::Texture* texture, const stage::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void beginClip() override {}
    void endClip(const std::vector<stage::Polygon>&, bool) override {}
    void clear();

    std::vector<Call> calls;
    std::vector<stage::Vertex> vertices;
    std::vector<int> indices;
};

} // namespace bench
