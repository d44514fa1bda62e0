// The window face: an SDL window whose renderer draws the design area stretched exactly to it, on
// the real clock, with the mouse as the finger and the keyboard for Back and typing.
#include "desktop/window/PlayFace.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "desktop/host/HostSession.h"
#include "desktop/window/WindowInput.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/SdlRenderer.h"
#include "stage/render/Texture.h"
#include "stage/ui/TextInput.h"

namespace kav::desktop {
namespace {

constexpr int kInitialWidth = 432;
constexpr int kInitialHeight = 720;
// A frame never counts for more than this, so a stall (a dragged window, a debugger) does not make
// the game jump ahead.
constexpr double kMaxFrameSeconds = 0.25;

class Window {
public:
    ~Window() {
        if (sdl_) stage::Texture::forgetRenderer(sdl_);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
    }
    bool open(std::string* error) {
        window_ = SDL_CreateWindow("kav", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kInitialWidth, kInitialHeight,
                                   SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) {
            *error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        return true;
    }
    // The window's size in pixels, which is what mouse positions are measured in.
    stage::Size size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
    }
    SDL_Renderer* renderer() const { return sdl_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

} // namespace

int runPlayFace(const HostOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kav play: SDL did not start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        Window window;
        HostSession session(options, Face::Play);
        std::string error;
        if (!window.open(&error) || !session.start(window.size(), &error)) {
            std::fprintf(stderr, "kav play: %s\n", error.c_str());
            code = 1;
        } else {
            stage::Director& director = stage::Director::instance();
            stage::SdlRenderer renderer(window.renderer());
            WindowInput input(session);
            // The system's text input (and its input method) is open only while an input has the focus.
            auto textInputFollowsFocus = [](bool focused) {
                if (focused) SDL_StartTextInput(); else SDL_StopTextInput();
            };
            textInputFollowsFocus(stage::TextInput::focused() != nullptr);
            stage::TextInput::setFocusListener(textInputFollowsFocus);
            Uint64 last = SDL_GetPerformanceCounter();
            const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
            while (!input.quitRequested() && !director.hasEnded()) {
                SDL_Event event;
                while (SDL_PollEvent(&event)) input.handle(event);
                director.setFrameSize(window.size());

                Uint64 now = SDL_GetPerformanceCounter();
                double dt = std::clamp(static_cast<double>(now - last) / ticksPerSecond, 0.0, kMaxFrameSeconds);
                last = now;

                renderer.beginFrame();
                director.setRenderer(&renderer);
                director.mainLoop(dt);
                director.setRenderer(nullptr);
                renderer.endFrame();
                SDL_RenderPresent(window.renderer());

                // Without vertical sync (or while hidden) the loop paces itself to the frame interval.
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
                double wait = director.animationInterval() - spent;
                if (session.inBackground()) wait = 0.1;
                if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000));
            }
            stage::TextInput::setFocusListener({});
            stage::logDebug("kav play: the window closes");
        }
        session.shutdown();
    }
    SDL_Quit();
    return code;
}

} // namespace kav::desktop
