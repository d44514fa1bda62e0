// The hub's game-server commands: the notice (19), the broadcast (6) and the daily reward (35).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerHubCommands(CommandRegistry& registry);

} // namespace kav::server
