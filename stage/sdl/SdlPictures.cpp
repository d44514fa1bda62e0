// Pictures through SDL: decoding with SDL_image, and SDL textures made per renderer on demand.
#include "stage/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "stage/base/Log.h"
#include "stage/render/PictureDecoder.h"

namespace stage {
namespace {

// An SDL texture of a picture, filled all at once or a band of rows at a time.
class SdlUpload final : public TextureUpload {
public:
    SdlUpload(SDL_Texture* texture, int height) : texture(texture), height(height) {}
    ~SdlUpload() override { SDL_DestroyTexture(texture); }
    bool complete() const override { return rowsDone == height; }
    SDL_Texture* texture;
    int height;
    int rowsDone = 0;   // rows filled so far
};

// The upload `renderer` keeps for `texture`, made (empty) when there is none; null if SDL refuses
// or the pixels cannot be had. `made` is set when it was made now.
SdlUpload* startUpload(const Texture& texture, SDL_Renderer* renderer, bool* made = nullptr) {
    if (auto* kept = static_cast<SdlUpload*>(texture.upload(renderer))) return kept;
    if (made) *made = true;
    if (texture.image().empty()) return nullptr;
    // ARGB8888 is the layout SDL's software blitters have their fast paths for.
    SDL_Texture* sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           texture.width(), texture.height());
    if (!sdlTexture) {
        logError("Texture: cannot upload \"" + texture.name() + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    return static_cast<SdlUpload*>(texture.keepUpload(renderer, std::make_unique<SdlUpload>(sdlTexture, texture.height())));
}

// Fills the next `rows` rows of `upload`; true once it is complete.
bool continueUpload(const Texture& texture, SdlUpload& upload, int rows) {
    if (upload.complete()) return true;
    if (rows <= 0) return false;
    const Image& image = texture.image();
    if (image.empty()) return false;
    rows = std::min(rows, upload.height - upload.rowsDone);
    const int pitch = image.width * 4;
    std::vector<uint8_t> argb(static_cast<size_t>(pitch) * static_cast<size_t>(rows));
    const uint8_t* from = image.rgba.data() + static_cast<size_t>(upload.rowsDone) * static_cast<size_t>(pitch);
    SDL_ConvertPixels(image.width, rows, SDL_PIXELFORMAT_RGBA32, from, pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                      pitch);
    const SDL_Rect part{0, upload.rowsDone, image.width, rows};
    if (SDL_UpdateTexture(upload.texture, &part, argb.data(), pitch) != 0) {
        logError("Texture: cannot upload \"" + texture.name() + "\": " + SDL_GetError());
        return false;
    }
    upload.rowsDone += rows;
    if (!upload.complete()) return false;
    texture.releasePixels();
    return true;
}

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
    if (!renderer) return nullptr;
    SdlUpload* upload = startUpload(texture, renderer);
    if (!upload) return nullptr;
    SDL_Texture* made = upload->texture;
    if (!continueUpload(texture, *upload, upload->height)) return nullptr;
    return made;
}

bool uploadSdlPart(const Texture& texture, SDL_Renderer* renderer, size_t maxBytes, size_t& spent) {
    if (!renderer) return true;
    bool made = false;
    SdlUpload* upload = startUpload(texture, renderer, &made);
    if (!upload) return true;   // nothing can be uploaded; drawing will say so
    const size_t rowBytes = static_cast<size_t>(texture.width()) * 4;
    // Making the texture clears its memory: about half the work of filling it.
    size_t budget = maxBytes;
    if (made) {
        const size_t making = rowBytes * static_cast<size_t>(texture.height()) / 2;
        spent += std::min(making, budget);
        budget -= std::min(making, budget);
    }
    const int rows = static_cast<int>(std::min<size_t>(budget / rowBytes, static_cast<size_t>(upload->height - upload->rowsDone)));
    spent += static_cast<size_t>(rows) * rowBytes;
    return continueUpload(texture, *upload, rows);
}

} // namespace stage
