// Frame animations from a numbered series of sprite-sheet frames.
#pragma once

namespace stage {
class Action;
}

class AniUtil {
public:
    // Loads the sheet plistBase + ".plist" with the texture pngBase + ".png", collects the frames
    // named by `frameFormat` (one %d) with the numbers first .. count - 1 (missing ones are left
    // out), `delay` seconds each, and returns the action that plays them: repeated forever when
    // `forever`, once otherwise.
    static stage::Action* animation2Plist(const char* plistBase, const char* pngBase, const char* frameFormat,
                                          int count, int first, float delay, bool forever);
    // The same with first 0, 1 / count seconds per frame, played once.
    static stage::Action* animation2Plist(const char* plistBase, const char* pngBase, const char* frameFormat,
                                          int count);
};
