// Window input.
#include "desktop/window/WindowInput.h"

#include "desktop/host/HostSession.h"
#include "desktop/host/TextInputs.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"

namespace kav::desktop {
namespace {

constexpr int kMouseTouchId = 0;

void back(stage::KeyDispatcher& keys) {
    stage::logDebug("kav play: Back key");
    keys.dispatchBack();
}

} // namespace

stage::Vec2 WindowInput::toDesign(int x, int y) const {
    return area_.toDesign(stage::Director::instance().designSize(), x, y);
}

void WindowInput::handle(const SDL_Event& event) {
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        window(event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !fingerDown_ && area_.contains(event.button.x, event.button.y)) {
            fingerDown_ = true;
            touches.touchBegan(kMouseTouchId, toDesign(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (fingerDown_) touches.touchMoved(kMouseTouchId, toDesign(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && fingerDown_) {
            fingerDown_ = false;
            touches.touchEnded(kMouseTouchId, toDesign(event.button.x, event.button.y));
        }
        break;
    case SDL_KEYDOWN:
        key(event.key);
        break;
    case SDL_TEXTINPUT:
        insertTextIntoFocused(event.text.text);
        break;
    default:
        break;
    }
}

void WindowInput::key(const SDL_KeyboardEvent& key) {
    stage::KeyDispatcher& keys = stage::Director::instance().keyDispatcher();
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
        if (!key.repeat) back(keys);
        break;
    case SDLK_BACKSPACE:
        if (textInputFocused()) {
            deleteBackwardInFocused();
        } else if (!key.repeat) {
            back(keys);
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        submitFocused();
        break;
    default:
        break;
    }
}

void WindowInput::window(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        layout_ = true;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (fingerDown_) {
            fingerDown_ = false;
            stage::Director::instance().touchDispatcher().touchCancelled(kMouseTouchId, {0, 0});
        }
        session_.enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        redraw_ = true;
        session_.enterForeground();
        break;
    default:
        break;
    }
}

} // namespace kav::desktop
