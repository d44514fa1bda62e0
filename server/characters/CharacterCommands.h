// The game server's registration group: verify the session there, propose a random name, create
// the character.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerCharacterCommands(CommandRegistry& registry);

} // namespace kav::server
