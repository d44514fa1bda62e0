// The window's events turned into the game's input: the left mouse button is the finger (window
// pixels to design points through the letterbox; a press on the bars touches nothing), Escape is the Back key, Backspace too unless a text input has the
// focus (then it deletes), typed text and Return go to the focused input; closing the window quits,
// minimising and restoring send the game to the background and back (and a recorded session notes
// both).
#pragma once
#include <SDL.h>

#include <utility>

#include "desktop/window/Letterbox.h"

namespace kav::desktop {

class HostSession;
class SessionRecorder;

class WindowInput {
public:
    explicit WindowInput(HostSession& session) : session_(session) {}
    // Handles one SDL event.
    void handle(const SDL_Event& event);
    // Every input the game receives is also told to `recorder` (none: not recorded).
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    // The window was closed (or the program asked to quit).
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    // Where the design area sits in the window now.
    void setArea(const Letterbox& area) { area_ = area; }
    // The window changed size since the last call (the area must be fitted again).
    bool takeLayoutRequest() { return std::exchange(layout_, false); }
    // The window's picture was lost (uncovered, shown again) and must be presented even if unchanged.
    bool takeRedrawRequest() { return std::exchange(redraw_, false); }

private:
    void key(const SDL_KeyboardEvent& key);
    void window(const SDL_WindowEvent& window);

    HostSession& session_;
    SessionRecorder* recorder_ = nullptr;
    stage::Vec2 toDesign(int x, int y) const;

    Letterbox area_;
    bool quit_ = false;
    bool fingerDown_ = false;
    bool layout_ = false;
    bool redraw_ = false;
};

} // namespace kav::desktop
