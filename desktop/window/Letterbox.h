// Where the design area sits in a window of any size: scaled by one factor in both directions
// (never squashed), centred, with bars on the two sides it does not fill; and the window's pixels
// turned into design points through it.
#pragma once
#include <optional>

#include "stage/base/Types.h"

namespace kav::desktop {

struct Letterbox {
    int x = 0, y = 0;          // the design area's top left corner in window pixels
    int width = 1, height = 1; // its size in window pixels (at least 1 × 1)

    // The largest area of the design's shape that fits a window of windowW × windowH pixels.
    static Letterbox fit(stage::Size design, int windowW, int windowH);

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // A window pixel (origin top left) in design points (origin bottom left). Points in the bars
    // are moved to the nearest edge of the design area.
    stage::Vec2 toDesign(stage::Size design, int px, int py) const;
};

// The window's first size: the design size itself when the usable screen area holds it, else the
// largest size of the same shape that does. Without a known screen (0 × 0) the design size.
void initialWindowSize(stage::Size design, int usableW, int usableH, int* width, int* height);

} // namespace kav::desktop
