// The game's start as `kav play` makes it, up to its first drawn frame: SDL's video, the window and
// its renderer, the host session (store, audio, HTTP, the embedded servers' reserved address) and
// the game's launch, then one frame drawn and presented. Prints the monotonic clock (microseconds)
// and leaves at once: what the window does after its first frame (opening the audio device and
// the HTTP client's library, starting the embedded servers) is not part of the start.
// Usage: first-frame-game DATA_DIR
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "desktop/host/HostSession.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/SdlRenderer.h"
#include "startup/ProcessClock.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    stage::setLogToStderr(false);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("kav", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 432, 720, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) return 1;

    kav::desktop::HostOptions options;
    options.dataDir = argv[1];
    options.assetDir = kav::desktop::defaultAssetDir();
    options.embedded = true;
    kav::desktop::HostSession session(options, kav::desktop::Face::Play);
    std::string error;
    if (!session.start({432, 720}, &error)) {
        std::fprintf(stderr, "first-frame-game: %s\n", error.c_str());
        return 1;
    }
    stage::SdlRenderer renderer(sdl);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    stage::Director& director = stage::Director::instance();
    renderer.beginFrame();
    director.setRenderer(&renderer);
    director.mainLoop(1.0 / 60);
    director.setRenderer(nullptr);
    renderer.endFrame();
    SDL_RenderPresent(sdl);
    std::printf("%.0f\n", monotonicMicroseconds());
    std::fflush(stdout);
    _exit(0);
}
