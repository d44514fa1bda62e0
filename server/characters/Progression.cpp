// Level tables.
#include "server/characters/Progression.h"

#include <algorithm>

namespace kav::server {

// Clamping treats level 0 or below as level 1 and anything above the cap as 100, so life runs from
// 200 to 3170.
int lifeForLevel(int level) { return 200 + 30 * (std::clamp(level, 1, kMaxLevel) - 1); }
int attackForLevel(int level) { return 24 + 6 * std::clamp(level, 1, kMaxLevel); }
int defenceForLevel(int level) { return 6 + 3 * std::clamp(level, 1, kMaxLevel); }
int agilityForLevel(int level) { return 10 + std::clamp(level, 1, kMaxLevel); }
int64_t experienceToNext(int level) { return 40 * int64_t(std::clamp(level, 1, kMaxLevel)) + 20; }

int addExperience(int& level, int64_t& experience, int64_t gained) {
    int gainedLevels = 0;
    if (gained <= 0) return 0;
    experience += gained;
    // Experience counts from the start of the current level, so each pass subtracts that level's
    // need before raising it: level 1 with 50 plus 100 pays 60 and stops at level 2 with 90 of
    // 100.
    while (level < kMaxLevel && experience >= experienceToNext(level)) {
        experience -= experienceToNext(level);
        ++level;
        ++gainedLevels;
    }
    if (level >= kMaxLevel) experience = std::min(experience, experienceToNext(kMaxLevel) - 1);
    return gainedLevels;
}

} // namespace kav::server
