// Byte-order conversions of 16-bit, 32-bit and float values, and reads of them from raw bytes.
#pragma once
#include <cstdint>

class BufferTools {
public:
    // The value with its bytes reversed.
    static int BigIntSwap(int value);
    static short BigShortSwap(short value);
    // The float with the bytes of its 32-bit pattern reversed.
    static float BigFloatSwap(float value);
    // The value unchanged (the devices' own order is little-endian).
    static int SmallIntSwap(int value) { return value; }
    static short SmallShortSwap(short value) { return value; }
    static float SmallFloatSwap(float value) { return value; }

    // A 32-bit, 16-bit or float value from 4, 2 or 4 bytes, most significant byte first.
    static int BigIntRead(const unsigned char* bytes);
    static short BigShortRead(const unsigned char* bytes);
    static float BigFloatRead(const unsigned char* bytes);
    // The same, least significant byte first.
    static int SmallIntRead(const unsigned char* bytes);
    static short SmallShortRead(const unsigned char* bytes);
    static float SmallFloatRead(const unsigned char* bytes);
};
