// The window's last frame.
#include "desktop/replay/LastFrame.h"

#include "stage/codecs/PngEncoder.h"
#include "stage/services/AtomicFile.h"

namespace kav::desktop {

// The picture is turned into RGBA bytes and encoded in memory first, so a failed conversion or
// encoding leaves an existing file at the path untouched.
bool savePicture(SDL_Surface* picture, const std::string& path, std::string* error) {
    if (!picture) {
        if (error) *error = "no frame was drawn";
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // The pitch is passed because a surface's rows may be longer than width times 4 bytes.
    std::optional<std::string> file = stage::encodePng(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels),
                                                       static_cast<size_t>(rgba->pitch), error);
    SDL_FreeSurface(rgba);
    return file && stage::replaceFileAtomically(path, *file, error);
}

} // namespace kav::desktop
