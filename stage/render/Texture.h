// A picture: its size, and its pixels in one place at a time. A picture from an asset file keeps
// its RGBA pixels only until a renderer has taken them (an SDL texture, on the GPU or in the
// software renderer's memory); it decodes them again from the file if they are asked for later.
// Pictures made in memory (rendered text) keep their pixels. Sizes are known without any renderer
// or pixels, so layout is the same headless and in a window (1 pixel = 1 design point).
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace stage {

class Texture : public Ref {
public:
    // The picture asset `name` (path under the asset root), decoded now; null (with a log line)
    // when missing or not a picture.
    static Texture* createFromFile(const std::string& name);
    // The picture asset `name` with its size read from the file's header and its pixels decoded
    // when first needed (drawing, pixel reads, or a PictureLoader ahead of that). PNG only; other
    // pictures are decoded now. Null (with a log line) when missing or not a picture.
    static Texture* createDeferred(const std::string& name);
    // Takes ownership of `surface` (any format; converted to RGBA); null when surface is null.
    static Texture* createFromSurface(SDL_Surface* surface, std::string name = {});
    ~Texture() override;

    // Pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // The size in design points (equal to the pixel size).
    Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // The asset name it came from, or the name given at creation.
    const std::string& name() const { return name_; }
    // The RGBA32 pixels (owned by the texture), decoded again from the asset when they had been
    // handed to a renderer; null when they cannot be had.
    SDL_Surface* surface() const;
    // One pixel (x, y from the top left); transparent black outside.
    Color4B pixel(int x, int y) const;

    // True while the RGBA pixels are held in memory.
    bool hasPixels() const { return surface_ != nullptr; }
    // True when the picture is ready to draw without decoding: pixels held or uploaded somewhere.
    bool isResident() const;
    // True for pictures from an asset file (their pixels can be decoded again).
    bool fromAsset() const { return fromAsset_; }
    // Hands in pixels decoded elsewhere (RGBA32, the picture's size; ownership taken). Ignored
    // (and freed) when the picture is resident already or the surface does not fit.
    void adoptPixels(SDL_Surface* rgba);
    // Drops the pixels of an asset picture that a renderer holds (they can be had again).
    void releasePixels() const;

    // The SDL texture for `renderer`, created (or its upload finished) on first use; null if SDL
    // refuses. An asset picture lets go of its own pixels once it is uploaded.
    SDL_Texture* textureFor(SDL_Renderer* renderer) const;
    // Uploads the next rows of the picture to `renderer` for about `maxBytes` of work (making the
    // texture counts as half its size), so that a large picture can be uploaded over several
    // frames; adds the work done to `spent`; true once it is wholly uploaded.
    bool uploadPart(SDL_Renderer* renderer, size_t maxBytes, size_t& spent) const;
    // Drops the SDL textures made for `renderer` on every live texture (before it is destroyed).
    static void forgetRenderer(SDL_Renderer* renderer);

    // Decodes picture file bytes into an RGBA32 surface; null when they are no picture. Safe on
    // any thread.
    static SDL_Surface* decodePicture(const std::vector<uint8_t>& bytes);
    // Bytes of RGBA pixels held by every live texture, and their count (figures, tests).
    static size_t pixelBytesHeld();
    static size_t liveCount();

private:
    Texture() = default;
    bool decodeAgain() const;
    struct Upload {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
        int rowsDone;   // rows uploaded so far (the height once complete)
    };
    Upload* startUpload(SDL_Renderer* renderer, bool* made = nullptr) const;
    bool continueUpload(Upload& upload, int rows) const;

    mutable SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    bool fromAsset_ = false;
    std::string name_;
    mutable std::vector<Upload> uploads_;
};

// Textures by asset name, loaded once and shared (the cache retains them).
class TextureCache {
public:
    static TextureCache& instance();
    // The texture of picture asset `name`, decoded now; null (with a log line) when it cannot be loaded.
    Texture* textureForFile(const std::string& name);
    // The same, with the pixels decoded when first needed (see Texture::createDeferred).
    Texture* deferredTextureForFile(const std::string& name);
    // The cached texture of `name`, or null.
    Texture* find(const std::string& name) const;
    // True when `name` is loaded already.
    bool contains(const std::string& name) const;
    void remove(const std::string& name);
    // Forgets every texture whose asset name starts with `folder` (those still in use live on
    // until released).
    void removeUnder(const std::string& folder);
    // Drops every cached texture (textures still in use live on until released).
    void removeAll();

private:
    std::unordered_map<std::string, RefPtr<Texture>> entries_;
};

} // namespace stage
