// Weapon rows (character_weapons) and the stones in their slots (weapon_stones).
#include "server/weapons/WeaponStore.h"

#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Fills only the slots that have a row; the others keep the 0 that means empty. The slot number is
// checked before it becomes an index, so a row with another number cannot write outside the array.
void readStones(Database& db, int64_t characterId, OwnedWeapon& weapon) {
    Statement q = db.query("SELECT slot, item_id FROM weapon_stones WHERE character_id = ?1 AND weapon_id = ?2");
    q.bind(1, characterId).bind(2, weapon.weaponId);
    while (q.step()) {
        const int64_t slot = q.columnInt(0);
        if (slot == 1 || slot == 2) weapon.stones[slot - 1] = int(q.columnInt(1));
    }
}

} // namespace

// Ids 29 to 33 share the names of 1 to 5: 31 - 28 = 3 gives "Bamboo Pole". Other ids get a plain
// "Weapon".
std::string weaponName(int weaponId) {
    static const char* const kNames[] = {"", "Fork", "Small Knife", "Bamboo Pole", "Broom", "Big Knife"};
    if (weaponId >= 1 && weaponId <= 5) return kNames[weaponId];
    if (weaponId >= 29 && weaponId <= 33) return kNames[weaponId - 28];
    return "Weapon";
}

// The weapon rows are read to the end and their statement closed by the inner block before
// readStones runs its own query for each weapon.
std::vector<OwnedWeapon> ownedWeapons(Database& db, int64_t characterId) {
    std::vector<OwnedWeapon> out;
    {
        Statement q =
            db.query("SELECT weapon_id, level FROM character_weapons WHERE character_id = ?1 ORDER BY weapon_id");
        q.bind(1, characterId);
        while (q.step()) {
            OwnedWeapon w;
            w.weaponId = int(q.columnInt(0));
            w.level = int(q.columnInt(1));
            out.push_back(w);
        }
    }
    for (OwnedWeapon& w : out) readStones(db, characterId, w);
    return out;
}

std::optional<OwnedWeapon> ownedWeapon(Database& db, int64_t characterId, int weaponId) {
    OwnedWeapon w;
    {
        Statement q = db.query("SELECT level FROM character_weapons WHERE character_id = ?1 AND weapon_id = ?2");
        q.bind(1, characterId).bind(2, weaponId);
        if (!q.step()) return std::nullopt;
        w.weaponId = weaponId;
        w.level = int(q.columnInt(0));
        q.run();
    }
    readStones(db, characterId, w);
    return w;
}

// A weapon already owned keeps its level, because the conflicting insert does nothing.
void giveWeapon(Database& db, int64_t characterId, int weaponId) {
    db.query("INSERT INTO character_weapons (character_id, weapon_id, level) VALUES (?1, ?2, 1) ON CONFLICT DO NOTHING")
        .bind(1, characterId)
        .bind(2, weaponId)
        .run();
}

// The old level is part of the condition, so the row changes only if it still has the level the
// caller read. upgradeWeapon spends the coins first and, on false, returns without committing.
bool changeWeaponLevel(Database& db, int64_t characterId, int weaponId, int from, int to) {
    db.query("UPDATE character_weapons SET level = ?4 WHERE character_id = ?1 AND weapon_id = ?2 AND level = ?3")
        .bind(1, characterId)
        .bind(2, weaponId)
        .bind(3, from)
        .bind(4, to)
        .run();
    return db.changes() == 1;
}

// The insert does nothing on a conflict, so the count of changed rows tells whether the stone went
// in. setStone has already taken the stone from the pack by then and leaves its transaction
// uncommitted on false.
bool putStone(Database& db, int64_t characterId, int weaponId, int slot, int itemId) {
    db.query(
          "INSERT INTO weapon_stones (character_id, weapon_id, slot, item_id) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT DO NOTHING")
        .bind(1, characterId)
        .bind(2, weaponId)
        .bind(3, slot)
        .bind(4, itemId)
        .run();
    return db.changes() == 1;
}

// Matching the item id as well as the slot matters to removeStone, which puts the stone named in
// the request into the pack: a wrong id deletes no row, and nothing is handed out.
bool takeStone(Database& db, int64_t characterId, int weaponId, int slot, int itemId) {
    db.query("DELETE FROM weapon_stones WHERE character_id = ?1 AND weapon_id = ?2 AND slot = ?3 AND item_id = ?4")
        .bind(1, characterId)
        .bind(2, weaponId)
        .bind(3, slot)
        .bind(4, itemId)
        .run();
    return db.changes() == 1;
}

} // namespace kav::server
