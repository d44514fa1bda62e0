// What happens when the window is taken away from outside: destroyed by another X client (the
// window's id turns invalid under us) or the whole connection to the display cut (a window killer).
// Neither is the program's fault, so neither ends it with an X error: a destroyed window is a
// request to quit, and a lost display still shuts the game down in order before exiting with 0.
#pragma once
#include <SDL.h>

#include <functional>

namespace kav::desktop {

// Installs the handlers for `window` (nothing on other video drivers). `onLostDisplay` runs before
// the program exits when the display connection breaks; it must not touch the display.
void guardAgainstDisplayLoss(SDL_Window* window, std::function<void()> onLostDisplay);
// Waits for the display to answer what was sent so far, so that its errors (a window destroyed
// twice) meet these handlers and not the ones SDL puts back when it quits.
void settleDisplay();
// Removes them again (before the window is destroyed on purpose they stay: its id may be gone).
void stopGuardingDisplay();

// True when `event` says the guarded window was destroyed from outside.
bool windowDestroyedFromOutside(const SDL_Event& event);

} // namespace kav::desktop
