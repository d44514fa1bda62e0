// The rankings command (47): a page of the level, wins or faction ranking.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerRankingCommands(CommandRegistry& registry);

} // namespace kav::server
