// The servers without their HTTP front: state, command table and dispatcher. ServerHost puts the
// endpoints in front of it; the fuzz target and unit tests call it directly.
#pragma once
#include "server/ServerConfig.h"
#include "server/commands/Endpoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kav::server {

class CommandRegistry;
class Dispatcher;
class ServerContext;

class ServerCore {
public:
    // Opens the database and registers every command. Throws StorageError when the data cannot
    // be opened.
    explicit ServerCore(ServerConfig config);
    ~ServerCore();

    // The answer packet to request bytes that arrived at `endpoint` (safe from any thread).
    std::vector<uint8_t> handle(Endpoint endpoint, const uint8_t* data, size_t size);
    ServerContext& context() { return *context_; }

private:
    std::unique_ptr<ServerContext> context_;
    std::unique_ptr<CommandRegistry> registry_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

} // namespace kav::server
