// The floor under the game's start: a bare SDL program that opens the same window and renderer as
// `kav play`, clears, presents one frame, prints the monotonic clock (microseconds) and
// leaves at once.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>

#include "startup/ProcessClock.h"

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("kav", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 432, 720, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) return 1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    SDL_RenderPresent(sdl);
    std::printf("%.0f\n", monotonicMicroseconds());
    std::fflush(stdout);
    _exit(0);
}
