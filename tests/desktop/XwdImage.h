// Reading the X window dump that `xwd` writes (TrueColor Z pixmaps, 24 or 32 bits a pixel), enough
// to look at a screenshot of a whole X display.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktoptest {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows from the top
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The picture in an XWD file's bytes; nothing (with `error`) when it is not one this can read.
std::optional<RgbImage> readXwd(const std::string& bytes, std::string* error);

} // namespace desktoptest
