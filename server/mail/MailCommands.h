// Mail on the game server: the inbox (61), a letter to another player (60) and a suggestion to
// the game's operators (34).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerMailCommands(CommandRegistry& registry);

} // namespace kav::server
