// Picture decoding through stb_image: the phone profile's picture back end (PNG and JPEG).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <cstring>
#include <limits>

#include "stage/render/PictureDecoder.h"

namespace stage {

// Decodes an in-memory PNG or JPEG into an RGBA image, or returns nullopt and fills the error text
// if the caller gave a place for it.
std::optional<Image> decodePicture(const std::vector<uint8_t>& bytes, std::string* error) {
    // The decoder takes its length as an int, so larger input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no picture bytes";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 forces four channels whatever the source has.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason();
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    // Copied before the free; 2 x 3 pixels take 24 bytes.
    image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

} // namespace stage
