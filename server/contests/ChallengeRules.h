// What a challenge costs and gives besides the fight itself: the day's allowance of challenges,
// the coins that wait for the settlement's claim after a win, and the coins a defeat costs.
// Call inside a Transaction.
#pragma once
#include <cstdint>
#include <string>

namespace kav::server {

class Database;
struct CharacterRecord;

// Challenges a character may start in one day (UTC).
inline constexpr int kChallengesPerDay = 100;

// The claim's kinds: the byte the settlement sends (0 after a boss fight, 1 after any other).
inline constexpr int kRewardKindBoss = 0;
inline constexpr int kRewardKindFight = 1;

// Challenges the character started today.
int challengesToday(Database& db, int64_t characterId, int64_t now);
// Counts one more challenge for today.
void countChallenge(Database& db, int64_t characterId, int64_t now);

// Leaves a reward of `coins` (0 after a defeat) for the character to claim.
void addWaitingReward(Database& db, int64_t characterId, int kind, int64_t fightId, int64_t coins, int64_t now);

struct ClaimResult {
    bool anything = false; // some reward was waiting
    int64_t coins = 0;     // the coins it brought (added to the character)
};
// Takes every reward waiting for the character, of every kind and from every fight not claimed
// before (a settlement left without its claim loses nothing), and adds their coins.
ClaimResult claimRewards(Database& db, CharacterRecord& character, int64_t now);
// The text the player is shown for a claim.
std::string claimText(const ClaimResult& claim);

} // namespace kav::server
