// One pixel of a picture the program wrote (a shot, the window's last frame), read back in a test.
#pragma once
#include <SDL.h>

#include <cstring>

namespace desktoptest {

// The colour at (x, y) from the top left of `surface`, in any pixel format.
inline SDL_Color pixelAt(SDL_Surface* surface, int x, int y) {
    Uint32 value = 0;
    const Uint8* p =
        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    std::memcpy(&value, p, surface->format->BytesPerPixel);
    SDL_Color c;
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

} // namespace desktoptest
