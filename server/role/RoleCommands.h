// The role sheet: any player's character sheet, asked for by user id.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerRoleCommands(CommandRegistry& registry);

} // namespace kav::server
