// An off-screen picture of the game: an RGBA surface with a software SDL renderer, for
// screenshots (the driver's "shot") and pixel checks in tests. Needs no window or video driver.
#pragma once
#include <memory>
#include <string>

#include "stage/base/Types.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace stage {

class Director;
class Node;
class SdlRenderer;

class OffscreenCanvas {
public:
    // A canvas of width × height pixels (the design area is stretched onto it).
    explicit OffscreenCanvas(int width = 480, int height = 800);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // False when SDL could not make the surface or renderer.
    bool valid() const { return renderer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Clears to `background` and draws the running scene (and overlay) of `director`.
    void render(Director& director, Color4B background = {0, 0, 0, 255});
    // Clears to `background` and draws `root` with every node under it, whatever covers the
    // screen (a picture of a whole tree).
    void renderTree(Node& root, Color4B background = {0, 0, 0, 255});
    // The renderer drawing onto the canvas (wrap your own drawing in its beginFrame / endFrame).
    SdlRenderer& renderer() { return *renderer_; }
    // The pixel at (x, y) from the top left; transparent black outside.
    Color4B pixel(int x, int y) const;
    // Writes the canvas as an opaque PNG, replacing `path` atomically; false (with `error`, may be null) on failure.
    bool savePng(const std::string& path, std::string* error = nullptr) const;
    SDL_Surface* surface() const { return surface_; }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

} // namespace stage
