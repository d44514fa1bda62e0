// Reads numbers and string fields back in order from the read position.
// A read whose bytes are not all there is reported ("OutPos reach buffer lastest"), returns 0 or an
// empty string and leaves the read position at the end, so every later read fails too.
#pragma once
#include "hexrig/protocol/IOBuffer.h"

#include <string>

class ReadBuffer : public IOBuffer {
public:
    using IOBuffer::IOBuffer;
    ~ReadBuffer() override;

    // The read position.
    uint32_t GetPos() const override;
    // Moves the read position; beyond the size it is refused and the position goes to the end.
    bool SetPos(uint32_t pos) override;
    // Advances the read position; beyond the size it is refused and the position goes to the end.
    bool Skip(uint32_t count) override;
    // Address of the byte at the read position (null without storage).
    unsigned char* GetCurAddr() const override;

    // One byte as a signed value (-128 .. 127).
    char GetChar();
    // Signed 16-bit value in the buffer's order.
    short GetShort();
    // Signed 32-bit value in the buffer's order.
    int GetInt();
    // IEEE 754 single-precision value in the buffer's order.
    float GetFloat();
    // A string field; ends at a zero byte inside the field, but the position moves past all of it.
    // A length byte 0x80 .. 0xFE is malformed: empty result and the position goes to the end.
    std::string GetString();

    // Bytes left between the read position and the end.
    uint32_t GetRemaining() const { return m_size - m_readPos; }
    // True when nothing more can be read: the end is reached or a read has failed.
    bool IsExhausted() const { return m_readPos >= m_size || m_failed; }

private:
    // Checks that `count` bytes are there; otherwise reports, goes to the end and returns false.
    bool Take(uint32_t count, const char* operation, int line);
};
