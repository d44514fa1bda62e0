// Storage shared by the write and read buffers: the bytes, their size, the two positions and the
// byte order of multi-byte fields. Both positions always lie within 0 .. size.
#pragma once
#include <cstdint>

enum IO_Endian : int32_t {
    kEndianBig = 0,   // most significant byte first: every packet and data file
    kEndianSmall = 1, // least significant byte first
};

class IOBuffer {
public:
    // No storage, size 0, little-endian.
    IOBuffer();
    // Zero-filled storage of `size` bytes (size 0 when it cannot be had).
    explicit IOBuffer(uint32_t size);
    IOBuffer(uint32_t size, IO_Endian endian);
    IOBuffer(const IOBuffer&) = delete;
    IOBuffer& operator=(const IOBuffer&) = delete;

    // Releases the storage.
    virtual ~IOBuffer();
    // The storage, may be null.
    virtual unsigned char* GetData() const;
    // Number of bytes of storage.
    virtual uint32_t GetSize() const;
    // Replaces the storage by `size` zero-filled bytes; false (and size 0) when it cannot be had.
    virtual bool SetSize(uint32_t size);
    // Sets the byte order of multi-byte fields.
    virtual void SetEndian(IO_Endian endian);
    // The byte order of multi-byte fields.
    virtual IO_Endian GetEndian() const;
    // Copies `len` bytes into new storage and rewinds both positions; false for null bytes.
    virtual bool Attach(const unsigned char* bytes, uint32_t len);
    // Gives up the storage (freed when `release`, else left to whoever holds the pointer).
    virtual void Detach(bool release);
    // The position the derived buffer works at; 0 here.
    virtual uint32_t GetPos() const;
    // Moves that position; does nothing here.
    virtual bool SetPos(uint32_t pos);
    // Advances that position; does nothing here.
    virtual bool Skip(uint32_t count);
    // Rewinds both positions and zero-fills the storage.
    virtual void Clear();
    // Address of the byte at that position; null here.
    virtual unsigned char* GetCurAddr() const;

    // True once a check has failed since the storage was last attached, sized or cleared.
    bool HasFailed() const { return m_failed; }

protected:
    // Logs a failed check and remembers the failure.
    void Fail(const char* message, const char* file, const char* operation, int line);
    // True when `count` bytes lie between `pos` and the end (overflow-free).
    bool Fits(uint32_t pos, uint32_t count) const { return pos <= m_size && count <= m_size - pos; }
    // Replaces the storage by a larger copy of it; false when it cannot be had (nothing changes).
    bool Grow(uint32_t size);

    unsigned char* m_data = nullptr;
    uint32_t m_writePos = 0;
    uint32_t m_readPos = 0;
    uint32_t m_size = 0;
    IO_Endian m_endian = kEndianSmall;
    bool m_failed = false;
};
