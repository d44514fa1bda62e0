// Game server commands 250 .. 253: the hero towers, entering one, fighting its floor, collecting.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerTowerCommands(CommandRegistry& registry);

} // namespace kav::server
