// The chat: the hall and its rooms on the support server (301 .. 307), and the challenge of a
// player met in a room on the game server (500).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerChatCommands(CommandRegistry& registry);

} // namespace kav::server
