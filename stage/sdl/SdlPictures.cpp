// Pictures through SDL: decoding with SDL_image, and SDL textures made per renderer on demand.
#include "stage/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "stage/base/Log.h"
#include "stage/render/PictureDecoder.h"

namespace stage {
namespace {

class SdlUpload final : public TextureUpload {
public:
    explicit SdlUpload(SDL_Texture* texture) : texture(texture) {}
    ~SdlUpload() override { SDL_DestroyTexture(texture); }
    SDL_Texture* texture;
};

// The pixels of any surface as an RGBA image (the surface is freed).
std::optional<Image> imageFromSurface(SDL_Surface* surface, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace

std::optional<Image> decodePicture(const std::vector<uint8_t>& bytes, std::string* error) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return std::nullopt;
    }
    return imageFromSurface(loaded, error);
}

Texture* textureFromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    std::string error;
    std::optional<Image> image = imageFromSurface(surface, &error);
    if (!image) {
        logError("Texture: cannot convert picture \"" + name + "\": " + error);
        return nullptr;
    }
    return Texture::createFromImage(std::move(*image), std::move(name));
}

SDL_Surface* surfaceFromImage(const Image& image) {
    if (image.empty()) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                    image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4,
                    static_cast<size_t>(image.width) * 4);
    }
    return surface;
}

SDL_Texture* sdlTextureFor(const Texture& texture, SDL_Renderer* renderer) {
    if (!renderer || texture.image().empty()) return nullptr;
    if (auto* kept = static_cast<SdlUpload*>(texture.upload(renderer))) return kept->texture;
    // ARGB8888 is the layout SDL's software blitters have their fast paths for.
    const Image& image = texture.image();
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* argb = rgba ? SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (rgba) SDL_FreeSurface(rgba);
    SDL_Texture* uploaded = argb ? SDL_CreateTextureFromSurface(renderer, argb) : nullptr;
    if (argb) SDL_FreeSurface(argb);
    if (!uploaded) {
        logError("Texture: cannot upload \"" + texture.name() + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    texture.keepUpload(renderer, std::make_unique<SdlUpload>(uploaded));
    return uploaded;
}

} // namespace stage
