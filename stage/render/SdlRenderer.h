// The renderer on an SDL_Renderer (a window's, or a software one on a surface). Design points map
// to the output's pixels by stretching the design area exactly (origin bottom left → top left).
// Clipping to an upright rectangle on whole pixels draws the children straight through a scissor;
// any other clip draws them into a transparent target texture and copies back only the pixels
// inside (or outside) the stencil. A frame: beginFrame(), draw (Director::mainLoop with this
// renderer set, or Director::render), endFrame(), then SDL_RenderPresent by the host.
#pragma once
#include <vector>

#include "stage/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace stage {

class SdlRenderer : public Renderer {
public:
    // Draws through `renderer` (not owned; it must outlive this object).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame: takes the output size and design size, clears to `clear`.
    void beginFrame(Color4B clear = {0, 0, 0, 255});
    // Starts a frame that draws again only the output pixels [x, x + w) × [y, y + h): they are
    // cleared to `clear` and everything drawn is clipped to them; the rest of the output keeps
    // what the frame before drew there. The next beginFrame draws everywhere again.
    void beginFrameIn(int x, int y, int w, int h, Color4B clear = {0, 0, 0, 255});
    // Ends a frame (a clip left open is dropped) and draws to the output again. Does not present.
    void endFrame();

    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void beginClip() override;
    void beginClipTo(const std::vector<Polygon>& stencil, bool inverted) override;
    void endClip(const std::vector<Polygon>& stencil, bool inverted) override;
    // Uploads the next part of the texture to this renderer, within about 1.5 MB of pixel work
    // a frame for all textures together; false when the frame's share is spent first.
    bool prepareTexture(const Texture* texture) override;

    // The shortcuts that draw the same pixels with less work, on by default: clips to an upright
    // rectangle straight through a scissor, opaque pictures copied without blending. Off, every
    // clip takes a layer and every picture is blended (what the shortcuts are compared with).
    void setShortcuts(bool on) { shortcuts_ = on; }
    bool shortcuts() const { return shortcuts_; }

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // Output pixels per design point.
    float scaleX() const { return sx_; }
    float scaleY() const { return sy_; }
    // SDL draw calls and triangles (a rectangle counts two) since beginFrame.
    long drawCalls() const { return drawCalls_; }
    long triangles() const { return triangles_; }

private:
    // Pixel bounds (x0, y0) – (x1, y1); empty when x0 >= x1 or y0 >= y1.
    struct Box {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        void add(float x, float y);
        void add(const Box& o);
    };
    // The pixels every target is clipped to: the frame's (beginFrameIn) within the rectangles of
    // the clips drawn straight. Off: the whole target.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Scissor {
        bool on = false;
        PixelRect rect;
        bool hidesAll() const { return on && (rect.w <= 0 || rect.h <= 0); }
    };
    struct ClipLevel {
        SDL_Texture* target = nullptr;   // what the clipped children are drawn into (null: no clipping possible)
        SDL_Texture* previous = nullptr; // the target to go back to (null: the output)
        Box drawn;                       // what was drawn inside
        bool straight = false;           // drawn straight through the scissor, which was `outer` before
        Scissor outer;
    };
    // What every frame starts with: the output and design sizes taken again, the counters reset.
    void startFrame();
    // Draws into `target` (null: the output) from now on, within the scissor.
    void useTarget(SDL_Texture* target);
    // Makes `scissor` the one in force, on the current target.
    void applyScissor(const Scissor& scissor);
    // The pixels drawing may reach: the scissor's when one is in force, else the whole target.
    PixelRect drawable() const { return scissor_.on ? scissor_.rect : PixelRect{0, 0, outW_, outH_}; }
    // The stencil as output pixels when it is one upright rectangle with whole-pixel corners.
    bool uprightPixelRect(const std::vector<Polygon>& stencil, PixelRect& rect) const;
    // Copies or fills the quad of six indices as a rectangle when it is upright; false otherwise.
    bool drawUprightQuad(const Texture* texture, SDL_Texture* sdlTexture, const Vertex* vertices, const int* indices);
    // True for a stretched copy that reaches past a clip drawn straight (see copyScaledWhole).
    bool stretchesThroughPiece(const SDL_Rect& src, const SDL_FRect& at) const;
    // Draws a stretched copy as SDL draws it unclipped, then clipped to the scissor.
    void copyScaledWhole(SDL_Texture* sdlTexture, const SDL_Rect& src, const SDL_FRect& at);
    // Lays the pixels `r` of `piece` over `target` with the blend of a stretched copy; false
    // when they cannot be read back.
    bool layOverAsSdlWould(SDL_Texture* piece, const SDL_Rect& r, SDL_Texture* target);
    bool ensureUploadTexture();
    // Draws the collected triangles (indices into this call's vertices; 0: all of them).
    void drawPendingTriangles(SDL_Texture* sdlTexture, const Vertex* vertices, int vertexCount);
    SDL_Texture* takeTarget();
    void giveBackTarget(SDL_Texture* texture);
    // Draws the region `area` of `layer` (premultiplied colours) over `previous` (null: the output).
    void composite(SDL_Texture* layer, const Box& area, SDL_Texture* previous);
    // Design points → output pixels for the stencil, as triangles; also their bounds.
    void stencilTriangles(const std::vector<Polygon>& stencil, Box& bounds);
    void releaseTargets();

    SDL_Renderer* renderer_;
    int outW_ = 0, outH_ = 0;
    Scissor scissor_;
    int straightClips_ = 0; // clips drawn straight, open now
    bool shortcuts_ = true;
    float sx_ = 1, sy_ = 1, designH_ = 800;
    std::vector<ClipLevel> clips_;
    std::vector<SDL_Texture*> spareTargets_;
    SDL_Texture* uploadTexture_ = nullptr; // streaming texture for layers composited here
    std::vector<float> xy_;                // scratch: pixel positions
    std::vector<int> separated_;           // scratch: indices with separating triangles
    std::vector<int> pending_;             // scratch: triangles waiting to be drawn
    std::vector<uint8_t> pixels_;          // scratch: read-back pixels of a layer
    std::vector<uint8_t> under_;           // scratch: read-back pixels beneath it
    std::vector<float> stencilXY_;         // scratch: stencil triangles in pixels
    std::vector<float> stencilUV_;
    long drawCalls_ = 0, triangles_ = 0;
    size_t prepareBudget_ = 0;    // bytes of uploading left to this frame
    int premultipliedBlend_ = -1; // -1 unknown, 0 unsupported, 1 supported
    bool warnedNoTargets_ = false;
    bool software_ = false;
};

} // namespace stage
