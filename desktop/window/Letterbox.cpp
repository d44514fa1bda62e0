// Fitting the design area into the window.
#include "desktop/window/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace kav::desktop {

Letterbox Letterbox::fit(stage::Size design, int windowW, int windowH) {
    Letterbox box;
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    if (design.width <= 0 || design.height <= 0) {
        box.width = windowW;
        box.height = windowH;
        return box;
    }
    // The side that limits the scale is filled exactly; the other is rounded to whole pixels.
    double scale = std::min(windowW / design.width, windowH / design.height);
    box.width = std::clamp(static_cast<int>(std::lround(design.width * scale)), 1, windowW);
    box.height = std::clamp(static_cast<int>(std::lround(design.height * scale)), 1, windowH);
    box.x = (windowW - box.width) / 2;
    box.y = (windowH - box.height) / 2;
    return box;
}

stage::Vec2 Letterbox::toDesign(stage::Size design, int px, int py) const {
    // Pixel centres, so that the first and last pixel columns map inside the area.
    float fx = std::clamp((static_cast<float>(px - x) + 0.5f) / static_cast<float>(width), 0.0f, 1.0f);
    float fy = std::clamp((static_cast<float>(py - y) + 0.5f) / static_cast<float>(height), 0.0f, 1.0f);
    return {fx * design.width, design.height - fy * design.height};
}

void initialWindowSize(stage::Size design, int usableW, int usableH, int* width, int* height) {
    int designW = static_cast<int>(std::lround(design.width));
    int designH = static_cast<int>(std::lround(design.height));
    if (usableW <= 0 || usableH <= 0 || (usableW >= designW && usableH >= designH)) {
        *width = designW;
        *height = designH;
        return;
    }
    Letterbox box = Letterbox::fit(design, usableW, usableH);
    *width = box.width;
    *height = box.height;
}

} // namespace kav::desktop
