/*
 * Derives a stone's kind, grade, power and combining result from its item id alone.
 */
#include "server/weapons/SoulStones.h"

namespace kav::server {

bool isSoulStone(int itemId) { return itemId >= kFirstSoulStone && itemId <= kLastSoulStone; }

// Item 47 is 6 past the first stone: kind 6 / 3 = 2, grade 6 % 3 + 1 = 1.
int soulStoneKind(int itemId) { return (itemId - kFirstSoulStone) / kSoulStoneGrades; }

int soulStoneGrade(int itemId) { return (itemId - kFirstSoulStone) % kSoulStoneGrades + 1; }

int soulStonePower(int itemId) {
    if (!isSoulStone(itemId)) return 0;
    // Grades start at 1, so entry 0 is filler.
    static const int kPowerByGrade[] = {0, 8, 16, 30};
    return kPowerByGrade[soulStoneGrade(itemId)];
}

int combinedSoulStone(int itemId) {
    if (!isSoulStone(itemId) || soulStoneGrade(itemId) == kSoulStoneGrades) return 0;
    return itemId + 1;
}

int64_t combineCost(int itemId) { return 50 * int64_t(isSoulStone(itemId) ? soulStoneGrade(itemId) : 1); }

} // namespace kav::server
