// Nearby players: the device's place (80) and the players seen near it (81).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerNearbyCommands(CommandRegistry& registry);

} // namespace kav::server
