// Levels and what they give: full life, attack, defence, agility, and the experience each level
// needs. Small round numbers; the shops, skills and weapons add to them later.
#pragma once
#include <cstdint>

namespace kav::server {

inline constexpr int kMaxLevel = 100;

// What a character of `level` has: full life, attack, defence and agility.
int lifeForLevel(int level);
int attackForLevel(int level);
int defenceForLevel(int level);
int agilityForLevel(int level);
// Experience needed to go from `level` to the next one.
int64_t experienceToNext(int level);

// Adds experience, raising the level (up to kMaxLevel) as often as it reaches the next one;
// returns how many levels were gained. At the top level experience stops growing.
int addExperience(int& level, int64_t& experience, int64_t gained);

} // namespace kav::server
