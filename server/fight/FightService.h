// A fight between two characters as the game server runs it: the simulator computes it, the
// player gains experience (and maybe levels), the fight is recorded for replays, and the script
// for the answer is built.
#pragma once
#include "server/characters/CharacterStore.h"
#include "server/fight/FightScript.h"

#include <cstdint>
#include <vector>

namespace kav::server {

class Database;
class ServerContext;

struct FightResult {
    FightScript script;
    std::vector<uint8_t> encoded; // the script's bytes, as recorded and as sent
    bool playerWon = false;
    int64_t experienceGained = 0;
    int levelsGained = 0;
    int64_t fightId = 0; // row of the recorded fight
};

// Experience for winning against an opponent of `opponentLevel` (more for a stronger one).
int64_t experienceForWin(int playerLevel, int opponentLevel);
// Experience for losing against an opponent of `opponentLevel`.
int64_t experienceForLoss(int opponentLevel);

// Counts one fight for both sides: the player's fights and wins (also in `player`) and, when the
// opponent is a stored character rather than a boss, the defender's. Every fight between two
// characters is recorded through here. Call inside a Transaction.
void recordFightOfBoth(Database& db, CharacterRecord& player, const CharacterRecord& opponent, bool playerWon);

// Runs `player` (left side) against `opponent`, saves the player's new level, experience, life and
// record, and records the fight. Call inside a Transaction; `player` is updated in place.
FightResult fightCharacters(ServerContext& server, CharacterRecord& player, const CharacterRecord& opponent,
                            bool bossFight = false);

// The level-up text of the settlement screen for reaching `level`.
std::string levelUpText(int level);

} // namespace kav::server
