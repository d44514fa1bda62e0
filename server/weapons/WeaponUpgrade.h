// Raising one of the player's weapons by a level (command 30 with a weapon id).
#pragma once
#include <cstdint>

namespace kav::server {

struct CommandContext;
class Reply;

// Whether `id` names a weapon of the weapon table.
bool isWeaponId(int id);
// What raising a weapon from `currentLevel` to the next level costs in coins.
int64_t weaponUpgradeCost(int currentLevel);
// Raises the player's weapon `weaponId` to `newLevel`, answering command 30.
void upgradeWeapon(CommandContext& ctx, int weaponId, int newLevel, Reply& out);

} // namespace kav::server
