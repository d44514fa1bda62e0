// Pictures: decoding through SDL_image into RGBA surfaces, SDL textures made per renderer on
// demand, and one copy of the pixels at a time for pictures that can be decoded again.
#include "stage/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unordered_set>

#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"

namespace stage {
namespace {

// Every live texture, so that a renderer about to be destroyed can take its textures back first
// (SDL frees a renderer's textures with it, which would leave our pointers dangling).
std::unordered_set<const Texture*>& liveTextures() {
    static auto* live = new std::unordered_set<const Texture*>();
    return *live;
}

SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return rgba;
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

// Pictures are large, short-lived blocks (a sheet's pixels live from decoding to upload). Left
// to itself, glibc raises its threshold for serving blocks straight from the system each time
// such a block is freed, after which pictures come from the heap and their memory stays with the
// process when they go: a window's memory then grows fight after fight. A fixed threshold keeps
// every picture-sized block in memory of its own that goes back to the system when freed.
void keepPicturesOutOfTheHeap() {
#ifdef __GLIBC__
    static const bool set = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    (void)set;
#endif
}

} // namespace

SDL_Surface* Texture::decodePicture(const std::vector<uint8_t>& bytes) {
    keepPicturesOutOfTheHeap();
    if (bytes.empty()) return nullptr;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) return nullptr;
    return toRgba(IMG_Load_RW(in, 1));
}

Texture* Texture::createFromFile(const std::string& name) {
    keepPicturesOutOfTheHeap();
    std::string path = FileUtils::instance().fullPath(name);
    if (path.empty()) {
        logError("Texture: picture name \"" + name + "\" is not an asset name");
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        logError("Texture: cannot load picture \"" + name + "\": " + IMG_GetError());
        return nullptr;
    }
    Texture* texture = createFromSurface(loaded, name);
    if (texture) texture->fromAsset_ = true;
    return texture;
}

