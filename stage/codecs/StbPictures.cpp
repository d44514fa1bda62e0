// Picture decoding through stb_image (PNG and JPEG), compiled into the program: no image library
// and none of the codecs such libraries pull in is loaded to read the game's pictures.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
// A side longer than this is more than our renderers take as one texture: such a file is refused
// before its pixels are allocated.
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

#include <cstring>
#include <limits>

#include "stage/render/PictureDecoder.h"

namespace stage {

std::optional<Image> decodePicture(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no picture bytes";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason();
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

} // namespace stage
