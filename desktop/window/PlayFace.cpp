// The window face: an SDL window whose renderer draws the design area stretched exactly to it, on
// the real clock, with the mouse as the finger and the keyboard for Back and typing.
#include "desktop/window/PlayFace.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "desktop/driver/SceneJson.h"
#include "desktop/host/HostSession.h"
#include "desktop/replay/LastFrame.h"
#include "desktop/replay/SessionRecorder.h"
#include "desktop/window/WindowInput.h"
#include "stage/base/Log.h"
#include "stage/base/Random.h"
#include "stage/base/WallClock.h"
#include "stage/crypto/SecretStore.h"
#include "stage/services/ReadFile.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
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
        HostOptions started = options;
        std::unique_ptr<SessionRecorder> recorder;
        LastFrame lastFrame;
        std::string error;
        if (!options.recordPath.empty()) {
            // A recorded session runs in whole frames of 1/60 s with the wall clock following them,
            // so that the driver replays it frame for frame.
            recorder = std::make_unique<SessionRecorder>();
            if (!recorder->open(options.recordPath, &error)) {
                std::fprintf(stderr, "kav play: %s\n", error.c_str());
                SDL_Quit();
                return 1;
            }
            started.seed = stage::Random::freshSeed();
            const double startedAt = stage::wallClockSeconds();
            stage::setWallClockSource([startedAt] { return startedAt + stage::Director::instance().totalTime(); });
            stage::KeyFileSecretStore key(options.dataDir + "/secret.key");
            nlohmann::json start = {{"seed", *started.seed}, {"wallClock", startedAt}, {"channel", options.channel},
                                    {"version", options.version},
                                    {"location", {options.locationFirst, options.locationSecond}}};
            recorder->describeStart(std::move(start),
                                    stage::readWholeFile(options.dataDir + "/store.kv").value_or(std::string()), &key);
        }
        HostSession session(started, Face::Play);
        if (recorder) {
            SessionRecorder* r = recorder.get();
            session.setHttpClientWrapper([r](std::shared_ptr<stage::HttpClient> inner) { return r->wrap(std::move(inner)); });
        }
        if (!window.open(&error) || !session.start(window.size(), &error)) {
            std::fprintf(stderr, "kav play: %s\n", error.c_str());
            code = 1;
        } else {
            if (recorder) {
                recorder->begin(session.accountUrl());
                stage::logDebug("kav play: recording the session to " + recorder->path());
            }
            stage::Director& director = stage::Director::instance();
            stage::SdlRenderer renderer(window.renderer());
            WindowInput input(session);
            input.setRecorder(recorder.get());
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
                if (recorder) dt = 1.0 / 60.0;

                renderer.beginFrame();
                director.setRenderer(&renderer);
                director.mainLoop(dt);
                director.setRenderer(nullptr);
                renderer.endFrame();
                if (recorder) {
                    recorder->frameDone();
                    lastFrame.keep(window.renderer());
                }
                SDL_RenderPresent(window.renderer());

                // Without vertical sync (or while hidden) the loop paces itself to the frame interval.
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
                double wait = director.animationInterval() - spent;
                if (session.inBackground()) wait = 0.1;
                if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000));
            }
            stage::TextInput::setFocusListener({});
            stage::logDebug("kav play: the window closes");
            if (recorder) recorder->end(nodeToJson(director.runningScene()));
        }
        session.shutdown();
        if (recorder) {
            recorder->finish();
            if (!lastFrame.save(recorder->path() + ".png", &error)) {
                stage::logError("kav play: the last frame was not saved: " + error);
            }
            stage::setWallClockSource({});
        }
    }
    SDL_Quit();
    return code;
}

} // namespace kav::desktop
