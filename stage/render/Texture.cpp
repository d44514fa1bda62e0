// Pictures: decoded by the profile's picture decoder; renderers keep their own uploads; one copy
// of the pixels at a time for pictures that can be decoded again.
#include "stage/render/Texture.h"

#include <algorithm>
#include <deque>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unordered_set>

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"
#include "stage/render/PictureDecoder.h"
#include "stage/services/FileUtils.h"

namespace stage {
namespace {

// Every live texture, so that a renderer about to be destroyed can take its uploads back first.
std::unordered_set<const Texture*>& liveTextures() {
    static auto* live = new std::unordered_set<const Texture*>();
    return *live;
}

// The renderers that keep uploads (until they are forgotten): an asset picture lets go of its
// pixels once each of them holds it.
std::unordered_set<const void*>& uploadingRenderers() {
    static auto* renderers = new std::unordered_set<const void*>();
    return *renderers;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The size in a PNG's header (signature, then the IHDR chunk first); false for anything else.
bool pngSize(const std::vector<uint8_t>& bytes, int& w, int& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
    const uint32_t uw = bigEndian32(&bytes[16]), uh = bigEndian32(&bytes[20]);
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

// A baseline or progressive JPEG's size, from the frame header that follows the tables at its
// start; false when the bytes end before it or are not a JPEG.
bool jpegSize(const std::vector<uint8_t>& bytes, int& w, int& h) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // image end or data before any frame
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size() || length < 7) return false;
            const int uh = bytes[at + 5] << 8 | bytes[at + 6], uw = bytes[at + 7] << 8 | bytes[at + 8];
            if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
            w = uw;
            h = uh;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// A JPEG starts with its start-of-image marker; it has no alpha channel.
bool isJpeg(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

// True for the start of a file whose picture has no transparency: a JPEG, or a PNG of grey or RGB
// pixels without a transparent colour (no tRNS chunk before its pixel data). False when the bytes
// end before that is known.
bool hasNoTransparency(const std::vector<uint8_t>& bytes) {
    if (isJpeg(bytes)) return true;
    int w = 0, h = 0;
    if (!pngSize(bytes, w, h) || bytes.size() < 26) return false;
    const uint8_t colourType = bytes[25];
    if (colourType != 0 && colourType != 2) return false;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian32(&bytes[at]);
        const std::string type(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8);
        if (type == "tRNS") return false;
        if (type == "IDAT") return true;
        if (length > bytes.size()) return false;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

// The first bytes of an asset: read alone from a file in the folder, from the whole asset otherwise.
std::vector<uint8_t> assetHeader(const std::string& name, size_t count) {
    std::vector<uint8_t> header;
    const FileUtils& files = FileUtils::instance();
    if (files.hasAssetSource()) {
        if (std::optional<std::vector<uint8_t>> bytes = files.readAsset(name)) {
            header.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes->size())));
        }
        return header;
    }
    const std::string path = files.fullPath(name);
    if (path.empty()) return header;
    std::ifstream in(path, std::ios::binary);
    header.resize(count);
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(count));
    header.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return header;
}

// Textures on their way out (Texture::releaseOverFrames), oldest first.
std::deque<RefPtr<Texture>>& releasing() {
    static auto* textures = new std::deque<RefPtr<Texture>>();
    return *textures;
}

// Freeing a picture's memory costs about a tenth of a millisecond a megabyte (the renderer's
// copy included), so a few megabytes go each frame.
constexpr size_t kReleaseBytesPerFrame = 4u << 20;

void releaseSome() {
    std::deque<RefPtr<Texture>>& textures = releasing();
    size_t freed = 0;
    while (!textures.empty() && freed < kReleaseBytesPerFrame) {
        const Texture* texture = textures.front().get();
        // Only the last hold frees anything.
        if (texture && texture->referenceCount() == 1)
            freed += static_cast<size_t>(texture->width()) * texture->height() * 4;
        textures.pop_front();
    }
    if (!textures.empty()) MainQueue::instance().post(releaseSome);
}

} // namespace