Texture* Texture::createDeferred(const std::string& name) {
    keepPicturesOutOfTheHeap();
    // Only the header is read: the file itself waits until the pixels are wanted.
    const std::string path = FileUtils::instance().fullPath(name);
    std::vector<uint8_t> header(24);
    size_t got = 0;
    if (!path.empty()) {
        if (SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb")) {
            got = SDL_RWread(in, header.data(), 1, header.size());
            SDL_RWclose(in);
        }
    }
    header.resize(got);
    int w = 0, h = 0;
    if (!pngSize(header, w, h)) return createFromFile(name);
    auto* texture = new Texture();
    texture->width_ = w;
    texture->height_ = h;
    texture->name_ = name;
    texture->fromAsset_ = true;
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture* Texture::createFromSurface(SDL_Surface* surface, std::string name) {
    keepPicturesOutOfTheHeap();
    if (!surface) return nullptr;
    SDL_Surface* rgba = toRgba(surface);
    if (!rgba) {
        logError("Texture: cannot convert picture \"" + name + "\": " + SDL_GetError());
        return nullptr;
    }
    auto* texture = new Texture();
    texture->surface_ = rgba;
    texture->width_ = rgba->w;
    texture->height_ = rgba->h;
    texture->name_ = std::move(name);
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture::~Texture() {
    liveTextures().erase(this);
    for (Upload& u : uploads_) SDL_DestroyTexture(u.texture);
    if (surface_) SDL_FreeSurface(surface_);
}

bool Texture::decodeAgain() const {
    if (surface_) return true;
    if (!fromAsset_) return false;
    auto bytes = FileUtils::instance().readAsset(name_);
    SDL_Surface* rgba = bytes ? decodePicture(*bytes) : nullptr;
    if (!rgba || rgba->w != width_ || rgba->h != height_) {
        if (rgba) SDL_FreeSurface(rgba);
        logError("Texture: cannot decode picture \"" + name_ + "\" again");
        return false;
    }
    surface_ = rgba;
    return true;
}

SDL_Surface* Texture::surface() const {
    decodeAgain();
    return surface_;
}

void Texture::adoptPixels(SDL_Surface* rgba) {
    if (!rgba) return;
    if (isResident() || rgba->w != width_ || rgba->h != height_ || rgba->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_FreeSurface(rgba);
        return;
    }
    surface_ = rgba;
}

bool Texture::isResident() const {
    if (surface_) return true;
    for (const Upload& u : uploads_) {
        if (u.rowsDone == height_) return true;
    }
    return false;
}

void Texture::releasePixels() const {
    if (!fromAsset_ || !surface_) return;
    bool uploaded = false;
    for (const Upload& u : uploads_) uploaded = uploaded || u.rowsDone == height_;
    // Kept while an upload is under way: its remaining rows come from here.
    for (const Upload& u : uploads_) {
        if (u.rowsDone != height_) return;
    }
    if (!uploaded) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

Color4B Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !surface()) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Texture::Upload* Texture::startUpload(SDL_Renderer* renderer, bool* made) const {
    for (Upload& u : uploads_) {
        if (u.renderer == renderer) return &u;
    }
    if (made) *made = true;
    if (!surface()) return nullptr;
    // ARGB8888 is the layout SDL's software blitters have their fast paths for.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!texture) {
        logError("Texture: cannot upload \"" + name_ + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    uploads_.push_back({renderer, texture, 0});
    return &uploads_.back();
}

bool Texture::continueUpload(Upload& upload, int rows) const {
    if (upload.rowsDone == height_) return true;
    if (rows <= 0) return false;
    if (!surface()) return false;
    rows = std::min(rows, height_ - upload.rowsDone);
    const int pitch = width_ * 4;
    std::vector<uint8_t> argb(static_cast<size_t>(pitch) * static_cast<size_t>(rows));
    const auto* from = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(upload.rowsDone) * surface_->pitch;
    SDL_ConvertPixels(width_, rows, SDL_PIXELFORMAT_RGBA32, from, surface_->pitch, SDL_PIXELFORMAT_ARGB8888,
                      argb.data(), pitch);
    const SDL_Rect part{0, upload.rowsDone, width_, rows};
    if (SDL_UpdateTexture(upload.texture, &part, argb.data(), pitch) != 0) {
        logError("Texture: cannot upload \"" + name_ + "\": " + SDL_GetError());
        return false;
    }
    upload.rowsDone += rows;
    if (upload.rowsDone < height_) return false;
    // The renderer holds the picture now; the file holds it for whenever it is wanted again.
    releasePixels();
    return true;
}

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) const {
    if (!renderer) return nullptr;
    Upload* upload = startUpload(renderer);
    if (!upload) return nullptr;
    SDL_Texture* made = upload->texture;
    if (upload->rowsDone < height_ && !continueUpload(*upload, height_)) return nullptr;
    return made;
}

bool Texture::uploadPart(SDL_Renderer* renderer, size_t maxBytes, size_t& spent) const {
    if (!renderer) return true;
    bool made = false;
    Upload* upload = startUpload(renderer, &made);
    if (!upload) return true;   // nothing can be uploaded; drawing will say so
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    // Making the texture clears its memory: about half the work of filling it.
    size_t budget = maxBytes;
    if (made) {
        const size_t making = rowBytes * static_cast<size_t>(height_) / 2;
        spent += std::min(making, budget);
        budget -= std::min(making, budget);
    }
    const int rows = static_cast<int>(std::min<size_t>(budget / rowBytes, static_cast<size_t>(height_ - upload->rowsDone)));
    spent += static_cast<size_t>(rows) * rowBytes;
    return continueUpload(*upload, rows);
}

void Texture::forgetRenderer(SDL_Renderer* renderer) {
    for (const Texture* texture : liveTextures()) {
        auto& uploads = texture->uploads_;
        for (auto it = uploads.begin(); it != uploads.end();) {
            if (it->renderer == renderer) {
                SDL_DestroyTexture(it->texture);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t Texture::pixelBytesHeld() {
    size_t bytes = 0;
    for (const Texture* texture : liveTextures()) {
        if (texture->surface_) bytes += static_cast<size_t>(texture->surface_->pitch) * texture->surface_->h;
    }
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
        if (it->first.compare(0, folder.size(), folder) == 0) it = entries_.erase(it);
        else ++it;
    }
}

void TextureCache::removeAll() { entries_.clear(); }

} // namespace stage
