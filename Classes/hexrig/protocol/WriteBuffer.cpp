// Writes are all or nothing: the check comes first, then every byte of the field.
#include "hexrig/protocol/WriteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr const char* kBufferFull = "Buffer full";
constexpr uint32_t kLongStringLimit = 0xFFFF; // the long form carries a 16-bit length
} // namespace

WriteBuffer::~WriteBuffer() = default;

uint32_t WriteBuffer::GetPos() const { return m_writePos; }

// Unlike the read buffer, a refused move leaves the position where it was.
bool WriteBuffer::SetPos(uint32_t pos) {
    if (pos > m_size) {
        Fail("pos bigger than buffer size", __FILE__, __func__, __LINE__);
        return false;
    }
    m_writePos = pos;
    return true;
}

// Skipped bytes keep what the storage already holds, which is zero where nothing has been written.
bool WriteBuffer::Skip(uint32_t count) {
    if (!Room(count)) {
        Fail("Skip out of the buffer ranger", __FILE__, __func__, __LINE__);
        return false;
    }
    m_writePos += count;
    return true;
}

unsigned char* WriteBuffer::GetCurAddr() const { return m_data ? m_data + m_writePos : nullptr; }

// Makes sure `count` bytes fit at the write position, growing the storage if allowed. A grow limit
// of 0 means a fixed size.
bool WriteBuffer::Room(uint32_t count) {
    if (Fits(m_writePos, count)) return true;
    // The count is compared with the limit first, so that the subtraction after it cannot wrap
    // around.
    if (m_growLimit == 0 || count > m_growLimit || m_writePos > m_growLimit - count) return false;
    uint32_t needed = m_writePos + count;
    // Doubling keeps repeated appends from copying the storage each time. With a limit of 32767, a
    // full 8-byte buffer grows to 64 and a 100-byte one to 200, but 20000 bytes go straight to
    // 32767, since doubling would pass it.
    uint32_t doubled = m_size > m_growLimit / 2 ? m_growLimit : std::max<uint32_t>(m_size * 2, 64);
    return Grow(std::min(m_growLimit, std::max(needed, doubled)));
}

// For 0x0102 big-endian order stores 01 02, little-endian order 02 01.
void WriteBuffer::Put16(unsigned char* at, uint16_t v) const {
    if (m_endian == kEndianBig) {
        at[0] = static_cast<unsigned char>(v >> 8);
        at[1] = static_cast<unsigned char>(v);
    } else {
        at[0] = static_cast<unsigned char>(v);
        at[1] = static_cast<unsigned char>(v >> 8);
    }
}

void WriteBuffer::Put32(unsigned char* at, uint32_t v) const {
    for (int i = 0; i < 4; ++i) {
        // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24, so 0x01020304 is
        // stored as 01 02 03 04 or 04 03 02 01.
        int shift = m_endian == kEndianBig ? 24 - 8 * i : 8 * i;
        at[i] = static_cast<unsigned char>(v >> shift);
    }
}

// When there is no room the position does not move and the failure is remembered, so a lost field
// shows later in HasFailed() even if shorter fields after it still fit.
void WriteBuffer::Append8(unsigned char value, const char* operation, int line) {
    if (!Room(1)) return Fail(kBufferFull, __FILE__, operation, line);
    m_data[m_writePos++] = value;
}

void WriteBuffer::Append16(uint16_t value, const char* operation, int line) {
    if (!Room(2)) return Fail(kBufferFull, __FILE__, operation, line);
    // The address is formed after Room(), which may have replaced the storage.
    Put16(m_data + m_writePos, value);
    m_writePos += 2;
}

void WriteBuffer::Append32(uint32_t value, const char* operation, int line) {
    if (!Room(4)) return Fail(kBufferFull, __FILE__, operation, line);
    Put32(m_data + m_writePos, value);
    m_writePos += 4;
}

