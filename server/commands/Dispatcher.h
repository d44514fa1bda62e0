// The generic guard in front of every command: checks the header, finds the command, checks the
// session, runs the handler and turns anything that went wrong into an error answer. Whatever
// bytes arrive, an answer goes back and the server keeps running.
#pragma once
#include "server/commands/CommandRegistry.h"
#include "server/commands/Endpoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kav::server {

class ServerContext;

// Largest request accepted (the packet header's length field is a signed 16-bit number).
inline constexpr size_t kMaxRequestBytes = 32767;

class Dispatcher {
public:
    Dispatcher(ServerContext& server, const CommandRegistry& registry) : server_(server), registry_(registry) {}
    // The answer packet to the request bytes that arrived at `endpoint`.
    std::vector<uint8_t> dispatch(Endpoint endpoint, const uint8_t* data, size_t size) const;

private:
    ServerContext& server_;
    const CommandRegistry& registry_;
};

} // namespace kav::server
