// Attributes from the level tables.
#include "server/role/RoleSheet.h"

#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"

#include <algorithm>

namespace kav::server {

RoleAttributes roleAttributes(const CharacterRecord& c) {
    // A stored level outside 1 .. kMaxLevel counts as the nearer bound.
    const int level = std::clamp(c.level, 1, kMaxLevel);
    RoleAttributes a;
    a.power = attackForLevel(level);
    a.defence = defenceForLevel(level);
    // Rises every second level: 6 and 7 both give 8.
    a.luck = 5 + level / 2;
    a.agility = agilityForLevel(level);
    a.speed = 8 + level;
    // Follows life, not the clamped level; 95 gives 9.
    a.vitality = c.life / 10;
    return a;
}

} // namespace kav::server
