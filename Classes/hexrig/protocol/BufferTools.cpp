// Conversions are written byte by byte, so they give the same result on any processor.
#include "hexrig/protocol/BufferTools.h"

#include <bit>

// Reverses the bytes of values and builds values from raw bytes in either order. Floats go through
// the int versions by bit pattern, without numeric conversion. The read functions get no length,
// so the caller must ensure that 4 bytes, or 2 for a short, are there.
int BufferTools::BigIntSwap(int value) {
    uint32_t v = static_cast<uint32_t>(value);
    // 0x12345678 becomes 0x78563412; the masks remove the neighbouring bytes that shift along with
    // the two middle ones.
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    return static_cast<int>(v);
}

short BufferTools::BigShortSwap(short value) {
    uint16_t v = static_cast<uint16_t>(value);
    // The shift is done in int, so 0x1234 gives 0x123412 before the cast cuts it to 0x3412.
    return static_cast<short>(static_cast<uint16_t>((v >> 8) | (v << 8)));
}

float BufferTools::BigFloatSwap(float value) { return std::bit_cast<float>(BigIntSwap(std::bit_cast<int>(value))); }

int BufferTools::BigIntRead(const unsigned char* b) {
    return static_cast<int>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

short BufferTools::BigShortRead(const unsigned char* b) {
    // Bytes FF FE form 0xFFFE, which becomes -2.
    return static_cast<short>(static_cast<uint16_t>((b[0] << 8) | b[1]));
}

float BufferTools::BigFloatRead(const unsigned char* b) { return std::bit_cast<float>(BigIntRead(b)); }

int BufferTools::SmallIntRead(const unsigned char* b) {
    return static_cast<int>((uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[0]));
}

short BufferTools::SmallShortRead(const unsigned char* b) {
    return static_cast<short>(static_cast<uint16_t>((b[1] << 8) | b[0]));
}

float BufferTools::SmallFloatRead(const unsigned char* b) { return std::bit_cast<float>(SmallIntRead(b)); }
