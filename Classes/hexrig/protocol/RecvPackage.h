// One answer packet: a copy of the received bytes with the four header values read from them.
// The read position then stands at the first body field.
#pragma once
#include "hexrig/protocol/ReadBuffer.h"

class RecvPackage {
public:
    // Copies `len` bytes and reads the header; a packet shorter than 8 bytes reads as zeros.
    RecvPackage(const unsigned char* bytes, uint32_t len, IO_Endian endian);
    RecvPackage(const RecvPackage&) = delete;
    RecvPackage& operator=(const RecvPackage&) = delete;
    virtual ~RecvPackage();

    // Header values as received (0 when the answer was too short for them).
    virtual short GetOrder() const;
    virtual short GetStatus() const;
    virtual short GetCommand() const;
    // The read position plus 8 (8 without storage).
    virtual uint32_t GetDataSize() const;
    // The buffer the body fields are read from, in order.
    virtual ReadBuffer* GetBuffer();

    // The total length the header claims (header included).
    short GetLength() const { return m_length; }

private:
    ReadBuffer m_buffer;
    short m_length = 0;
    short m_command = 0;
    short m_status = 0;
    short m_order = 0;
};
