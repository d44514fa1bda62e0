// Request packets sized for their fields.
#include "hexrig/protocol/RequestPackage.h"

#include <algorithm>
#include <cstring>

namespace {
// The write buffer's string field: a 1-byte length below 128 bytes, else 0xFF and a 16-bit length.
size_t stringField(size_t length) { return (length < 128 ? 1 : 3) + length; }
} // namespace

SendPackage* NewRequest(short command, size_t bodyBytes) {
    // Never more storage than a packet can carry: fields beyond it fail to write, and the
    // transport refuses the packet as incomplete instead of sending it cut short.
    const size_t capacity = std::min<size_t>(SendPackage::kHeaderSize + bodyBytes, SendPackage::kMaxPacketSize);
    auto* package = new SendPackage(static_cast<uint32_t>(capacity), kEndianBig);
    package->SetCommand(command);
    return package;
}

size_t StringFieldBytes(const char* text) { return stringField(text ? std::strlen(text) : 0); }

size_t StringFieldBytes(const std::string& text) { return stringField(text.size()); }
