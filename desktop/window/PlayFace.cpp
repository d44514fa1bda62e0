// The window face: an SDL window showing the design area at one scale in both directions, centred
// between bars; the frame is drawn by a software renderer onto a canvas of the area's size and
// copied into the window's own surface. A frame that draws exactly what the one before drew is
// neither drawn nor presented, so a still screen costs only its update; a frame where only some
// pictures moved draws and presents only the pixels around them. Real clock, the mouse as
// the finger, the keyboard for Back and typing.
#include "desktop/window/PlayFace.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "desktop/driver/SceneJson.h"
#include "desktop/host/HostSession.h"
#include "desktop/replay/LastFrame.h"
#include "desktop/replay/SessionRecorder.h"
#include "desktop/window/DisplayLoss.h"
#include "desktop/window/FrameRecorder.h"
#include "desktop/window/Letterbox.h"
#include "desktop/window/WindowInput.h"
#include "desktop/window/WindowTitle.h"
#include "stage/base/Log.h"
#include "stage/base/Random.h"
#include "stage/base/WallClock.h"
#include "stage/crypto/SecretStore.h"
#include "stage/services/ReadFile.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/render/SdlRenderer.h"
#include "stage/ui/TextInput.h"

namespace kav::desktop {
namespace {

// A frame never counts for more than this, so a stall (a dragged window, a debugger) does not make
// the game jump ahead.
constexpr double kMaxFrameSeconds = 0.25;
// Room kept for the window's title bar and frame when the screen is too small for the design size.
constexpr int kDecorationAllowance = 48;
// Pixels drawn again around a change: scaled pictures are filtered, so an edge reaches into the
// pixels next to it.
constexpr int kChangeMargin = 2;
// How often the title looks for the character's name.
constexpr double kTitleCheckSeconds = 0.5;

class Window {
public:
    ~Window() {
        canvas_.reset();
        if (window_) SDL_DestroyWindow(window_);
    }

    bool open(std::string* error) {
        stage::Size design = stage::Director::instance().designSize();
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        int w = 0, h = 0;
        initialWindowSize(design, usable.w, std::max(usable.h - kDecorationAllowance, 0), &w, &h);
        window_ =
            SDL_CreateWindow(kGameTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, std::max(1, static_cast<int>(design.width / 4)),
                                 std::max(1, static_cast<int>(design.height / 4)));
        if (!layout()) {
            *error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    SDL_Window* sdlWindow() const { return window_; }
    // What the window last showed of the design area (null before the first frame).
    SDL_Surface* lastFrame() const { return canvas_ && canvas_->valid() ? canvas_->surface() : nullptr; }
    const Letterbox& area() const { return area_; }
    // The renderer frames are drawn onto the canvas with (null while there is no canvas).
    stage::Renderer* renderer() const { return canvas_ && canvas_->valid() ? &canvas_->renderer() : nullptr; }

    // Fits the canvas to the window's current size; false when there is nothing to draw on.
    bool layout() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        Letterbox area = Letterbox::fit(stage::Director::instance().designSize(), w, h);
        if (!canvas_ || area.width != area_.width || area.height != area_.height) {
            canvas_.reset(); // its textures go back before a new canvas uploads its own
            canvas_ = std::make_unique<stage::OffscreenCanvas>(area.width, area.height);
            if (!canvas_->valid()) return false;
            // The canvas is copied as it is: its alpha says nothing about the window.
            SDL_SetSurfaceBlendMode(canvas_->surface(), SDL_BLENDMODE_NONE);
        }
        area_ = area;
        windowW_ = w;
        windowH_ = h;
        barsDrawn_ = false;
        return true;
    }

    // Draws `frame` onto the canvas and shows it in the window: all of it, or (`part`) only the
    // pixels around what changed since the frame before, the canvas keeping the rest.
    void present(const FrameRecorder& frame, const FrameRecorder::Change* part = nullptr) {
        if (!canvas_ || !canvas_->valid()) return;
        stage::SdlRenderer& renderer = canvas_->renderer();
        std::vector<SDL_Rect> parts;
        if (part && !part->everything && barsDrawn_) {
            for (const FrameRecorder::Box& box : part->boxes) {
                SDL_Rect r;
                if (changedPixels(box, &r)) parts.push_back(r);
            }
            if (parts.empty()) return; // it all changed outside the picture
            for (const SDL_Rect& r : parts) {
                renderer.beginFrameIn(r.x, r.y, r.w, r.h);
                frame.replay(renderer);
                renderer.endFrame();
            }
        } else {
            renderer.beginFrame();
            frame.replay(renderer);
            renderer.endFrame();
            parts.push_back({0, 0, area_.width, area_.height});
        }
        SDL_RenderPresent(renderer.sdlRenderer());

        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) {
            barsDrawn_ = false; // the window missed this picture: the next one shows all of it
            return;
        }
        if (!barsDrawn_) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        std::vector<SDL_Rect> places;
        for (SDL_Rect r : parts) {
            SDL_Rect place{area_.x + r.x, area_.y + r.y, r.w, r.h};
            SDL_BlitSurface(canvas_->surface(), &r, target, &place);
            places.push_back({area_.x + r.x, area_.y + r.y, r.w, r.h});
        }
        if (!barsDrawn_) {
            SDL_UpdateWindowSurface(window_);
            barsDrawn_ = true;
        } else {
            SDL_UpdateWindowSurfaceRects(window_, places.data(), static_cast<int>(places.size()));
        }
    }

