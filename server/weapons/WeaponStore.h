// The weapons a character owns with their levels and the soul stones set into their two slots.
// Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::server {

class Database;

struct OwnedWeapon {
    int weaponId = 0;
    int level = 1;
    int stones[2] = {}; // item id in slot 1 and slot 2, 0 = empty

    int stoneInSlot(int slot) const { return slot == 1 || slot == 2 ? stones[slot - 1] : 0; }
};

// The weapon's name as the server lists it.
std::string weaponName(int weaponId);
// Everything the character owns, by weapon id.
std::vector<OwnedWeapon> ownedWeapons(Database& db, int64_t characterId);
// One weapon, when the character owns it.
std::optional<OwnedWeapon> ownedWeapon(Database& db, int64_t characterId, int weaponId);
// Gives the character the weapon at level 1 (nothing when he owns it already).
void giveWeapon(Database& db, int64_t characterId, int weaponId);
// Raises the weapon from level `from` to `to`; false (and nothing changed) unless it is at `from`.
bool changeWeaponLevel(Database& db, int64_t characterId, int weaponId, int from, int to);
// Sets `itemId` into the empty slot (1 or 2); false (and nothing changed) when the slot is taken.
bool putStone(Database& db, int64_t characterId, int weaponId, int slot, int itemId);
// Empties the slot when it holds `itemId`; false (and nothing changed) otherwise.
bool takeStone(Database& db, int64_t characterId, int weaponId, int slot, int itemId);

} // namespace kav::server
