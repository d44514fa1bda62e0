// Off-screen canvas: a software renderer drawing into an RGBA surface; PNGs written atomically.
#include "stage/render/OffscreenCanvas.h"

#include <SDL.h>

#include "stage/codecs/PngEncoder.h"
#include "stage/node/Director.h"
#include "stage/node/Node.h"
#include "stage/render/SdlRenderer.h"
#include "stage/services/AtomicFile.h"

namespace stage {

OffscreenCanvas::OffscreenCanvas(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return;
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) return;
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
}

OffscreenCanvas::~OffscreenCanvas() {
    renderer_.reset(); // gives the textures back before the SDL renderer goes
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenCanvas::render(Director& director, Color4B background) {
    if (!renderer_) return;
    renderer_->beginFrame(background);
    director.render(*renderer_);
    renderer_->endFrame();
    SDL_RenderPresent(sdl_);
}

void OffscreenCanvas::renderTree(Node& root, Color4B background) {
    if (!renderer_) return;
    renderer_->beginFrame(background);
    root.visit(*renderer_, DrawContext{});
    renderer_->endFrame();
    SDL_RenderPresent(sdl_);
}

Color4B OffscreenCanvas::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Color4B c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool OffscreenCanvas::savePng(const std::string& path, std::string* error) const {
    if (!surface_) {
        if (error) *error = "no canvas";
        return false;
    }
    // What a window shows is opaque: blending leaves alpha a hair under 255 here and there.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    if (!opaque) {
        if (error) *error = SDL_GetError();
        return false;
    }
    for (int y = 0; y < opaque->h; ++y) {
        auto* row = static_cast<uint8_t*>(opaque->pixels) + static_cast<size_t>(y) * opaque->pitch;
        for (int x = 0; x < opaque->w; ++x) row[x * 4 + 3] = 255;
    }
    // Encoded in memory, then the atomic writer replaces the file (temp, fsync, rename).
    std::optional<std::string> file = encodePng(opaque->w, opaque->h, static_cast<const uint8_t*>(opaque->pixels),
                                                static_cast<size_t>(opaque->pitch), error);
    SDL_FreeSurface(opaque);
    return file && replaceFileAtomically(path, *file, error);
}

} // namespace stage
