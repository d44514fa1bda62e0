// What a character owns in his pack: pieces of items (the item table's ids, soul stones among them)
// with their counts. Shared by the pack, the shops, the lottery and every reward that gives items.
// Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <vector>

namespace kav::server {

class Database;

struct OwnedItem {
    int itemId = 0;
    int64_t count = 0; // always above 0: an item used up leaves the pack
};

// How many pieces of `itemId` the character owns (0 when none).
int64_t itemCount(Database& db, int64_t characterId, int itemId);
// Adds `count` (> 0) pieces.
void addItems(Database& db, int64_t characterId, int itemId, int64_t count);
// Takes `count` (> 0) pieces; false, and nothing taken, when he owns fewer.
bool takeItems(Database& db, int64_t characterId, int itemId, int64_t count);
// Everything in the pack, by item id.
std::vector<OwnedItem> characterItems(Database& db, int64_t characterId);

} // namespace kav::server
