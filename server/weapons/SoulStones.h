// Soul stones: the items 41..55, five kinds (fire, ice, wind, bolt, earth) of three grades each,
// in id order kind by kind (41 fire I, 42 fire II, 43 fire III, 44 ice I, ...).
//
// Our rules:
// - a weapon holds at most one stone of each kind (two fire stones do not fit one weapon);
// - a stone adds to its weapon's blows: grade I 8, grade II 16, grade III 30 points of power
//   (the power of a blow is a percentage of the fighter's attack);
// - three stones of one kind and grade combine into one of the next grade for 50 coins per grade
//   of the stones given (grade III stones do not combine).
#pragma once
#include <cstdint>

namespace kav::server {

inline constexpr int kFirstSoulStone = 41, kLastSoulStone = 55;
inline constexpr int kSoulStoneGrades = 3;
inline constexpr int kStonesPerCombine = 3;

// Whether the item is a soul stone.
bool isSoulStone(int itemId);
// Its kind (0 fire .. 4 earth) and grade (1 .. 3); only for soul stones.
int soulStoneKind(int itemId);
int soulStoneGrade(int itemId);
// The power a stone adds to its weapon's blows (0 for anything that is not a stone).
int soulStonePower(int itemId);
// What combining three of `itemId` gives, or 0 when it is of the highest grade (or no stone).
int combinedSoulStone(int itemId);
// What combining three of `itemId` costs in coins.
int64_t combineCost(int itemId);

} // namespace kav::server
