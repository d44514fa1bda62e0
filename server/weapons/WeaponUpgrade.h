// Raising one of the player's weapons by a level (command 30 with a weapon id).
#pragma once

namespace kav::server {

struct CommandContext;
class Reply;

// Whether `id` names a weapon of the weapon table.
bool isWeaponId(int id);
// Raises the player's weapon `weaponId` to `newLevel`, answering command 30.
void upgradeWeapon(CommandContext& ctx, int weaponId, int newLevel, Reply& out);

} // namespace kav::server
