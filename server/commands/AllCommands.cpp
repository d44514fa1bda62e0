// Every feature group's commands. A new group writes <group>/<Group>Commands.cpp with one
// handler per command (request and answer layout in a comment above it, statuses as named
// constants) and a register function, and adds that function here. New tables go at the end of
// the schema steps in storage/Schema.cpp.
#include "server/accounts/AccountCommands.h"
#include "server/boss/BossCommands.h"
#include "server/character/RoleCommands.h"
#include "server/characters/CharacterCommands.h"
#include "server/chat/ChatCommands.h"
#include "server/commands/CommandRegistry.h"
#include "server/contests/ChallengeCommands.h"
#include "server/factions/FactionCommands.h"
#include "server/friends/FriendCommands.h"
#include "server/hill/HillCommands.h"
#include "server/hub/HubCommands.h"
#include "server/journal/JournalCommands.h"
#include "server/mail/MailCommands.h"
#include "server/pack/PackCommands.h"
#include "server/podium/PodiumCommands.h"
#include "server/skills/SkillCommands.h"
#include "server/tournament/TournamentCommands.h"
#include "server/tower/TowerCommands.h"
#include "server/trade/TradeCommands.h"
#include "server/upgrade/UpgradeCommands.h"
#include "server/weapons/WeaponCommands.h"

namespace kav::server {

void registerAllCommands(CommandRegistry& registry) {
    registerAccountCommands(registry);
    registerCharacterCommands(registry);
    registerChallengeCommands(registry);
    registerRoleCommands(registry);
    registerHubCommands(registry);
    registerUpgradeCommands(registry);
    registerBossCommands(registry);
    registerSkillCommands(registry);
    registerTradeCommands(registry);
    registerWeaponCommands(registry);
    registerPackCommands(registry);
    registerFriendCommands(registry);
    registerMailCommands(registry);
    registerChatCommands(registry);
    registerFactionCommands(registry);
    registerJournalCommands(registry);
    registerPodiumCommands(registry);
    registerTowerCommands(registry);
    registerHillCommands(registry);
    registerTournamentCommands(registry);
}

} // namespace kav::server
