// Writing pictures as PNG files (screenshots, the window's last frame).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace stage {

// The bytes of a PNG file of a width × height RGBA picture (straight alpha, rows from the top,
// `stride` bytes apart); nothing, with the reason in `error` (may be null), when it cannot be made.
std::optional<std::string> encodePng(int width, int height, const uint8_t* rgba, size_t stride, std::string* error);

} // namespace stage
