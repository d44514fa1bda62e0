// Pictures: loading through SDL_image into RGBA surfaces, SDL textures made per renderer on demand.
#include "stage/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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

} // namespace

Texture* Texture::createFromFile(const std::string& name) {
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
    return createFromSurface(loaded, name);
}

Texture* Texture::createFromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            logError("Texture: cannot convert picture \"" + name + "\": " + SDL_GetError());
            return nullptr;
        }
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
    for (auto& [renderer, uploaded] : uploads_) SDL_DestroyTexture(uploaded);
    if (surface_) SDL_FreeSurface(surface_);
}

Color4B Texture::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) const {
    if (!renderer || !surface_) return nullptr;
    for (auto& [owner, uploaded] : uploads_) {
        if (owner == renderer) return uploaded;
    }
    // ARGB8888 is the layout SDL's software blitters have their fast paths for.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* uploaded = argb ? SDL_CreateTextureFromSurface(renderer, argb) : nullptr;
    if (argb) SDL_FreeSurface(argb);
    if (!uploaded) {
        logError("Texture: cannot upload \"" + name_ + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    uploads_.emplace_back(renderer, uploaded);
    return uploaded;
}

void Texture::forgetRenderer(SDL_Renderer* renderer) {
    for (const Texture* texture : liveTextures()) {
        auto& uploads = texture->uploads_;
        for (auto it = uploads.begin(); it != uploads.end();) {
            if (it->first == renderer) {
                SDL_DestroyTexture(it->second);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
    }
}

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

bool TextureCache::contains(const std::string& name) const { return entries_.count(name) != 0; }

void TextureCache::remove(const std::string& name) { entries_.erase(name); }

void TextureCache::removeAll() { entries_.clear(); }

} // namespace stage