    void setTitle(const std::string& title) {
        if (title != title_) SDL_SetWindowTitle(window_, title.c_str());
        title_ = title;
    }

private:
    // The canvas pixels that hold `change` (design points), with a margin for filtered edges; false
    // when none does.
    bool changedPixels(const FrameRecorder::Box& change, SDL_Rect* out) const {
        const stage::Size design = stage::Director::instance().designSize();
        const float sx = area_.width / design.width, sy = area_.height / design.height;
        const int x0 = std::max(0, static_cast<int>(std::floor(change.x0 * sx)) - kChangeMargin);
        const int x1 = std::min(area_.width, static_cast<int>(std::ceil(change.x1 * sx)) + kChangeMargin);
        const int y0 = std::max(0, static_cast<int>(std::floor((design.height - change.y1) * sy)) - kChangeMargin);
        const int y1 =
            std::min(area_.height, static_cast<int>(std::ceil((design.height - change.y0) * sy)) + kChangeMargin);
        if (x0 >= x1 || y0 >= y1) return false;
        *out = {x0, y0, x1 - x0, y1 - y0};
        return true;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<stage::OffscreenCanvas> canvas_;
    Letterbox area_;
    int windowW_ = 0, windowH_ = 0;
    bool barsDrawn_ = false;
    std::string title_ = kGameTitle;
};

HostSession* runningSession = nullptr;

} // namespace

int runPlayFace(const HostOptions& options) {
    // A click on a window without the focus both focuses it and reaches the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Pictures drawn at another size than their own are filtered, so scaled text keeps its strokes.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The finished canvas goes to the window as it is (shared memory on X11): going through a GL
    // texture instead costs more on a software GL and makes the window anew.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kav play: SDL did not start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        Window window;
        HostOptions started = options;
        std::unique_ptr<SessionRecorder> recorder;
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
            nlohmann::json start = {{"seed", *started.seed},
                                    {"wallClock", startedAt},
                                    {"channel", options.channel},
                                    {"version", options.version},
                                    {"location", {options.locationFirst, options.locationSecond}}};
            recorder->describeStart(std::move(start),
                                    stage::readWholeFile(options.dataDir + "/store.kv").value_or(std::string()), &key);
        }
        HostSession session(started, Face::Play);
        if (recorder) {
            SessionRecorder* r = recorder.get();
            session.setHttpClientWrapper(
                [r](std::shared_ptr<stage::HttpClient> inner) { return r->wrap(std::move(inner)); });
        }
        bool opened = window.open(&error);
        if (opened) {
            guardAgainstDisplayLoss(window.sdlWindow(), [] {
                if (runningSession) runningSession->shutdown();
            });
            stage::Director::instance().setFrameSize(
                {static_cast<float>(window.area().width), static_cast<float>(window.area().height)});
        }
        runningSession = &session;
        if (!opened ||
            !session.start({static_cast<float>(window.area().width), static_cast<float>(window.area().height)},
                           &error)) {
            std::fprintf(stderr, "kav play: %s\n", error.c_str());
            code = 1;
        } else {
            if (recorder) {
                recorder->begin(session.accountUrl());
                stage::logDebug("kav play: recording the session to " + recorder->path());
            }
            stage::Director& director = stage::Director::instance();
            FrameRecorder frame;
            WindowInput input(session);
            input.setArea(window.area());
            input.setRecorder(recorder.get());
            // The system's text input (and its input method) is open only while an input has the focus.
            auto textInputFollowsFocus = [](bool focused) {
                if (focused)
                    SDL_StartTextInput();
                else
                    SDL_StopTextInput();
            };
            textInputFollowsFocus(stage::TextInput::focused() != nullptr);
            stage::TextInput::setFocusListener(textInputFollowsFocus);
            Uint64 last = SDL_GetPerformanceCounter();
            const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
            double sinceTitleCheck = kTitleCheckSeconds;
            while (!input.quitRequested() && !director.hasEnded()) {
                SDL_Event event;
                while (SDL_PollEvent(&event)) {
                    if (windowDestroyedFromOutside(event)) {
                        stage::logDebug("kav play: the window was destroyed from outside");
                        input.requestQuit();
                        continue;
                    }
                    input.handle(event);
                }
                if (input.quitRequested()) break;
                bool redraw = input.takeRedrawRequest();
                if (input.takeLayoutRequest()) {
                    if (!window.layout()) break;
                    input.setArea(window.area());
                    director.setFrameSize(
                        {static_cast<float>(window.area().width), static_cast<float>(window.area().height)});
                    redraw = true;
                }

                Uint64 now = SDL_GetPerformanceCounter();
                double dt = std::clamp(static_cast<double>(now - last) / ticksPerSecond, 0.0, kMaxFrameSeconds);
                last = now;
                if (recorder) dt = 1.0 / 60.0;

                frame.beginFrame();
                frame.setPreparer(window.renderer());
                director.setRenderer(&frame);
                director.mainLoop(dt);
                director.setRenderer(nullptr);
                if (redraw) {
                    window.present(frame);
                } else if (FrameRecorder::Change change = frame.change(); !change.none()) {
                    window.present(frame, &change);
                }
                if (recorder) recorder->frameDone();

                sinceTitleCheck += dt;
                if (sinceTitleCheck >= kTitleCheckSeconds) {
                    sinceTitleCheck = 0;
                    window.setTitle(windowTitle(storedCharacterName()));
                }

                // The loop paces itself to the frame interval (slower while hidden).
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
                double wait = director.animationInterval() - spent;
                if (session.inBackground()) wait = 0.1;
                if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
            }
            stage::TextInput::setFocusListener({});
            stage::logDebug("kav play: the window closes");
            if (!session.failure().empty()) {
                std::fprintf(stderr, "kav play: %s\n", session.failure().c_str());
                code = 1;
            }
            if (recorder) {
                recorder->end(nodeToJson(director.runningScene()));
                if (!savePicture(window.lastFrame(), recorder->path() + ".png", &error)) {
                    stage::logError("kav play: the last frame was not saved: " + error);
                }
            }
        }
        session.shutdown();
        runningSession = nullptr;
        if (recorder) {
            recorder->finish();
            stage::setWallClockSource({});
        }
    }
    settleDisplay();
    SDL_Quit();
    stopGuardingDisplay();
    return code;
}

} // namespace kav::desktop
