// Request fields through the client's own read buffer.
#include "server/commands/Request.h"

#include "hexrig/protocol/RecvPackage.h"

namespace kav::server {

int Request::command() const { return package_.GetCommand(); }

std::string Request::readString(uint32_t maxBytes) {
    ReadBuffer* buffer = package_.GetBuffer();
    if (failed()) return {};
    uint32_t before = buffer->GetPos();
    std::string text = buffer->GetString();
    if (buffer->HasFailed()) return {};
    uint32_t consumed = buffer->GetPos() - before;
    uint32_t prefix = buffer->GetData()[before] == 0xFF ? 3 : 1;
    // GetString stops at a zero byte inside the field; such a field is not text we accept.
    if (text.size() != consumed - prefix || text.size() > maxBytes) {
        rejected_ = true;
        return {};
    }
    return text;
}

int Request::readChar() {
    if (failed()) return 0;
    return static_cast<signed char>(package_.GetBuffer()->GetChar());
}

int Request::readShort() {
    if (failed()) return 0;
    return package_.GetBuffer()->GetShort();
}

int Request::readInt() {
    if (failed()) return 0;
    return package_.GetBuffer()->GetInt();
}

bool Request::failed() const { return rejected_ || package_.GetBuffer()->HasFailed(); }

} // namespace kav::server
