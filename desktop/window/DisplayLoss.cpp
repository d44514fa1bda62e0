// X11 error and connection-loss handling for the play window.
#include "desktop/window/DisplayLoss.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <string>

#include "stage/base/Log.h"

#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace kav::desktop {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
SDL_Window* guardedWindow = nullptr;
Display* guardedDisplay = nullptr;
bool guarding = false;
std::function<void()> lostDisplay;
XErrorHandler previousError = nullptr;
XIOErrorHandler previousIOError = nullptr;

// Requests on a window that another client destroyed fail until the event saying so arrives; they
// are expected then and harmless. Other errors are logged and survived, as a misbehaving request
// should not take the player's game down.
int onXError(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) {
        stage::logDebug("kav play: the window is gone (X error " + std::to_string(e->error_code) + ")");
        return 0;
    }
    stage::logError("kav play: X error " + std::to_string(e->error_code) + " on request " +
                    std::to_string(e->request_code));
    return 0;
}

// Xlib ends the process when this returns, so the game is taken down here.
int onXIOError(Display*) {
    stage::logDebug("kav play: the display connection was closed");
    if (lostDisplay) lostDisplay();
    std::_Exit(0);
}
#endif

} // namespace

void guardAgainstDisplayLoss(SDL_Window* window, std::function<void()> onLostDisplay) {
#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    guardedWindow = window;
    guardedDisplay = info.info.x11.display;
    lostDisplay = std::move(onLostDisplay);
    if (!guarding) {
        previousError = XSetErrorHandler(onXError);
        previousIOError = XSetIOErrorHandler(onXIOError);
        guarding = true;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
    (void)onLostDisplay;
#endif
}

void settleDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
    if (guarding && guardedDisplay) XSync(guardedDisplay, False);
#endif
}

void stopGuardingDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
    if (!guarding) return;
    XSetErrorHandler(previousError);
    XSetIOErrorHandler(previousIOError);
    guarding = false;
    lostDisplay = {};
    guardedWindow = nullptr;
    guardedDisplay = nullptr;
#endif
}

bool windowDestroyedFromOutside(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11) && KAV_HAVE_X11
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (!guarding || !guardedWindow || x.type != DestroyNotify) return false;
    // Asked now, not at start: the window's X window may be made anew (a drawing surface of
    // another kind), and the one it replaced is destroyed on purpose.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(guardedWindow, &info) && info.subsystem == SDL_SYSWM_X11 &&
           x.xdestroywindow.window == info.info.x11.window;
#else
    (void)event;
    return false;
#endif
}

} // namespace kav::desktop
