// The fields of one request packet, read in order. A field that is missing, cut short, longer than
// allowed or holding a zero byte marks the request malformed; the dispatcher then sends an error
// answer whatever the handler did, so handlers read every field first and act afterwards.
#pragma once
#include <cstdint>
#include <string>

class RecvPackage;

namespace kav::server {

// Longest string field accepted unless a handler asks for less (bytes).
inline constexpr uint32_t kMaxStringField = 1024;

class Request {
public:
    explicit Request(RecvPackage& package) : package_(package) {}

    // The request's command number.
    int command() const;
    // A string field of at most `maxBytes` bytes.
    std::string readString(uint32_t maxBytes = kMaxStringField);
    // A one-byte field, signed.
    int readChar();
    // A 16-bit field, signed.
    int readShort();
    // A 32-bit field, signed.
    int readInt();
    // Marks the request malformed (a field decoded but holds a value the command cannot take).
    void reject() { rejected_ = true; }
    // True once any field failed to decode or the request was rejected.
    bool failed() const;

private:
    RecvPackage& package_;
    bool rejected_ = false;
};

} // namespace kav::server
