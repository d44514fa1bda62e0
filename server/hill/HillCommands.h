// Game server commands 600 .. 604: the hills, collecting a hill's yield, challenging its king,
// leaving one's hill, and one's hill records (replayed with command 43).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerHillCommands(CommandRegistry& registry);

} // namespace kav::server
