// Pictures on SDL: SDL textures made per renderer on demand, and surfaces to and from images.
#include "stage/sdl/SdlPictures.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stage/base/Log.h"
#include "stage/render/PictureLoader.h"

namespace stage {
namespace {

// ---- Texture memory made ready on the decoding thread -----------------------------------------
//
// A software texture is a block of fresh memory that SDL clears when it makes the texture: for a
// large sheet, faulting those pages in is most of the cost of making it (about 9 ms for 8 MB),
// all in one frame. So the decoding thread allocates and touches a block of that size beside the
// pixels it decoded, and when the texture is made SDL's allocator is handed that block for the
// texture's pixels. Every block comes from SDL's own allocator, so SDL frees it as its own; a
// block that no texture took is freed with its picture.

constexpr size_t kReadyMinBytes = 128 * 1024; // smaller ones come from memory the heap holds already
constexpr size_t kReadySlack = 4096;          // SDL pads and aligns what it allocates for pixels

SDL_malloc_func baseMalloc = nullptr;
SDL_free_func baseFree = nullptr;

// The block offered to the next large allocation on this thread (the main thread, while it
// makes a texture).
struct Offer {
    void* block = nullptr;
    size_t fewest = 0, most = 0; // the sizes of allocation it serves
};
thread_local Offer offer;

void* offeringMalloc(size_t size) {
    if (offer.block && size >= offer.fewest && size <= offer.most) {
        void* block = offer.block;
        offer.block = nullptr;
        return block;
    }
    return baseMalloc(size);
}

// Puts the allocator in front of SDL's, once (main thread, before any block is offered).
void installOfferingMalloc() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_calloc_func baseCalloc = nullptr;
        SDL_realloc_func baseRealloc = nullptr;
        SDL_GetMemoryFunctions(&baseMalloc, &baseCalloc, &baseRealloc, &baseFree);
        if (SDL_SetMemoryFunctions(offeringMalloc, baseCalloc, baseRealloc, baseFree) != 0) baseMalloc = nullptr;
    });
}

class ReadyBlock final : public UploadMemory {
public:
    ReadyBlock(void* block, size_t bytes) : block(block), bytes(bytes) {}
    ~ReadyBlock() override {
        if (block) baseFree(block);
    }
    void* block;
    size_t bytes; // the texture's pixel bytes it was made for
};

} // namespace

std::unique_ptr<UploadMemory> readyTextureMemory(const Image& decoded) {
    const size_t bytes = static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height) * 4;
    if (!baseMalloc || bytes < kReadyMinBytes) return nullptr;
    void* block = baseMalloc(bytes + kReadySlack);
    if (!block) return nullptr;
    std::memset(block, 0, bytes + kReadySlack);
    return std::make_unique<ReadyBlock>(block, bytes);
}

namespace {

// An SDL texture of a picture, filled all at once or a band of rows at a time.
class SdlUpload final : public TextureUpload {
public:
    SdlUpload(SDL_Texture* texture, int height) : texture(texture), height(height) {}
    ~SdlUpload() override { SDL_DestroyTexture(texture); }
    bool complete() const override { return rowsDone == height; }
    SDL_Texture* texture;
    int height;
    int rowsDone = 0; // rows filled so far
};

// The upload `renderer` keeps for `texture`, made (empty) when there is none; null if SDL refuses
// or the pixels cannot be had. `made` is set when it was made now.
SdlUpload* startUpload(const Texture& texture, SDL_Renderer* renderer, bool* made = nullptr) {
    if (auto* kept = static_cast<SdlUpload*>(texture.upload(renderer))) return kept;
    if (made) *made = true;
    if (texture.image().empty()) return nullptr;
    std::unique_ptr<UploadMemory> ready = texture.takeUploadMemory();
    auto* block = dynamic_cast<ReadyBlock*>(ready.get());
    const size_t bytes = static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4;
    if (block && block->bytes == bytes) offer = Offer{block->block, bytes, bytes + kReadySlack};
    // ARGB8888 is the layout SDL's software blitters have their fast paths for.
    SDL_Texture* sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                texture.width(), texture.height());
    // Taken: SDL owns the block now. Not taken (another kind of renderer): freed with `ready`.
    if (block && offer.block == nullptr && block->bytes == bytes) block->block = nullptr;
    offer = Offer{};
    if (!sdlTexture) {
        logError("Texture: cannot upload \"" + texture.name() + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    return static_cast<SdlUpload*>(
        texture.keepUpload(renderer, std::make_unique<SdlUpload>(sdlTexture, texture.height())));
}

// RGBA bytes → ARGB8888 words (the texture's layout), `count` pixels. A plain reorder that the
// compiler vectorises: a sheet's worth of rows takes a fraction of what SDL's general converter does.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void rgbaToArgb(const uint8_t* __restrict from, uint32_t* __restrict to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = from + 4 * i;
        to[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
}

// Fills the next `rows` rows of `upload`; true once it is complete. The rows go through a small
// buffer that stays in the cache (a buffer the size of the band would be fresh memory each time,
// every page of it faulted in).
bool continueUpload(const Texture& texture, SdlUpload& upload, int rows) {
    if (upload.complete()) return true;
    if (rows <= 0) return false;
    const Image& image = texture.image();
    if (image.empty()) return false;
    rows = std::min(rows, upload.height - upload.rowsDone);
    const size_t width = static_cast<size_t>(image.width);
    constexpr size_t kScratchPixels = 16 * 1024;
    const int band = static_cast<int>(std::max<size_t>(1, kScratchPixels / width));
    static thread_local std::vector<uint32_t> scratch;
    scratch.resize(std::max(kScratchPixels, width));
    for (int done = 0; done < rows;) {
        const int now = std::min(band, rows - done);
        const int y = upload.rowsDone + done;
        rgbaToArgb(image.rgba.data() + static_cast<size_t>(y) * width * 4, scratch.data(),
                   width * static_cast<size_t>(now));
        const SDL_Rect part{0, y, image.width, now};
        if (SDL_UpdateTexture(upload.texture, &part, scratch.data(), image.width * 4) != 0) {
            logError("Texture: cannot upload \"" + texture.name() + "\": " + SDL_GetError());
            return false;
        }
        done += now;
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
        std::memcpy(
            image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
            static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace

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
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
            image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4,
            static_cast<size_t>(image.width) * 4);
    }
    return surface;
}

void useReadyTextureMemory() {
    installOfferingMalloc();
    PictureLoader::instance().setUploadPreparer(baseMalloc ? readyTextureMemory : nullptr);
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
    if (!upload) return true; // nothing can be uploaded; drawing will say so
    const size_t rowBytes = static_cast<size_t>(texture.width()) * 4;
    // Making the texture clears its memory: about half the work of filling it.
    size_t budget = maxBytes;
    if (made) {
        const size_t making = rowBytes * static_cast<size_t>(texture.height()) / 2;
        spent += std::min(making, budget);
        budget -= std::min(making, budget);
    }
    const int rows =
        static_cast<int>(std::min<size_t>(budget / rowBytes, static_cast<size_t>(upload->height - upload->rowsDone)));
    spent += static_cast<size_t>(rows) * rowBytes;
    return continueUpload(texture, *upload, rows);
}

} // namespace stage