// Pictures are large, short-lived blocks (a sheet's pixels live from decoding to upload). Left
// to itself, glibc raises its threshold for serving blocks straight from the system each time
// such a block is freed, after which pictures come from the heap and their memory stays with the
// process when they go: a window's memory then grows fight after fight. A fixed threshold keeps
// every picture-sized block in memory of its own that goes back to the system when freed.
void Texture::preparePictureMemory() {
#ifdef __GLIBC__
    static const bool set = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    (void)set;
#endif
}

Texture* Texture::createFromFile(const std::string& name) {
    preparePictureMemory();
    if (FileUtils::instance().fullPath(name).empty()) {
        logError("Texture: picture name \"" + name + "\" is not an asset name");
        return nullptr;
    }
    std::optional<std::vector<uint8_t>> bytes = FileUtils::instance().readAsset(name);
    if (!bytes) {
        logError("Texture: cannot load picture \"" + name + "\": no such asset");
        return nullptr;
    }
    std::string error;
    std::optional<Image> image = decodePicture(*bytes, &error);
    if (!image) {
        logError("Texture: cannot load picture \"" + name + "\": " + error);
        return nullptr;
    }
    Texture* texture = createFromImage(std::move(*image), name);
    if (texture) {
        texture->fromAsset_ = true;
        texture->fileIsOpaque_ = hasNoTransparency(*bytes);
        texture->findOpaque();
    }
    return texture;
}

