// A picture: its size, its RGBA pixels (as a plain Image) and, on demand, the copy each renderer
// uploads for itself. A picture from an asset file holds its pixels only until every renderer
// that uploads has taken them, and decodes them again from the file if they are asked for later;
// pictures made in memory (rendered text) keep theirs. Sizes are known without any renderer or
// pixels, so layout is the same headless and in a window (1 pixel = 1 design point).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/render/Image.h"
#include "stage/render/OpaqueRuns.h"

namespace stage {

// What a renderer made of a texture for itself (a device texture); dropped with the texture, or
// earlier when that renderer goes (Texture::forgetRenderer).
class TextureUpload {
public:
    virtual ~TextureUpload() = default;
    // False while the renderer is still filling it a part at a time: the texture keeps its
    // pixels until every upload is complete.
    virtual bool complete() const { return true; }
};

// Memory a renderer's back end made ready on a decoding thread for a picture's upload (see
// PictureLoader::setUploadPreparer): the first upload takes it, otherwise it goes with the picture.
class UploadMemory {
public:
    virtual ~UploadMemory() = default;
};

class Texture : public Ref {
public:
    // The picture asset `name` (path under the asset root), decoded now; null (with a log line)
    // when missing or not a picture.
    static Texture* createFromFile(const std::string& name);
    // The picture asset `name` with its size read from the file's header and its pixels decoded
    // when first needed (drawing, pixel reads, or a PictureLoader ahead of that). PNG and JPEG;
    // other pictures are decoded now. Null (with a log line) when missing or not a picture.
    static Texture* createDeferred(const std::string& name);
    // A texture of these pixels; null when the image is empty.
    static Texture* createFromImage(Image image, std::string name = {});
    ~Texture() override;

    // Pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // The size in design points (equal to the pixel size).
    Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // The asset name it came from, or the name given at creation.
    const std::string& name() const { return name_; }
    // The RGBA pixels, decoded again from the asset when they had been handed to the renderers;
    // empty when they cannot be had.
    const Image& image() const;
    // One pixel (x, y from the top left); transparent black outside.
    Color4B pixel(int x, int y) const;

    // True while the RGBA pixels are held in memory.
    bool hasPixels() const { return !image_.empty(); }
    // True when the picture is ready to draw without decoding: pixels held or a complete upload.
    bool isResident() const;
    // True for pictures from an asset file (their pixels can be decoded again).
    bool fromAsset() const { return fromAsset_; }
    // True for a picture whose file has no transparency at all (a JPEG; a grey or RGB PNG without
    // a transparent colour).
    bool fileIsOpaque() const { return fileIsOpaque_; }
    // Hands in pixels decoded elsewhere, with the memory made ready for their upload (may be
    // null) and where they are opaque when that was found with them (null: nowhere; not given:
    // found here). Ignored when the picture is resident already or the image does not have the
    // picture's size.
    void adoptPixels(Image image, std::unique_ptr<UploadMemory> uploadMemory = nullptr,
                     std::optional<std::shared_ptr<const OpaqueRuns>> opaque = std::nullopt);
    // True when every pixel of [x, x + w) × [y, y + h) is opaque: known for asset pictures once
    // their pixels were decoded, or from the file for one without transparency (false before,
    // and for pictures made in memory).
    bool opaqueIn(int x, int y, int w, int h) const {
        if (fileIsOpaque_) return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width_ && y + h <= height_;
        return opaque_ && opaque_->covers(x, y, w, h);
    }
    // The memory made ready for the upload, handed over once (null when there is none).
    std::unique_ptr<UploadMemory> takeUploadMemory() const { return std::move(uploadMemory_); }
    bool hasUploadMemory() const { return uploadMemory_ != nullptr; }
    // Drops the pixels of an asset picture once every renderer that uploads holds a complete
    // upload of it (they can be had again). Uploads call it when they complete.
    void releasePixels() const;
    // Lets go of an asset picture's pixels and of every renderer's upload of it, as if it had
    // never been drawn: it is decoded again when next wanted (a PictureLoader can bring it back
    // ahead of that). For pictures a screen to come will want, not shown meanwhile. Ignored for
    // pictures made in memory (they could not be had again).
    void unload() const;
    // The director's frame count when a renderer last asked for its upload (to draw it or to
    // upload a part of it); 0 when none ever did.
    unsigned long lastDrawnFrame() const { return lastDrawnFrame_; }

    // The upload `renderer` keeps for this texture, or null.
    TextureUpload* upload(const void* renderer) const;
    // Keeps `upload` for `renderer` (replacing an earlier one); returns it. A complete upload
    // lets an asset picture go of its pixels when no other renderer still needs them.
    TextureUpload* keepUpload(const void* renderer, std::unique_ptr<TextureUpload> upload) const;
    // Drops what `renderer` uploaded on every live texture (before that renderer is destroyed).
    static void forgetRenderer(const void* renderer);

    // Holds `textures` and lets go of them a few megabytes of pictures a frame (through the main
    // queue): freeing a whole set of large pictures at once (a fight's sheets) takes
    // milliseconds. Those still shown elsewhere live on as usual. Main thread.
    static void releaseOverFrames(std::vector<RefPtr<Texture>> textures);
    // Textures held by releaseOverFrames and not yet let go.
    static size_t releasingCount();

    // Bytes of RGBA pixels held by every live texture, and their count (figures, tests).
    static size_t pixelBytesHeld();
    static size_t liveCount();
    // Sets up the process's memory for pictures (see Texture.cpp); done by the first texture made,
    // and by whatever decodes pictures before that.
    static void preparePictureMemory();

private:
    Texture() = default;
    bool decodeAgain() const;
    // Finds where the pixels just had are opaque, the first time an asset picture has them.
    void findOpaque() const;

    mutable Image image_;
    int width_ = 0, height_ = 0;
    bool fromAsset_ = false;
    bool fileIsOpaque_ = false;
    std::string name_;
    mutable std::vector<std::pair<const void*, std::unique_ptr<TextureUpload>>> uploads_;
    mutable std::unique_ptr<UploadMemory> uploadMemory_;
    mutable unsigned long lastDrawnFrame_ = 0;
    mutable std::shared_ptr<const OpaqueRuns> opaque_;
    mutable bool opaqueFound_ = false;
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
    // The cached textures whose asset name starts with `folder`.
    std::vector<RefPtr<Texture>> texturesUnder(const std::string& folder) const;
    // Drops every cached texture (textures still in use live on until released).
    void removeAll();
    // Drops the cached textures that nothing but the cache holds (pictures of screens gone); they
    // are loaded again when asked for.
    void removeUnused();

private:
    std::unordered_map<std::string, RefPtr<Texture>> entries_;
};

} // namespace stage
