// The challenge: the list of opponents, the fight against one of them, the claim of its reward,
// and the friend request sent from the challenge list and the settlement.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerChallengeCommands(CommandRegistry& registry);

} // namespace kav::server
