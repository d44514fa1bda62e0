// Turning the bytes of a picture file (PNG, JPEG) into pixels: stb_image (stage/codecs/), in
// every profile.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage/render/Image.h"

namespace stage {

// The pixels of the picture in `bytes`; nothing (with the reason in `error`, may be null) when the
// bytes are not a picture the decoder knows.
std::optional<Image> decodePicture(const std::vector<uint8_t>& bytes, std::string* error);

} // namespace stage
