// Raising one of the player's skills by a level (command 30 with a skill id).
#pragma once
#include <cstdint>

namespace kav::server {

struct CommandContext;
class Reply;

// The highest level a skill reaches.
inline constexpr int kMaxSkillLevel = 20;

// Whether `id` names a skill of the skill table.
bool isSkillId(int id);
// Coins that raising a skill to `newLevel` costs.
int64_t skillUpgradeCost(int newLevel);
// Raises the player's skill `skillId` to `newLevel`, answering command 30.
void upgradeSkill(CommandContext& ctx, int skillId, int newLevel, Reply& out);

} // namespace kav::server
