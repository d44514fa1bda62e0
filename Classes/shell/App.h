// The application object every screen goes through: running, pushing and replacing screens (each
// in a new scene) and the debug log line.
#pragma once
#include "shell/Singleton.h"

namespace stage {
class Layer;
}

class App : public Singleton<App> {
public:
    virtual ~App() = default;

    // Puts `layer` as the only child of a new scene and runs it as the first scene.
    virtual void run(stage::Layer* layer);
    // Puts `layer` in a new scene laid over the running one (which returns when this one is popped).
    virtual void push(stage::Layer* layer);
    // Puts `layer` in a new scene that replaces the running one (the old scene is released).
    virtual void replace(stage::Layer* layer);
    // The application object was made: logs "App::onCreate".
    virtual void onCreate();
    // The application object goes: logs "App::onDestroy" and releases the sound player.
    virtual void onDestroy();
    // The application went to the background: the music pauses.
    virtual void appDidEnterBackground();
    // The application came back: the music resumes.
    virtual void appWillEnterForeground();

    // Formats printf-style (at most 16384 characters; a longer result is cut) and writes the result
    // as a literal debug line under the engine's log tag. Needs no App instance, so objects that go
    // after App during shutdown can still log.
    static void appLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Longest line appLog writes, in characters.
    static constexpr int kLogLineLimit = 16384;
};
