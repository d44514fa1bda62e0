// Game server commands of the factions: 25 (a faction's hall), 20 (the list), 21 (found),
// 180 (notice), 22 (apply), 26 (quit), 181 (dismiss), 23 (applications), 24 (decide one),
// 27 (expel) and 28 (members).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerFactionCommands(CommandRegistry& registry);

} // namespace kav::server
