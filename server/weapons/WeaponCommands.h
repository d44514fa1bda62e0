// Game server commands 11 (weapon list), 16 (soul stones held), 31 (set a stone into a slot),
// 32 (take a stone out) and 33 (combine stones). The upgrade (30) is in WeaponUpgrade.h.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerWeaponCommands(CommandRegistry& registry);

} // namespace kav::server
