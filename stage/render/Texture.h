// A picture in memory: its RGBA pixels (loaded from an asset or made from rendered text) and, on
// demand, the copy each renderer uploads for itself. Sizes are known without any renderer, so
// layout is the same headless and in a window (1 pixel = 1 design point).
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/render/Image.h"

namespace stage {

// What a renderer made of a texture for itself (a device texture); dropped with the texture, or
// earlier when that renderer goes (Texture::forgetRenderer).
class TextureUpload {
public:
    virtual ~TextureUpload() = default;
};

class Texture : public Ref {
public:
    // The picture asset `name` (path under the asset root); null (with a log line) when missing
    // or not a picture.
    static Texture* createFromFile(const std::string& name);
    // A texture of these pixels; null when the image is empty.
    static Texture* createFromImage(Image image, std::string name = {});
    ~Texture() override;

    // Pixels.
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    // The size in design points (equal to the pixel size).
    Size contentSize() const { return Size(static_cast<float>(width()), static_cast<float>(height())); }
    // The asset name it came from, or the name given at creation.
    const std::string& name() const { return name_; }
    // The RGBA pixels.
    const Image& image() const { return image_; }
    // One pixel (x, y from the top left); transparent black outside.
    Color4B pixel(int x, int y) const { return image_.pixel(x, y); }

    // The upload `renderer` keeps for this texture, or null.
    TextureUpload* upload(const void* renderer) const;
    // Keeps `upload` for `renderer` (replacing an earlier one); returns it.
    TextureUpload* keepUpload(const void* renderer, std::unique_ptr<TextureUpload> upload) const;
    // Drops what `renderer` uploaded on every live texture (before that renderer is destroyed).
    static void forgetRenderer(const void* renderer);

private:
    Texture() = default;
    Image image_;
    std::string name_;
    mutable std::vector<std::pair<const void*, std::unique_ptr<TextureUpload>>> uploads_;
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
