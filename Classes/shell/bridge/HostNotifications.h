// The host's three notifications into the game. They may arrive on any thread: each only takes
// copies of its arguments and queues the work for the main thread, where it runs at the start of
// the next frame (nothing here touches the game's state off the main thread).
#pragma once
#include <string>

class HostNotifications {
public:
    // The host ends the game: the director ends on the next frame.
    static void postGameOver();
    // The update dialog let the game go on: GameData's logo-update flag is set on the next frame.
    static void postKavUpdate();
    // The device location: on the next frame both texts are stored in GameData and the pending
    // location pair is called if its screen still lives (otherwise nothing is called).
    static void postLocation(std::string first, std::string second);
};
