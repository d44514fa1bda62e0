// The challenge: a fight against another player's character.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerChallengeCommands(CommandRegistry& registry);

} // namespace kav::server
