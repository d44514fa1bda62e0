// Reads check first that the whole field is there; a failed read goes to the end of the buffer
// ("sticky end") so that no value is decoded from the middle of a field afterwards.
#include "hexrig/protocol/ReadBuffer.h"

#include "hexrig/protocol/BufferTools.h"

#include <cstring>

namespace {
constexpr const char* kReadPastEnd = "OutPos reach buffer lastest";
} // namespace

ReadBuffer::~ReadBuffer() = default;

uint32_t ReadBuffer::GetPos() const { return m_readPos; }

// A successful move does not clear an earlier failure, so IsExhausted() stays true even after
// moving back to valid bytes.
bool ReadBuffer::SetPos(uint32_t pos) {
    if (pos > m_size) {
        Fail("pos bigger than buffer size", __FILE__, __func__, __LINE__);
        m_readPos = m_size;
        return false;
    }
    m_readPos = pos;
    return true;
}

bool ReadBuffer::Skip(uint32_t count) {
    if (!Fits(m_readPos, count)) {
        Fail("Skip out of the buffer ranger", __FILE__, __func__, __LINE__);
        m_readPos = m_size;
        return false;
    }
    m_readPos += count;
    return true;
}

// At the end of the data this is the address one past the last byte, which must not be read.
unsigned char* ReadBuffer::GetCurAddr() const { return m_data ? m_data + m_readPos : nullptr; }

// Only checks, so the caller advances the position itself. The operation and line come from the
// caller, so that the report names the read that failed.
bool ReadBuffer::Take(uint32_t count, const char* operation, int line) {
    if (Fits(m_readPos, count)) return true;
    Fail(kReadPastEnd, __FILE__, operation, line);
    m_readPos = m_size;
    return false;
}

char ReadBuffer::GetChar() {
    if (!Take(1, __func__, __LINE__)) return 0;
    return static_cast<char>(m_data[m_readPos++]);
}

short ReadBuffer::GetShort() {
    if (!Take(2, __func__, __LINE__)) return 0;
    const unsigned char* at = m_data + m_readPos;
    // The position moves on before decoding; `at` still holds the start of the field.
    m_readPos += 2;
    return m_endian == kEndianBig ? BufferTools::BigShortRead(at) : BufferTools::SmallShortRead(at);
}

int ReadBuffer::GetInt() {
    if (!Take(4, __func__, __LINE__)) return 0;
    const unsigned char* at = m_data + m_readPos;
    m_readPos += 4;
    return m_endian == kEndianBig ? BufferTools::BigIntRead(at) : BufferTools::SmallIntRead(at);
}

float ReadBuffer::GetFloat() {
    if (!Take(4, __func__, __LINE__)) return 0.0f;
    const unsigned char* at = m_data + m_readPos;
    m_readPos += 4;
    return m_endian == kEndianBig ? BufferTools::BigFloatRead(at) : BufferTools::SmallFloatRead(at);
}

// The first byte selects the form: 03 41 42 43 gives "ABC" and moves 4 bytes, while FF 00 C8 in
// big-endian order announces 200 bytes of text.
std::string ReadBuffer::GetString() {
    if (!Take(1, __func__, __LINE__)) return std::string();
    // The explicit signed cast makes 0xFF compare equal to -1 on platforms where plain char is
    // unsigned too.
    int lengthByte = static_cast<signed char>(m_data[m_readPos++]);
    if (lengthByte == 0) return std::string();
    uint32_t length;
    if (lengthByte == -1) {
        // Checked here because GetShort() returns 0 for a cut-off length, which would look like a
        // valid empty field.
        if (!Take(2, __func__, __LINE__)) return std::string();
        // Going through uint16_t keeps long lengths positive: 0x9C40 arrives as -25536 and becomes
        // 40000.
        length = static_cast<uint16_t>(GetShort());
    } else if (lengthByte < 0) {
        // 0x80 .. 0xFE: no writer produces these, so the field is damaged.
        Fail(kReadPastEnd, __FILE__, __func__, __LINE__);
        m_readPos = m_size;
        return std::string();
    } else {
        length = static_cast<uint32_t>(lengthByte);
    }
    if (!Take(length, __func__, __LINE__)) return std::string();
    const char* field = reinterpret_cast<const char*>(m_data + m_readPos);
    m_readPos += length;
    // A zero byte inside the field ends the text there.
    const void* zero = std::memchr(field, 0, length);
    // A 5-byte field holding "AB", a zero and "CD" yields "AB", although the position has already
    // moved past all 5 bytes.
    size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : length;
    return std::string(field, textLength);
}
