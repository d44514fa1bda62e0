// Game server commands 501 .. 505 of the martial tournament; its bouts are fought with the
// challenge (114), which hands them to fightBout.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerTournamentCommands(CommandRegistry& registry);

} // namespace kav::server
