// Game server commands 15 (the pack) and 41 (use one piece of an item).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerPackCommands(CommandRegistry& registry);

} // namespace kav::server
