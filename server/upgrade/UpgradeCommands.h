// Game server command 30: one command raises a skill or a weapon by one level, told apart by the
// id (skill ids and weapon ids do not overlap).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerUpgradeCommands(CommandRegistry& registry);

} // namespace kav::server
