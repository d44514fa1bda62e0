// A picture in memory: RGBA bytes (straight alpha), rows from the top, no padding. Pictures are
// decoded into it, text is drawn into it, and textures keep one.
#pragma once
#include <cstdint>
#include <vector>

#include "stage/base/Types.h"

namespace stage {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width × height × 4 bytes

    // A width × height picture filled with `fill` (an empty one for sizes ≤ 0).
    static Image filled(int width, int height, Color4B fill = {0, 0, 0, 0});
    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) from the top left; transparent black outside.
    Color4B pixel(int x, int y) const;
    void setPixel(int x, int y, Color4B c);
    // Copies `source` (no blending) with its top left at (x, y); what falls outside is cut off.
    void copyFrom(const Image& source, int x, int y);
};

} // namespace stage
