// The answer packets the screens' fuzz targets feed: any bytes made into an answer of one command.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

// The header of `command` with a status taken from the input's first byte (0 to 7, else 0), then
// the input itself, cut to what one packet can hold.
inline std::vector<uint8_t> AnswerPacket(short command, const uint8_t* data, size_t size) {
    const size_t n = std::min<size_t>(size, 32000);
    const short status = n > 0 && data[0] < 8 ? data[0] : 0;
    const short length = static_cast<short>(n + 8);
    std::vector<uint8_t> bytes = {uint8_t(length >> 8),
                                  uint8_t(length),
                                  uint8_t(command >> 8),
                                  uint8_t(command),
                                  uint8_t(status >> 8),
                                  uint8_t(status),
                                  0,
                                  0};
    bytes.insert(bytes.end(), data, data + n);
    return bytes;
}

} // namespace fuzzing
