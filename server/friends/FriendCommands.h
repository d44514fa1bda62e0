// The friends screen's commands on the game server: the list (2), removal (12), the friend fight
// (110) and taking a friend as a student by a fight (112).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerFriendCommands(CommandRegistry& registry);

} // namespace kav::server
