// The window's last drawn frame, kept while a session is recorded and saved beside the recording
// when the window closes: what the tester last saw, to compare with the replay's final shot.
#pragma once
#include <SDL.h>

#include <string>

namespace kav::desktop {

class LastFrame {
public:
    ~LastFrame();
    // Copies what `renderer` has drawn of this frame (call before presenting it).
    void keep(SDL_Renderer* renderer);
    // Writes the kept frame as a PNG; false with `error` when there is none or it cannot be written.
    bool save(const std::string& path, std::string* error) const;

private:
    SDL_Surface* frame_ = nullptr;
};

} // namespace kav::desktop
