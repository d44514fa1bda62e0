// Game server command 13: the player's skills.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerSkillCommands(CommandRegistry& registry);

} // namespace kav::server
