// Big-endian writer of the game's data files: 16/32-bit numbers and length-prefixed UTF-8 strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kavtools {

class DataWriter {
public:
    // Appends a signed 16-bit big-endian number.
    void putShort(int16_t v);
    // Appends a signed 32-bit big-endian number.
    void putInt(int32_t v);
    // Appends a string field: one length byte 0..127, or 0xFF and a 16-bit length; no terminator.
    // False (nothing written) for strings of 65536 bytes or more.
    bool putString(std::string_view s);
    // The bytes written so far.
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace kavtools
