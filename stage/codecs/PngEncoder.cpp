// PNG files through libpng's in-memory writer.
#include "stage/codecs/PngEncoder.h"

#include <png.h>

#include <limits>
#include <memory>
#include <new>

namespace stage {

std::optional<std::string> encodePng(int width, int height, const uint8_t* rgba, size_t stride, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba || stride < static_cast<size_t>(width) * 4 ||
        stride > static_cast<size_t>(std::numeric_limits<png_int_32>::max())) {
        if (error) *error = "no picture to write";
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // libpng counts the row stride in components: bytes, for 8-bit RGBA.
    const auto components = static_cast<png_int_32>(stride);
    // Room for the largest file the picture can make; only the pages written are ever touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) {
        if (error) *error = "out of memory";
        return std::nullopt;
    }
    if (!png_image_write_to_memory(&image, buffer.get(), &size, 0, rgba, components, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return std::string(buffer.get(), size);
}

} // namespace stage
