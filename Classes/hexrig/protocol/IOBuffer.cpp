// Storage management of the byte buffers. Allocation failures leave size 0, never an exception.
#include "hexrig/protocol/IOBuffer.h"

#include "hexrig/protocol/BufferAssert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A null result means either that no bytes were asked for or that the allocation failed, so
// callers compare with the size to tell the two apart.
unsigned char* AllocateZeroed(uint32_t size) {
    if (size == 0) return nullptr;
    return new (std::nothrow) unsigned char[size]();
}

} // namespace

IOBuffer::IOBuffer() = default;

IOBuffer::IOBuffer(uint32_t size) : IOBuffer(size, kEndianSmall) {}

IOBuffer::IOBuffer(uint32_t size, IO_Endian endian) : m_endian(endian) {
    m_data = AllocateZeroed(size);
    // The size follows the allocation's outcome, so after a failure every range check refuses
    // access instead of reaching a null pointer.
    m_size = m_data ? size : 0;
}

IOBuffer::~IOBuffer() { delete[] m_data; }

unsigned char* IOBuffer::GetData() const { return m_data; }

uint32_t IOBuffer::GetSize() const { return m_size; }

bool IOBuffer::SetSize(uint32_t size) {
    // The old bytes are not carried over, and they are gone even when the new allocation fails.
    delete[] m_data;
    m_data = AllocateZeroed(size);
    m_size = m_data ? size : 0;
    // The positions stay where they were unless the new storage is smaller than them.
    m_writePos = std::min(m_writePos, m_size);
    m_readPos = std::min(m_readPos, m_size);
    m_failed = false;
    return m_data != nullptr || size == 0;
}

void IOBuffer::SetEndian(IO_Endian endian) { m_endian = endian; }

IO_Endian IOBuffer::GetEndian() const { return m_endian; }

bool IOBuffer::Attach(const unsigned char* bytes, uint32_t len) {
    if (!bytes) return false;
    unsigned char* copy = AllocateZeroed(len);
    if (len && !copy) {
        Detach(true);
        return false;
    }
    // Copying before the old storage is freed lets `bytes` point into this buffer's own storage.
    if (len) std::memcpy(copy, bytes, len);
    delete[] m_data;
    m_data = copy;
    m_size = len;
    m_writePos = 0;
    m_readPos = 0;
    m_failed = false;
    return true;
}

// With `release` false the caller must have taken the pointer from GetData() first, since no
// member refers to it afterwards.
void IOBuffer::Detach(bool release) {
    if (release) delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_writePos = 0;
    m_readPos = 0;
    m_failed = false;
}

uint32_t IOBuffer::GetPos() const { return 0; }

bool IOBuffer::SetPos(uint32_t) { return false; }

bool IOBuffer::Skip(uint32_t) { return false; }

void IOBuffer::Clear() {
    m_writePos = 0;
    m_readPos = 0;
    m_failed = false;
    if (m_data) std::memset(m_data, 0, m_size);
}

unsigned char* IOBuffer::GetCurAddr() const { return nullptr; }

void IOBuffer::Fail(const char* message, const char* file, const char* operation, int line) {
    m_failed = true;
    ReportBufferAssert(message, file, operation, line);
}

// Positions and the failure flag stay as they are and the added tail is zero, but addresses taken
// earlier from GetData() or GetCurAddr() no longer hold.
bool IOBuffer::Grow(uint32_t size) {
    if (size <= m_size) return true;
    unsigned char* bigger = AllocateZeroed(size);
    if (!bigger) return false;
    if (m_size) std::memcpy(bigger, m_data, m_size);
    delete[] m_data;
    m_data = bigger;
    m_size = size;
    return true;
}
