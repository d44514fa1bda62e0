// One request packet: an 8-byte header (length, command, status, order; signed 16-bit each) and
// the body fields appended to its write buffer. The storage grows when the fields need more room
// than the capacity asked for, up to the largest length the header can carry.
#pragma once
#include "hexrig/protocol/WriteBuffer.h"

class SendPackage {
public:
    // Largest packet whose length fits the signed 16-bit header field.
    static constexpr uint32_t kMaxPacketSize = 32767;
    static constexpr uint32_t kHeaderSize = 8;

    // Zero-filled storage of `capacity` bytes (at least the header); the body starts at byte 8.
    SendPackage(uint32_t capacity, IO_Endian endian);
    SendPackage(const SendPackage&) = delete;
    SendPackage& operator=(const SendPackage&) = delete;
    virtual ~SendPackage();

    // Header values (requests set only the command; status and order stay 0).
    virtual void SetOrder(short order);
    virtual void SetStatus(short status);
    virtual void SetCommand(short command);
    // The command number.
    virtual short GetCommand() const;
    // Bytes written so far, header included; 0 without storage.
    virtual uint32_t GetDataSize() const;
    // The buffer the body fields are appended to.
    virtual WriteBuffer* GetBuffer();
    // Writes the header (length = GetDataSize()) and returns the bytes; null without storage.
    virtual unsigned char* GetData();

    // True when every field was written and the packet fits the header's length field; a packet
    // that is not complete must not be sent.
    bool IsComplete() const;

private:
    WriteBuffer m_buffer;
    short m_length = 0;
    short m_command = 0;
    short m_status = 0;
    short m_order = 0;
};
