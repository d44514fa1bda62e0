// The application object: the host creates one, then reports launch, background and foreground.
// A game derives from it; the host finds it through createApplication(), which the game defines.
#pragma once

namespace stage {

class Application {
public:
    Application();
    virtual ~Application();
    // After the host has set up the director and the frame size; false aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    // The application goes to the background.
    virtual void applicationDidEnterBackground() = 0;
    // The application comes back.
    virtual void applicationWillEnterForeground() = 0;
    // The one live application, or null.
    static Application* current();
};

} // namespace stage

// Defined by the game: creates its application object (the host owns and deletes it).
stage::Application* createApplication();