// The patch functions overwrite bytes in existing storage: they never grow it or move the write
// position, and their bound is the storage size, not the amount written so far.
void WriteBuffer::Patch8(uint32_t pos, unsigned char value, const char* operation, int line) {
    if (!Fits(pos, 1)) return Fail(kBufferFull, __FILE__, operation, line);
    m_data[pos] = value;
}

void WriteBuffer::Patch16(uint32_t pos, uint16_t value, const char* operation, int line) {
    if (!Fits(pos, 2)) return Fail(kBufferFull, __FILE__, operation, line);
    Put16(m_data + pos, value);
}

void WriteBuffer::Patch32(uint32_t pos, uint32_t value, const char* operation, int line) {
    if (!Fits(pos, 4)) return Fail(kBufferFull, __FILE__, operation, line);
    Put32(m_data + pos, value);
}

// The argument's type decides the field's width, so changing a caller's variable from short to int
// turns 2 bytes into 4 and shifts every later field. Casts to unsigned keep the bits: the short -2
// is stored as 0xFFFE.
void WriteBuffer::Write(unsigned char value) { Append8(value, __func__, __LINE__); }
void WriteBuffer::Write(char value) { Append8(static_cast<unsigned char>(value), __func__, __LINE__); }
void WriteBuffer::Write(short value) { Append16(static_cast<uint16_t>(value), __func__, __LINE__); }
void WriteBuffer::Write(unsigned short value) { Append16(value, __func__, __LINE__); }
void WriteBuffer::Write(int value) { Append32(static_cast<uint32_t>(value), __func__, __LINE__); }
void WriteBuffer::Write(unsigned int value) { Append32(value, __func__, __LINE__); }
void WriteBuffer::Write(float value) { Append32(std::bit_cast<uint32_t>(value), __func__, __LINE__); }

// Null is written like the empty string, as a single zero byte.
void WriteBuffer::Write(const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    // Tested while the length is still a size_t, so that the narrowing casts below lose nothing.
    if (n > kLongStringLimit) return Fail(kBufferFull, __FILE__, __func__, __LINE__);
    // The short form ends at 127 because the reader takes the length byte as signed. 127
    // characters take 128 bytes in all, 128 characters take 131.
    uint32_t prefix = n < 128 ? 1 : 3;
    uint32_t field = prefix + static_cast<uint32_t>(n);
    // Room for prefix and text is obtained in one step, so a string that does not fit leaves no
    // stray prefix behind.
    if (!Room(field)) return Fail(kBufferFull, __FILE__, __func__, __LINE__);
    unsigned char* at = m_data + m_writePos;
    if (n < 128) {
        at[0] = static_cast<unsigned char>(n);
    } else {
        at[0] = 0xFF;
        Put16(at + 1, static_cast<uint16_t>(n));
    }
    if (n) std::memcpy(at + prefix, text, n);
    m_writePos += field;
}

// These overloads take the position first and overwrite in place, as SendPackage::GetData() does
// to fill in the header once the body length is known.
void WriteBuffer::Write(uint32_t pos, unsigned char value) { Patch8(pos, value, __func__, __LINE__); }
void WriteBuffer::Write(uint32_t pos, char value) {
    Patch8(pos, static_cast<unsigned char>(value), __func__, __LINE__);
}
void WriteBuffer::Write(uint32_t pos, short value) { Patch16(pos, static_cast<uint16_t>(value), __func__, __LINE__); }
void WriteBuffer::Write(uint32_t pos, unsigned short value) { Patch16(pos, value, __func__, __LINE__); }
void WriteBuffer::Write(uint32_t pos, int value) { Patch32(pos, static_cast<uint32_t>(value), __func__, __LINE__); }
void WriteBuffer::Write(uint32_t pos, unsigned int value) { Patch32(pos, value, __func__, __LINE__); }
void WriteBuffer::Write(uint32_t pos, float value) { Patch32(pos, std::bit_cast<uint32_t>(value), __func__, __LINE__); }
