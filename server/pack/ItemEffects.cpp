/*
 * Finds the rule for an item id, first in a fixed table and then, for soul stones, in an array
 * built on first use. Both last for the whole run, so callers may keep the pointer and must not
 * free it.
 */
#include "server/pack/ItemEffects.h"

#include "server/weapons/SoulStones.h"

#include <array>
#include <cstddef>

namespace kav::server {
namespace {

constexpr ItemRule kRules[] = {
    {1, ItemEffect::Stamina, 20},
    {2, ItemEffect::Stamina, 50},
    {3, ItemEffect::Stamina, 0},
    {4, ItemEffect::Coins, 100},
    {5, ItemEffect::Coins, 1000, 10},
    {6, ItemEffect::Experience, 500, 1, 3},
    {7, ItemEffect::None},
    {8, ItemEffect::None},
    {9, ItemEffect::None},
    {10, ItemEffect::None},
    {11, ItemEffect::None},
    {12, ItemEffect::None},
    {13, ItemEffect::GiftBox},
    {14, ItemEffect::None},
    {15, ItemEffect::None},
    {16, ItemEffect::Stamina, 30},
};

} // namespace

// Null and ItemEffect::None differ for callers: pack() hides an item without a rule but lists one
// that has no effect.
const ItemRule* itemRule(int itemId) {
    for (const ItemRule& rule : kRules)
        if (rule.itemId == itemId) return &rule;
    if (isSoulStone(itemId)) {
        // Stones are set into weapons, never used from the pack.
        static const auto stones = [] {
            std::array<ItemRule, kLastSoulStone - kFirstSoulStone + 1> all{};
            for (size_t i = 0; i < all.size(); ++i) all[i].itemId = kFirstSoulStone + int(i);
            return all;
        }();
        // isSoulStone must accept no id outside the first and last stone, or this index leaves the
        // array.
        return &stones[size_t(itemId - kFirstSoulStone)];
    }
    return nullptr;
}

} // namespace kav::server
