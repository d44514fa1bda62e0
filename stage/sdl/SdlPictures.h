// The SDL side of pictures: textures from SDL surfaces (tests and tools make pictures that way),
// surfaces over a texture's pixels, and the SDL texture each SDL renderer uploads for itself.
#pragma once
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
SDL_Texture* sdlTextureFor(const Texture& texture, SDL_Renderer* renderer);

} // namespace stage
