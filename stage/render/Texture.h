// A picture in memory: an RGBA pixel surface (loaded from an asset or made from rendered text)
// and, on demand, the SDL texture for whichever SDL renderer draws it. Sizes are known without
// any renderer, so layout is the same headless and in a window (1 pixel = 1 design point).
#pragma once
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
    // The picture asset `name` (path under the asset root); null (with a log line) when missing
    // or not a picture.
    static Texture* createFromFile(const std::string& name);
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
    // The RGBA32 pixels (owned by the texture).
    SDL_Surface* surface() const { return surface_; }
    // One pixel (x, y from the top left); transparent black outside.
    Color4B pixel(int x, int y) const;

    // The SDL texture for `renderer`, created on first use; null if SDL refuses.
    SDL_Texture* textureFor(SDL_Renderer* renderer) const;
    // Drops the SDL textures made for `renderer` on every live texture (before it is destroyed).
    static void forgetRenderer(SDL_Renderer* renderer);

private:
    Texture() = default;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string name_;
    mutable std::vector<std::pair<SDL_Renderer*, SDL_Texture*>> uploads_;
};

// Textures by asset name, loaded once and shared (the cache retains them).
class TextureCache {
public:
    static TextureCache& instance();
    // The texture of picture asset `name`; null (with a log line) when it cannot be loaded.
    Texture* textureForFile(const std::string& name);
    // True when `name` is loaded already.
    bool contains(const std::string& name) const;
    void remove(const std::string& name);
    // Drops every cached texture (textures still in use live on until released).
    void removeAll();

private:
    std::unordered_map<std::string, RefPtr<Texture>> entries_;
};

} // namespace stage
