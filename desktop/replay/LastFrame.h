// The window's last frame, saved beside a recording when the window closes: what the tester last
// saw, to compare with the replay's final shot.
#pragma once
#include <SDL.h>

#include <string>

namespace kav::desktop {

// Writes `picture` as a PNG; false with `error` when there is none or it cannot be written.
bool savePicture(SDL_Surface* picture, const std::string& path, std::string* error);

} // namespace kav::desktop
