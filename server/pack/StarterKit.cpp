/*
 * Gives a character his starting weapon and items once; the starter_kits row is written first and
 * decides whether anything is handed out.
 */
#include "server/pack/StarterKit.h"

#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/weapons/WeaponStore.h"

namespace kav::server {
namespace {

struct KitItem {
    int itemId;
    int count;
};
constexpr KitItem kKitItems[] = {{1, 3}, {2, 1}, {4, 1}, {6, 1}, {41, 3}, {44, 1}, {54, 1}};
constexpr int kKitWeapon = 2;

} // namespace

bool ensureStarterKit(Database& db, int64_t characterId, int64_t now) {
    db.query("INSERT INTO starter_kits (character_id, given_at) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
        .bind(1, characterId)
        .bind(2, now)
        .run();
    // An existing row makes the insert change nothing, which ends the call here. Read the count
    // before any other write replaces it.
    if (db.changes() != 1) return false;
    giveWeapon(db, characterId, kKitWeapon);
    for (const KitItem& item : kKitItems) addItems(db, characterId, item.itemId, item.count);
    return true;
}

} // namespace kav::server
