// Server addresses are made from answer fields, so each part is checked before it is joined.
#include "hexrig/protocol/GameServer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/RequestPackage.h"

namespace {

// Joins the chosen host and a port with a fixed path for each of two servers, checks hosts and
// ports, and writes the two fields that open a request. The address builders check nothing
// themselves, so IsAcceptableServerAddress has to be asked before their result is used.
constexpr const char* kGameServerPath = "/vskkavServer/servlet/KavScheduleServlet";
constexpr const char* kSupportServerPath = "/vskkavSupport/servlet/SupportServlet";
constexpr size_t kMaxHostLength = 253;

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsIpv6LiteralChar(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool IsAcceptableHost(const std::string& host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    if (host.front() == '[') {
        if (host.size() < 4 || host.back() != ']') return false;
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            if (!IsIpv6LiteralChar(host[i])) return false;
        }
        // Requiring a colon refuses a bracketed text of digits and dots alone, such as [1.2].
        return host.find(':') != std::string::npos;
    }
    // Colons and slashes are not in the permitted set, so a host cannot bring its own port or path
    // into the joined address.
    for (char c : host) {
        if (!IsHostNameChar(c)) return false;
    }
    return true;
}

} // namespace

std::string GameServerURL() { return "http://" + UserInfo::serverIP + ":" + UserInfo::serverPost + kGameServerPath; }

std::string SupportServerURL() {
    return "http://" + UserInfo::serverIP + ":" + UserInfo::chatServerPost + kSupportServerPath;
}

bool IsAcceptablePort(const std::string& port) {
    // Five digits keep the value at 99999 or less, so it cannot overflow; 65536 passes the loop
    // and fails the range test.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsAcceptableServerAddress(const std::string& host, const std::string& port) {
    return IsAcceptableHost(host) && IsAcceptablePort(port);
}

void WriteSessionFields(WriteBuffer* buffer) {
    buffer->Write(UserInfo::qelId.c_str());
    buffer->Write(UserInfo::token.c_str());
}

// Must count the same fields that WriteSessionFields writes, so change the two together.
size_t SessionFieldsBytes() { return StringFieldBytes(UserInfo::qelId) + StringFieldBytes(UserInfo::token); }

// Two placeholder strings keep the field count of WriteSessionFields, so later fields hold their
// positions.
void WriteNoSessionFields(WriteBuffer* buffer) {
    buffer->Write("0");
    buffer->Write("0");
}
