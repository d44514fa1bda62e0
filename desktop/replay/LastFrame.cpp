// The window's last frame.
#include "desktop/replay/LastFrame.h"

#include <SDL_image.h>

namespace kav::desktop {

bool savePicture(SDL_Surface* picture, const std::string& path, std::string* error) {
    if (!picture) {
        if (error) *error = "no frame was drawn";
        return false;
    }
    if (IMG_SavePNG(picture, path.c_str()) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    return true;
}

} // namespace kav::desktop
