// Pixel pictures.
#include "stage/render/Image.h"

#include <algorithm>
#include <cstring>

namespace stage {

// Keeps pictures as rows of RGBA bytes in which pixel (x, y) starts at byte (y × width + x) × 4.
// The bounds tests look only at width and height, so rgba must hold width × height × 4 bytes
// whenever either changes.
Image Image::filled(int width, int height, Color4B fill) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = fill.r, image.rgba[i + 1] = fill.g, image.rgba[i + 2] = fill.b, image.rgba[i + 3] = fill.a;
    }
    return image;
}

Color4B Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color4B c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Image::copyFrom(const Image& source, int x, int y) {
    // The overlap in this picture's coordinates, ends exclusive: a source 10 wide at x = -3 on a
    // picture 5 wide gives x0 = 0 and x1 = min(5, 7) = 5.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width, x + source.width), y1 = std::min(height, y + source.height);
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int row = y0; row < y1; ++row) {
        // Subtracting x and y turns target coordinates back into source ones: with x = -3 and x0 =
        // 0, copying starts at source column 3.
        const uint8_t* from =
            source.rgba.data() +
            (static_cast<size_t>(row - y) * static_cast<size_t>(source.width) + static_cast<size_t>(x0 - x)) * 4;
        uint8_t* to =
            rgba.data() + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        std::memcpy(to, from, bytes);
    }
}

} // namespace stage
