// The renderer on OpenGL ES 2: triangles in design points are batched per texture into one vertex
// buffer and drawn with one small shader; colours multiply the texels; blending is straight alpha
// over the target (the same rule as the SDL renderer). Clipping draws the clipped children into a
// render target (a texture of the output's size, with a stencil buffer), then, at endClip, marks
// the stencil polygons in the stencil buffer of the target below and lays the layer over it only
// where the stencil is set (or unset, inverted). Needs a current GL ES 2 context on the calling
// thread for its whole life; a frame: beginFrame(), draw (Director::mainLoop with this renderer
// set, or Director::render), endFrame(), then the host swaps buffers.
#pragma once
#include <memory>
#include <vector>

#include "stage/render/Renderer.h"

namespace stage {

class GlesRenderer : public Renderer {
public:
    // Compiles its shader on the current context.
    GlesRenderer();
    // Frees its GL objects when the context is still there (see contextLost).
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // False when the shader could not be made (nothing is drawn).
    bool valid() const { return program_ != 0; }
    // Starts a frame on the framebuffer bound now, of width × height pixels: clears it to `clear`.
    void beginFrame(int width, int height, Color4B clear = {0, 0, 0, 255});
    // Draws what is batched (a clip left open is dropped).
    void endFrame();
    // The context went away with every GL object in it (the phone's surface was destroyed): nothing
    // is freed through GL any more, and textures upload again into the next renderer.
    void contextLost();

    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void beginClip() override;
    void endClip(const std::vector<Polygon>& stencil, bool inverted) override;
    // Uploads the whole texture ahead of its first draw (one call does it all).
    bool prepareTexture(const Texture* texture) override;

    // GL draw calls and triangles since beginFrame.
    long drawCalls() const { return drawCalls_; }
    long triangles() const { return triangles_; }
    // The pixel at (x, y) from the top left of the frame's framebuffer (reads back; for tests).
    Color4B readPixel(int x, int y) const;

    struct Shared; // what uploads and this renderer share: whether the context is still there

private:
    struct GlVertex {
        float x, y; // clip space
        uint8_t r, g, b, a;
        float u, v;
    };
    struct Layer {
        unsigned framebuffer = 0, texture = 0, stencil = 0;
    };
    unsigned textureFor(const Texture& texture);
    void flush();
    void bindTarget(unsigned framebuffer);
    Layer takeLayer();
    void giveBackLayer(Layer layer);
    void releaseLayers();
    void drawLayer(const Layer& layer);

    std::shared_ptr<Shared> shared_;
    unsigned program_ = 0, buffer_ = 0;
    int aPosition_ = -1, aColor_ = -1, aUv_ = -1, uTexture_ = -1, uTextured_ = -1;
    int outW_ = 0, outH_ = 0;
    float sx_ = 1, sy_ = 1, designH_ = 800;
    bool smooth_ = false;      // linear filtering when the output is scaled
    unsigned frameBuffer_ = 0; // the framebuffer the frame draws to
    std::vector<Layer> clips_; // open clip levels, innermost last
    std::vector<Layer> spareLayers_;
    std::vector<GlVertex> batch_;
    unsigned batchTexture_ = 0; // 0: solid colour
    long drawCalls_ = 0, triangles_ = 0;
};

} // namespace stage
