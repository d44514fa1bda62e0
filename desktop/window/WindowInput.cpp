// Window input.
#include "desktop/window/WindowInput.h"

#include "desktop/host/HostSession.h"
#include "desktop/host/TextInputs.h"
#include "desktop/replay/SessionRecorder.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"

namespace kav::desktop {
namespace {

// Turns SDL events into game input for a caller that passes them to handle() one at a time.
// Touches and keys go to the Director's dispatchers, text goes to the focused input, and minimise
// or restore goes to the session. Quit, layout and redraw are only noted as flags, which the
// caller reads afterwards. An optional recorder is told of the input on the way. The mouse is a
// single finger, so all touches share this id.
constexpr int kMouseTouchId = 0;

void back(stage::KeyDispatcher& keys, SessionRecorder* recorder) {
    stage::logDebug("kav play: Back key");
    if (recorder) recorder->back();
    keys.dispatchBack();
}

} // namespace

stage::Vec2 WindowInput::toDesign(int x, int y) const {
    return area_.toDesign(stage::Director::instance().designSize(), x, y);
}

void WindowInput::handle(const SDL_Event& event) {
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT: window(event.window); break;
    case SDL_MOUSEBUTTONDOWN:
        // A press counts only inside the design area and while no finger is down, so each touch
        // has one beginning. Later moves and the release depend on fingerDown_, not on the area: a
        // drag that leaves the picture is still followed and still gets its end.
        if (event.button.button == SDL_BUTTON_LEFT && !fingerDown_ && area_.contains(event.button.x, event.button.y)) {
            fingerDown_ = true;
            stage::Vec2 at = toDesign(event.button.x, event.button.y);
            if (recorder_) recorder_->touch("down", at);
            touches.touchBegan(kMouseTouchId, at);
        }
        break;
    case SDL_MOUSEMOTION:
        if (fingerDown_) {
            stage::Vec2 at = toDesign(event.motion.x, event.motion.y);
            if (recorder_) recorder_->touch("move", at);
            touches.touchMoved(kMouseTouchId, at);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && fingerDown_) {
            fingerDown_ = false;
            stage::Vec2 at = toDesign(event.button.x, event.button.y);
            if (recorder_) recorder_->touch("up", at);
            touches.touchEnded(kMouseTouchId, at);
        }
        break;
    case SDL_KEYDOWN: key(event.key); break;
    case SDL_TEXTINPUT:
        // Text is recorded only when a focused input took it, so the insert has to run first.
        if (insertTextIntoFocused(event.text.text) && recorder_) recorder_->typed(event.text.text);
        break;
    default: break;
    }
}

void WindowInput::key(const SDL_KeyboardEvent& key) {
    stage::KeyDispatcher& keys = stage::Director::instance().keyDispatcher();
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
        // Holding the key sends repeats; only the first press goes back, or one long press would
        // leave several screens.
        if (!key.repeat) back(keys, recorder_);
        break;
    case SDLK_BACKSPACE:
        // With a focused input, repeats count too, so a held key keeps deleting.
        if (textInputFocused()) {
            if (deleteBackwardInFocused() && recorder_) recorder_->erased();
        } else if (!key.repeat) {
            back(keys, recorder_);
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // The focus is checked before submitting, so the record doesn't depend on what the submit
        // does to it.
        if (recorder_ && textInputFocused()) recorder_->submitted();
        submitFocused();
        break;
    default: break;
    }
}

void WindowInput::window(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        layout_ = true;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The release may never reach a minimised window, so the touch is cancelled here. With
        // fingerDown_ cleared, a late release is ignored.
        if (fingerDown_) {
            fingerDown_ = false;
            stage::Director::instance().touchDispatcher().touchCancelled(kMouseTouchId, {0, 0});
        }
        if (!session_.inBackground()) {
            if (recorder_) recorder_->background();
            session_.enterBackground();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        redraw_ = true;
        // Both events lead here, and a window can be shown without having been minimised; only a
        // session in the background is brought forward.
        if (session_.inBackground()) {
            if (recorder_) recorder_->foreground();
            session_.enterForeground();
        }
        break;
    default: break;
    }
}

} // namespace kav::desktop
