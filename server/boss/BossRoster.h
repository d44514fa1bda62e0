// The bosses of the five adventure places: six per place, of rising level, the same for every
// player; and what each player has done against them (fights today, wins ever). Call inside a
// Transaction.
#pragma once
#include "server/characters/CharacterStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

inline constexpr int kFirstBossPlace = 1, kLastBossPlace = 5;
inline constexpr int kBossesPerPlace = 6;
// Fights a player may have against one boss in one day (UTC).
inline constexpr int kBossFightsPerDay = 5;

struct Boss {
    std::string id; // "<place>-<slot>", the id the client sends back with command 111
    std::string name;
    int place = 0;
    int slot = 0; // plaque 0 .. 5
    int level = 1;
    int head = 0; // head picture index, 0-based
};

// The bosses of `place` (1 .. 5) in plaque order; empty for any other place.
std::vector<Boss> bossesOfPlace(int place);
// The boss with this id, if it is one of the listed bosses.
std::optional<Boss> findBoss(std::string_view bossId);
// The faction boss (place 0): six bosses "0-<slot>" whose levels follow the faction's level.
inline constexpr int kFactionBossPlace = 0;
std::vector<Boss> factionBosses(int factionLevel);
// The faction boss with this id for a faction of this level, if it is one of them.
std::optional<Boss> findFactionBoss(std::string_view bossId, int factionLevel);
// The boss as the fight's right side (it has no row of its own; id 0).
CharacterRecord bossCharacter(const Boss& boss, int serverId);
// The coins a win over the boss leaves for the claim.
int64_t bossWinCoins(const Boss& boss);

// Fights the character had against the boss today.
int bossFightsToday(Database& db, int64_t characterId, std::string_view bossId, int64_t now);
// Whether the character has ever beaten the boss.
bool bossBeaten(Database& db, int64_t characterId, std::string_view bossId);
// Counts one fight against the boss today (and a win when `won`).
void countBossFight(Database& db, int64_t characterId, std::string_view bossId, bool won, int64_t now);

} // namespace kav::server