Texture* Texture::createDeferred(const std::string& name) {
    preparePictureMemory();
    // Only the header is read: the file itself waits until the pixels are wanted.
    int w = 0, h = 0;
    // A JPEG's size comes after its tables: a few kilobytes hold them.
    constexpr size_t kJpegHeaderBytes = 16 * 1024;
    // Enough of a PNG for its chunks before the pixels (a transparent colour would be there).
    constexpr size_t kPngHeaderBytes = 4 * 1024;
    std::vector<uint8_t> header = assetHeader(name, kPngHeaderBytes);
    bool sized = pngSize(header, w, h);
    if (!sized && isJpeg(header)) sized = jpegSize(assetHeader(name, kJpegHeaderBytes), w, h);
    if (!sized) return createFromFile(name);
    auto* texture = new Texture();
    texture->width_ = w;
    texture->height_ = h;
    texture->name_ = name;
    texture->fromAsset_ = true;
    texture->fileIsOpaque_ = hasNoTransparency(header);
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture* Texture::createFromImage(Image image, std::string name) {
    preparePictureMemory();
    if (image.empty()) return nullptr;
    auto* texture = new Texture();
    texture->width_ = image.width;
    texture->height_ = image.height;
    texture->image_ = std::move(image);
    texture->name_ = std::move(name);
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture::~Texture() { liveTextures().erase(this); }

bool Texture::decodeAgain() const {
    if (!image_.empty()) return true;
    if (!fromAsset_) return false;
    std::optional<std::vector<uint8_t>> bytes = FileUtils::instance().readAsset(name_);
    std::string error = "no such asset";
    if (bytes) {
        if (std::optional<Image> decoded = decodePicture(*bytes, &error)) {
            if (decoded->width == width_ && decoded->height == height_) {
                image_ = std::move(*decoded);
                findOpaque();
                return true;
            }
            error = "its size changed";
        }
    }
    logError("Texture: cannot decode picture \"" + name_ + "\" again: " + error);
    return false;
}

const Image& Texture::image() const {
    decodeAgain();
    return image_;
}

Color4B Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    return image().pixel(x, y);
}

void Texture::adoptPixels(Image image, std::unique_ptr<UploadMemory> uploadMemory,
                          std::optional<std::shared_ptr<const OpaqueRuns>> opaque) {
    if (isResident() || image.width != width_ || image.height != height_ ||
        image.rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
        return;
    }
    image_ = std::move(image);
    uploadMemory_ = std::move(uploadMemory);
    if (opaque && fromAsset_ && !opaqueFound_) {
        opaque_ = std::move(*opaque);
        opaqueFound_ = true;
    }
    findOpaque();
}

void Texture::findOpaque() const {
    // The pixels of an asset never change: once is enough, however often they are decoded again.
    if (!fromAsset_ || opaqueFound_ || image_.empty() || fileIsOpaque_) return;
    opaque_ = OpaqueRuns::find(image_);
    opaqueFound_ = true;
}

bool Texture::isResident() const {
    if (!image_.empty()) return true;
    for (const auto& [owner, uploaded] : uploads_) {
        if (uploaded && uploaded->complete()) return true;
    }
    return false;
}

void Texture::releasePixels() const {
    if (!fromAsset_ || image_.empty() || uploadingRenderers().empty()) return;
    for (const void* renderer : uploadingRenderers()) {
        const TextureUpload* kept = upload(renderer);
        if (!kept || !kept->complete()) return;
    }
    // The renderers hold the picture now; the file holds it for whenever it is wanted again.
    image_ = Image();
    uploadMemory_.reset();
}

void Texture::unload() const {
    if (!fromAsset_) return;
    // The renderers' copies go with their uploads; the file holds the picture.
    image_ = Image();
    uploadMemory_.reset();
    uploads_.clear();
}

TextureUpload* Texture::upload(const void* renderer) const {
    // Every renderer asks for its upload each time it draws the picture.
    lastDrawnFrame_ = Director::instance().frameCount();
    for (auto& [owner, uploaded] : uploads_) {
        if (owner == renderer) return uploaded.get();
    }
    return nullptr;
}

TextureUpload* Texture::keepUpload(const void* renderer, std::unique_ptr<TextureUpload> upload) const {
    uploadingRenderers().insert(renderer);
    TextureUpload* kept = nullptr;
    for (auto& [owner, uploaded] : uploads_) {
        if (owner == renderer) {
            uploaded = std::move(upload);
            kept = uploaded.get();
        }
    }
    if (!kept) {
        uploads_.emplace_back(renderer, std::move(upload));
        kept = uploads_.back().second.get();
    }
    if (kept && kept->complete()) releasePixels();
    return kept;
}

void Texture::forgetRenderer(const void* renderer) {
    uploadingRenderers().erase(renderer);
    for (const Texture* texture : liveTextures()) {
        auto& uploads = texture->uploads_;
        uploads.erase(
            std::remove_if(uploads.begin(), uploads.end(), [&](const auto& u) { return u.first == renderer; }),
            uploads.end());
    }
}

void Texture::releaseOverFrames(std::vector<RefPtr<Texture>> textures) {
    if (textures.empty()) return;
    const bool idle = releasing().empty();
    for (RefPtr<Texture>& texture : textures) releasing().push_back(std::move(texture));
    if (idle) MainQueue::instance().post(releaseSome);
}

size_t Texture::releasingCount() { return releasing().size(); }

size_t Texture::pixelBytesHeld() {
    size_t bytes = 0;
    for (const Texture* texture : liveTextures()) bytes += texture->image_.rgba.size();
    return bytes;
}

size_t Texture::liveCount() { return liveTextures().size(); }

// ---- Cache ----------------------------------------------------------------------------------

TextureCache& TextureCache::instance() {
    static auto* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::textureForFile(const std::string& name) {
    auto it = entries_.find(name);
    if (it != entries_.end()) return it->second.get();
    Texture* texture = Texture::createFromFile(name);
    if (!texture) return nullptr;
    entries_.emplace(name, RefPtr<Texture>(texture));
    return texture;
}

Texture* TextureCache::deferredTextureForFile(const std::string& name) {
    auto it = entries_.find(name);
    if (it != entries_.end()) return it->second.get();
    Texture* texture = Texture::createDeferred(name);
    if (!texture) return nullptr;
    entries_.emplace(name, RefPtr<Texture>(texture));
    return texture;
}

Texture* TextureCache::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

bool TextureCache::contains(const std::string& name) const { return entries_.count(name) != 0; }

void TextureCache::remove(const std::string& name) { entries_.erase(name); }

void TextureCache::removeUnder(const std::string& folder) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.compare(0, folder.size(), folder) == 0)
            it = entries_.erase(it);
        else
            ++it;
    }
}

std::vector<RefPtr<Texture>> TextureCache::texturesUnder(const std::string& folder) const {
    std::vector<RefPtr<Texture>> found;
    for (const auto& [name, texture] : entries_) {
        if (name.compare(0, folder.size(), folder) == 0) found.push_back(texture);
    }
    return found;
}

void TextureCache::removeAll() { entries_.clear(); }

void TextureCache::removeUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->referenceCount() == 1)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace stage
