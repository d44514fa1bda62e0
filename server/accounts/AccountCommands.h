// The account server's commands: update check, quick registration, login and the two account
// settings of a logged-in player.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerAccountCommands(CommandRegistry& registry);

} // namespace kav::server
