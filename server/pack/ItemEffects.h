// What using one piece of an item from the pack does: the items of the item table this server
// knows, whether they can be used, and their effect.
//
// Our rules (they follow the item table's descriptions):
//   1 bread +20 stamina, 2 rice ball +50, 16 herbal tea +30, 3 energy drink: stamina full again;
//     none of them can be used while stamina is full;
//   4 small gold pouch +100 coins; 5 big gold pouch +1000 coins, from level 10 on;
//   6 experience scroll +500 experience, three a day at most, not at the highest level;
//   13 starter gift box: two loaves of bread, a small gold pouch and a fire stone I.
// Items 7, 8, 9, 11 and 12 work through features this server does not run yet: they stay in the
// pack and cannot be used for now. Items 10, 14, 15 and the soul stones (41..55) are never used
// from the pack.
#pragma once
#include <cstdint>

namespace kav::server {

enum class ItemEffect {
    None,       // cannot be used from the pack (now)
    Stamina,    // amount points (0: to the full)
    Coins,      // amount coins
    Experience, // amount experience
    GiftBox,    // the starter gift box's contents
};

struct ItemRule {
    int itemId = 0;
    ItemEffect effect = ItemEffect::None;
    int64_t amount = 0;
    int minLevel = 1; // below it: too low to use
    int perDay = 0;   // uses a day at most; 0 = no limit
};

// The item's rule, or null for an id this server does not know.
const ItemRule* itemRule(int itemId);

} // namespace kav::server
