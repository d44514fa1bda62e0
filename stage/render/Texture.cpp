// Pictures: decoded by the profile's picture decoder; renderers keep their own uploads.
#include "stage/render/Texture.h"

#include <algorithm>
#include <unordered_set>

#include "stage/base/Log.h"
#include "stage/render/PictureDecoder.h"
#include "stage/services/FileUtils.h"

namespace stage {
namespace {

// Every live texture, so that a renderer about to be destroyed can take its uploads back first.
std::unordered_set<const Texture*>& liveTextures() {
    static auto* live = new std::unordered_set<const Texture*>();
    return *live;
}

} // namespace

Texture* Texture::createFromFile(const std::string& name) {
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
    return createFromImage(std::move(*image), name);
}

Texture* Texture::createFromImage(Image image, std::string name) {
    if (image.empty()) return nullptr;
    auto* texture = new Texture();
    texture->image_ = std::move(image);
    texture->name_ = std::move(name);
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture::~Texture() { liveTextures().erase(this); }

TextureUpload* Texture::upload(const void* renderer) const {
    for (auto& [owner, uploaded] : uploads_) {
        if (owner == renderer) return uploaded.get();
    }
    return nullptr;
}

TextureUpload* Texture::keepUpload(const void* renderer, std::unique_ptr<TextureUpload> upload) const {
    for (auto& [owner, uploaded] : uploads_) {
        if (owner == renderer) {
            uploaded = std::move(upload);
            return uploaded.get();
        }
    }
    uploads_.emplace_back(renderer, std::move(upload));
    return uploads_.back().second.get();
}

void Texture::forgetRenderer(const void* renderer) {
    for (const Texture* texture : liveTextures()) {
        auto& uploads = texture->uploads_;
        uploads.erase(std::remove_if(uploads.begin(), uploads.end(), [&](const auto& u) { return u.first == renderer; }),
                      uploads.end());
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
