// Encoding of the data-file fields.
#include "common/DataWriter.h"

namespace kavtools {

// Appends every field to one buffer, high byte first and without tags, so a reader must know the
// order of the calls.
void DataWriter::putShort(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    bytes_ += static_cast<char>(u >> 8);
    bytes_ += static_cast<char>(u & 0xFF);
}

void DataWriter::putInt(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>((u >> shift) & 0xFF);
}

bool DataWriter::putString(std::string_view s) {
    if (s.size() >= 65536) return false;
    if (s.size() <= 127) {
        bytes_ += static_cast<char>(s.size());
    } else {
        // Short lengths stop at 127, so 0xFF cannot be mistaken for one; 300 bytes get the prefix
        // FF 01 2C.
        bytes_ += static_cast<char>(0xFF);
        bytes_ += static_cast<char>(s.size() >> 8);
        bytes_ += static_cast<char>(s.size() & 0xFF);
    }
    bytes_.append(s);
    return true;
}

} // namespace kavtools
