// Appends numbers and string fields at the write position, or patches them at a given position.
// A write that does not fit writes nothing, is reported ("Buffer full") and marks the buffer failed.
#pragma once
#include "hexrig/protocol/IOBuffer.h"

class WriteBuffer : public IOBuffer {
public:
    using IOBuffer::IOBuffer;
    ~WriteBuffer() override;

    // The write position.
    uint32_t GetPos() const override;
    // Moves the write position; refused beyond the size.
    bool SetPos(uint32_t pos) override;
    // Advances the write position by `count` bytes; refused beyond the size.
    bool Skip(uint32_t count) override;
    // Address of the byte at the write position (null without storage).
    unsigned char* GetCurAddr() const override;

    // Lets appends enlarge the storage up to `limit` bytes in all (0: the size is fixed).
    void SetGrowLimit(uint32_t limit) { m_growLimit = limit; }

    // Append at the write position and advance; multi-byte values in the buffer's order.
    void Write(unsigned char value);
    void Write(char value);
    void Write(short value);
    void Write(unsigned short value);
    void Write(int value);
    void Write(unsigned int value);
    void Write(float value);
    // Appends a string field: a length byte (or 0xFF and a 16-bit length from 128 bytes on), then
    // the bytes without terminator. Null writes the empty field; over 65535 bytes is refused.
    void Write(const char* text);

    // Patch at `pos` without moving the write position.
    void Write(uint32_t pos, unsigned char value);
    void Write(uint32_t pos, char value);
    void Write(uint32_t pos, short value);
    void Write(uint32_t pos, unsigned short value);
    void Write(uint32_t pos, int value);
    void Write(uint32_t pos, unsigned int value);
    void Write(uint32_t pos, float value);

private:
    // True when `count` more bytes fit at the write position, enlarging the storage if allowed.
    bool Room(uint32_t count);
    void Put16(unsigned char* at, uint16_t value) const;
    void Put32(unsigned char* at, uint32_t value) const;
    void Append16(uint16_t value, const char* operation, int line);
    void Append32(uint32_t value, const char* operation, int line);
    void Patch16(uint32_t pos, uint16_t value, const char* operation, int line);
    void Patch32(uint32_t pos, uint32_t value, const char* operation, int line);
    void Append8(unsigned char value, const char* operation, int line);
    void Patch8(uint32_t pos, unsigned char value, const char* operation, int line);

    uint32_t m_growLimit = 0;
};
