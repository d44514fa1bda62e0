// Game server commands 200 (the awards waiting on the podium) and 201 (claim one).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerPodiumCommands(CommandRegistry& registry);

} // namespace kav::server
