// Request packets: the header is reserved at construction and written when the bytes are taken.
#include "hexrig/protocol/SendPackage.h"

#include <algorithm>

// A capacity of 3 still gives 8 bytes, so the header always has its place when the allocation
// succeeds.
SendPackage::SendPackage(uint32_t capacity, IO_Endian endian) : m_buffer(std::max(capacity, kHeaderSize), endian) {
    m_buffer.SetGrowLimit(kMaxPacketSize);
    if (m_buffer.GetData()) m_buffer.SetPos(kHeaderSize);
}

SendPackage::~SendPackage() = default;

void SendPackage::SetOrder(short order) { m_order = order; }

void SendPackage::SetStatus(short status) { m_status = status; }

void SendPackage::SetCommand(short command) { m_command = command; }

short SendPackage::GetCommand() const { return m_command; }

uint32_t SendPackage::GetDataSize() const { return m_buffer.GetData() ? m_buffer.GetPos() : 0; }

WriteBuffer* SendPackage::GetBuffer() { return &m_buffer; }

unsigned char* SendPackage::GetData() {
    if (!m_buffer.GetData()) return nullptr;
    m_length = static_cast<short>(GetDataSize());
    // These writes name their position, so the write position stays behind the last body field and
    // GetData() can be called again after more fields are appended.
    m_buffer.Write(0u, m_length);
    m_buffer.Write(2u, m_command);
    m_buffer.Write(4u, m_status);
    m_buffer.Write(6u, m_order);
    return m_buffer.GetData();
}

bool SendPackage::IsComplete() const {
    // The size test matters when the requested capacity itself exceeds the limit, because the grow
    // limit does not cap the initial storage.
    return m_buffer.GetData() && !m_buffer.HasFailed() && GetDataSize() <= kMaxPacketSize;
}
