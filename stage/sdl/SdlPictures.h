// The SDL side of pictures: textures from SDL surfaces (tests and tools make pictures that way),
// surfaces over a texture's pixels, and the SDL texture each SDL renderer uploads for itself.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "stage/render/Texture.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace stage {

// Takes ownership of `surface` (any format; its pixels are copied as RGBA); null when null or empty.
Texture* textureFromSurface(SDL_Surface* surface, std::string name = {});
// A new RGBA32 surface with a copy of the image's pixels (the caller frees it); null when empty.
SDL_Surface* surfaceFromImage(const Image& image);
// The SDL texture for `renderer`, created on first use and kept with the texture; null if SDL refuses.
// An asset picture lets go of its own pixels once every renderer holds it.
SDL_Texture* sdlTextureFor(const Texture& texture, SDL_Renderer* renderer);
// Uploads the next rows of the picture to `renderer` for about `maxBytes` of work (making the
// texture counts as half its size), so that a large picture can be uploaded over several frames;
// adds the work done to `spent`; true once it is wholly uploaded.
bool uploadSdlPart(const Texture& texture, SDL_Renderer* renderer, size_t maxBytes, size_t& spent);
// Has the picture loader make the memory of large software textures ready on its decoding
// threads (see SdlPictures.cpp); for software renderers. Main thread.
void useReadyTextureMemory();
// What the loader's threads do then for each decoded picture: the memory of its software texture,
// allocated and touched (null for small pictures, or before useReadyTextureMemory).
std::unique_ptr<UploadMemory> readyTextureMemory(const Image& decoded);

} // namespace stage
