// Game server commands 3 (the bosses of a place) and 111 (fight a boss).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerBossCommands(CommandRegistry& registry);

} // namespace kav::server
