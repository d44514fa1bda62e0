// Wiring of state, commands and dispatcher.
#include "server/ServerCore.h"

#include "server/ServerContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Dispatcher.h"

namespace kav::server {

// Joins state, command table and dispatcher, and passes request bytes through them. The table is
// filled before the dispatcher is built on it; members are destroyed in reverse, so the dispatcher
// goes first.
ServerCore::ServerCore(ServerConfig config)
    : context_(std::make_unique<ServerContext>(std::move(config))), registry_(std::make_unique<CommandRegistry>()) {
    registerAllCommands(*registry_);
    dispatcher_ = std::make_unique<Dispatcher>(*context_, *registry_);
}

ServerCore::~ServerCore() = default;

std::vector<uint8_t> ServerCore::handle(Endpoint endpoint, const uint8_t* data, size_t size) {
    return dispatcher_->dispatch(endpoint, data, size);
}

} // namespace kav::server
