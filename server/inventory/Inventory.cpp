// The pack's rows: one per character and item, removed when the last piece goes.
#include "server/inventory/Inventory.h"

#include "server/storage/Database.h"

namespace kav::server {

// Keeps each character's items as one counted row per item, with no row standing for none. Adding
// creates or raises the row, and taking deletes or lowers it, so a count never reaches 0 through
// takeItems.
int64_t itemCount(Database& db, int64_t characterId, int itemId) {
    Statement q = db.query("SELECT count FROM character_items WHERE character_id = ?1 AND item_id = ?2");
    q.bind(1, characterId).bind(2, itemId);
    int64_t count = q.step() ? q.columnInt(0) : 0;
    q.run();
    return count;
}

void addItems(Database& db, int64_t characterId, int itemId, int64_t count) {
    if (count <= 0) return;
    // Adding to an item already owned raises its count: 3 owned plus 2 gives 5.
    db.query(
          "INSERT INTO character_items (character_id, item_id, count) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (character_id, item_id) DO UPDATE SET count = count + excluded.count")
        .bind(1, characterId)
        .bind(2, itemId)
        .bind(3, count)
        .run();
}

bool takeItems(Database& db, int64_t characterId, int itemId, int64_t count) {
    if (count <= 0) return false;
    // The last pieces remove the row; fewer than owned lower the count.
    db.query("DELETE FROM character_items WHERE character_id = ?1 AND item_id = ?2 AND count = ?3")
        .bind(1, characterId)
        .bind(2, itemId)
        .bind(3, count)
        .run();
    // One changed row means the count matched exactly and the item is gone, so the update is not
    // needed.
    if (db.changes() == 1) return true;
    // The strict comparison leaves at least one piece. Taking 3 from 5 leaves 2; taking 3 from 2
    // matches neither statement, and the result is false.
    db.query(
          "UPDATE character_items SET count = count - ?3 "
          "WHERE character_id = ?1 AND item_id = ?2 AND count > ?3")
        .bind(1, characterId)
        .bind(2, itemId)
        .bind(3, count)
        .run();
    return db.changes() == 1;
}

std::vector<OwnedItem> characterItems(Database& db, int64_t characterId) {
    std::vector<OwnedItem> items;
    Statement q = db.query("SELECT item_id, count FROM character_items WHERE character_id = ?1 ORDER BY item_id");
    q.bind(1, characterId);
    while (q.step()) items.push_back({int(q.columnInt(0)), q.columnInt(1)});
    return items;
}

} // namespace kav::server
