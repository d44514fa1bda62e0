// The window's events turned into the game's input: the left mouse button is the finger (window
// pixels to design points), Escape is the Back key, Backspace too unless a text input has the
// focus (then it deletes), typed text and Return go to the focused input; closing the window quits,
// minimising and restoring send the game to the background and back.
#pragma once
#include <SDL.h>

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

private:
    void key(const SDL_KeyboardEvent& key);
    void window(const SDL_WindowEvent& window);

    HostSession& session_;
    SessionRecorder* recorder_ = nullptr;
    bool quit_ = false;
    bool fingerDown_ = false;
};

} // namespace kav::desktop
