// The day's challenges and the rewards waiting for their claim.
#include "server/contests/ChallengeRules.h"

#include "server/characters/CharacterStore.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Counts a character's challenges by UTC day and keeps fight rewards until they are claimed.
// Counting and reading meet on the same row because both turn the time into a day through dayOf. A
// reward goes from addWaitingReward to claimRewards, which sums the unclaimed rows, marks them and
// credits the character; claimText then words the result.
constexpr int64_t kSecondsPerDay = 24 * 3600;

// Rounds down for negative times too: 86399 is day 0, and -1 gives -86400 / 86400 = day -1, where
// plain division would give 0.
int64_t dayOf(int64_t now) { return now >= 0 ? now / kSecondsPerDay : (now - kSecondsPerDay + 1) / kSecondsPerDay; }

} // namespace

int challengesToday(Database& db, int64_t characterId, int64_t now) {
    Statement q = db.query("SELECT count FROM challenge_days WHERE character_id = ?1 AND day = ?2");
    q.bind(1, characterId).bind(2, dayOf(now));
    return q.step() ? int(q.columnInt(0)) : 0;
}

void countChallenge(Database& db, int64_t characterId, int64_t now) {
    db.query(
          "INSERT INTO challenge_days (character_id, day, count) VALUES (?1, ?2, 1) "
          "ON CONFLICT (character_id, day) DO UPDATE SET count = count + 1")
        .bind(1, characterId)
        .bind(2, dayOf(now))
        .run();
    // Only today's count matters.
    db.query("DELETE FROM challenge_days WHERE character_id = ?1 AND day < ?2")
        .bind(1, characterId)
        .bind(2, dayOf(now))
        .run();
}

void addWaitingReward(Database& db, int64_t characterId, int kind, int64_t fightId, int64_t coins, int64_t now) {
    db.query("INSERT INTO fight_rewards (character_id, kind, fight_id, coins, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, characterId)
        .bind(2, kind)
        .bind(3, fightId)
        .bind(4, coins)
        .bind(5, now)
        .run();
}

ClaimResult claimRewards(Database& db, CharacterRecord& character, int64_t now) {
    ClaimResult claim;
    {
        Statement q = db.query(
            "SELECT COUNT(*), COALESCE(SUM(coins), 0) FROM fight_rewards "
            "WHERE character_id = ?1 AND claimed_at IS NULL");
        q.bind(1, character.id);
        if (q.step()) {
            // The row count decides, not the sum: a defeat's reward of 0 coins still waits and
            // must be marked claimed.
            claim.anything = q.columnInt(0) > 0;
            claim.coins = q.columnInt(1);
        }
    }
    if (!claim.anything) return claim;
    // Same condition as the sum above, so within one transaction the rows paid are the rows
    // marked, and a second claim finds none of them.
    db.query("UPDATE fight_rewards SET claimed_at = ?2 WHERE character_id = ?1 AND claimed_at IS NULL")
        .bind(1, character.id)
        .bind(2, now)
        .run();
    character.coins += claim.coins;
    saveCharacterProgress(db, character);
    return claim;
}

std::string claimText(const ClaimResult& claim) {
    if (claim.coins <= 0) return "A defeat brings no reward. Train hard and try again!";
    return "You received " + std::to_string(claim.coins) + " gold.";
}

} // namespace kav::server
