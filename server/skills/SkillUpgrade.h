// Raising one of the player's skills by a level (command 30 with a skill id).
#pragma once

namespace kav::server {

struct CommandContext;
class Reply;

// Whether `id` names a skill of the skill table.
bool isSkillId(int id);
// Raises the player's skill `skillId` to `newLevel`, answering command 30.
void upgradeSkill(CommandContext& ctx, int skillId, int newLevel, Reply& out);

} // namespace kav::server
