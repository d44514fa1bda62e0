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

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The decoder copies empty runs from or to a buffer it has not allocated yet (an empty data chunk
// before any other): a copy of nothing, but one the C library may assume never has a null side.
inline void* copyBytes(void* to, const void* from, size_t count) { return count ? std::memcpy(to, from, count) : to; }

} // namespace

#define memcpy copyBytes
// The decoder's state starts zeroed: a JPEG whose scan names a Huffman table it never defined is
// then decoded from an empty table (every code reads as the first symbol, taking no bits) instead
// of from whatever the memory held, which sent the table lookups far outside the tables.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb/stb_image.h>
#undef memcpy

#include "stage/render/PictureDecoder.h"

namespace stage {
namespace {

// True when every Huffman table of a JPEG holds at most the 256 codes a table has room for. The
// decoder trusts a table's code counts and writes past its tables when they add up to more, so
// such a file is refused before it is decoded. Every 0xFF 0xC4 in the file is read as the table
// segment it may be, the way the decoder reads one (its tables in turn until its length is used,
// zeros past the end of the bytes): in coded data 0xFF is only ever followed by 0x00 or a marker,
// and a real file's tables always fit, so only broken or hostile files are refused.
bool huffmanTablesFit(const std::vector<uint8_t>& bytes) {
    auto byteAt = [&](size_t at) -> size_t { return at < bytes.size() ? bytes[at] : 0; };
    for (size_t marker = 0; marker + 1 < bytes.size(); ++marker) {
        if (bytes[marker] != 0xFF || bytes[marker + 1] != 0xC4) continue;
        size_t at = marker + 2;
        long left = static_cast<long>(byteAt(at) << 8 | byteAt(at + 1)) - 2;
        at += 2;
        while (left > 0 && at < bytes.size()) {
            const size_t kind = byteAt(at);
            if ((kind >> 4) > 1 || (kind & 15) > 3) break; // the decoder refuses it
            size_t codes = 0;
            for (size_t i = 1; i <= 16; ++i) codes += byteAt(at + i);
            if (codes > 256) return false;
            at += 17 + codes;
            left -= static_cast<long>(17 + codes);
        }
    }
    return true;
}

} // namespace

std::optional<Image> decodePicture(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no picture bytes";
        return std::nullopt;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && !huffmanTablesFit(bytes)) {
        if (error) *error = "bad Huffman table";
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
