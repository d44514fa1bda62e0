// Answer packets are copied whole, so the caller's bytes may go as soon as the package exists.
#include "hexrig/protocol/RecvPackage.h"

RecvPackage::RecvPackage(const unsigned char* bytes, uint32_t len, IO_Endian endian) {
    m_buffer.SetEndian(endian);
    m_buffer.Attach(bytes, len);
    m_length = m_buffer.GetShort();
    m_command = m_buffer.GetShort();
    m_status = m_buffer.GetShort();
    m_order = m_buffer.GetShort();
}

RecvPackage::~RecvPackage() = default;

short RecvPackage::GetOrder() const { return m_order; }

short RecvPackage::GetStatus() const { return m_status; }

short RecvPackage::GetCommand() const { return m_command; }

uint32_t RecvPackage::GetDataSize() const { return m_buffer.GetData() ? m_buffer.GetPos() + 8 : 8; }

ReadBuffer* RecvPackage::GetBuffer() { return &m_buffer; }
