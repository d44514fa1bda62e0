// XWD reader.
#include "XwdImage.h"

namespace desktoptest {
namespace {

// Needs four bytes from `at` on, which the caller has to ensure. Each goes through uint8_t first,
// since a signed char of 0x80 or more would spread ones over the higher bytes.
uint32_t be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// The 0..255 value of the channel under `mask`.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // Without a set bit the loop below would never find its shift, and `max` would be a zero
    // divisor.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The mask's own maximum scales to 255: mask 0xF800 gives shift 11 and max 31, so a field of
    // 16 becomes 16 * 255 / 31 = 131.
    uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

} // namespace

std::optional<RgbImage> readXwd(const std::string& b, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<RgbImage> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Covers every fixed field read below; the last one ends at byte 80.
    if (b.size() < 100) return fail("shorter than an XWD header");
    const uint32_t headerSize = be32(b, 0), version = be32(b, 4), format = be32(b, 8);
    const uint32_t width = be32(b, 16), height = be32(b, 20), byteOrder = be32(b, 28);
    const uint32_t bitsPerPixel = be32(b, 44), bytesPerLine = be32(b, 48), visualClass = be32(b, 52);
    const uint32_t redMask = be32(b, 56), greenMask = be32(b, 60), blueMask = be32(b, 64);
    const uint32_t colours = be32(b, 76);
    if (version != 7) return fail("not XWD version 7");
    if (format != 2) return fail("not a Z pixmap");
    if (visualClass != 4 && visualClass != 5) return fail("not a TrueColor or DirectColor visual");
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return fail("not 24 or 32 bits a pixel");
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return fail("unlikely size");
    const size_t bytesPerPixel = bitsPerPixel / 8;
    // With width at least 1, this also keeps bytesPerLine from being zero in the division below.
    if (bytesPerLine < width * bytesPerPixel) return fail("rows shorter than the width");
    const size_t dataStart = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    // dataStart is compared before the subtraction, which would otherwise wrap. Whole rows are
    // counted by division: 1000 bytes left at 400 a row hold 2, so a height of 3 fails.
    if (headerSize < 100 || dataStart > b.size() || (b.size() - dataStart) / bytesPerLine < height) {
        return fail("truncated");
    }

    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        // Steps by bytesPerLine, not by width, so padding at a row's end is skipped.
        const size_t row = dataStart + static_cast<size_t>(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (size_t i = 0; i < bytesPerPixel; ++i) {
                // Bytes 11 22 33 (hex) give 0x332211 with byte order 0, otherwise 0x112233.
                uint32_t byte = static_cast<uint8_t>(b[at + i]);
                // byte order 0: least significant byte first.
                pixel |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
            }
            image.pixels[static_cast<size_t>(y) * width + x] =
                channel(pixel, redMask) << 16 | channel(pixel, greenMask) << 8 | channel(pixel, blueMask);
        }
    }
    return image;
}

} // namespace desktoptest
