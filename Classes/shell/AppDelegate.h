// The game's application object: it makes App when the host creates it, runs the launch sequence,
// and passes background and foreground to App and the frame loop.
#pragma once
#include "stage/app/Application.h"

class AppDelegate : public stage::Application {
public:
    // Obtains App (creating it) and calls its onCreate.
    AppDelegate();
    // Calls App's onDestroy, then deletes App.
    ~AppDelegate() override;

    // Display set-up, tables, music, the newbie flag, then the first screen; the shared sprite
    // sheets are read after the first frame (or when a frame of theirs is asked for before);
    // true in every case (missing files are left to the loaders).
    bool applicationDidFinishLaunching() override;
    // App hears of it first (the music pauses), then the frame loop stops.
    void applicationDidEnterBackground() override;
    // App hears of it first (the music resumes), then the frame loop starts again.
    void applicationWillEnterForeground() override;

    // The sprite sheets every screen takes frames from, as (frame list, texture) in loading order.
    static const char* const kSharedSheets[9][2];
};
