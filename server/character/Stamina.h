// Stamina: what challenges cost. It is full for a new character, grows back by itself over time
// up to the limit, and the role sheet shows it as "current/limit". Call inside a Transaction.
#pragma once
#include <cstdint>

namespace kav::server {

class Database;
struct CharacterRecord;

inline constexpr int kStaminaLimit = 100;
// Seconds for one point to grow back.
inline constexpr int64_t kStaminaSecondsPerPoint = 120;
// Below this level a fighter enjoys the newcomer's care: challenges cost less.
inline constexpr int kNewcomerLevelBelow = 10;

// What one challenge costs the character.
int challengeStaminaCost(const CharacterRecord& c);
// The character's stamina now (0 .. kStaminaLimit).
int currentStamina(Database& db, int64_t characterId, int64_t now);
// Takes `points` of stamina; false (and nothing taken) when the character has fewer.
bool spendStamina(Database& db, int64_t characterId, int points, int64_t now);
// Gives back `points` (> 0; 0 fills it up), never past the limit; returns the points given.
int restoreStamina(Database& db, int64_t characterId, int points, int64_t now);

} // namespace kav::server
