// The daily reward's rule and its record per character.
#include "server/hub/DailyReward.h"

#include "server/characters/CharacterStore.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// The same table the notice screen shows: day 1 .. day 5 and later.
constexpr DailyGift kGifts[kDailyRewardDays] = {{20, 5}, {30, 10}, {50, 20}, {70, 40}, {100, 80}};
constexpr int64_t kSecondsPerDay = 24 * 3600;

} // namespace

// Out-of-range days are clamped before indexing: day 0 gives the first entry, day 7 the fifth,
// {100, 80}.
DailyGift dailyGiftForDay(int day) { return kGifts[std::clamp(day, 1, kDailyRewardDays) - 1]; }

// For example, -1 and -86400 both give day -1, while plain division would put -1 in day 0.
int64_t rewardDayOf(int64_t seconds) {
    // Floor division, so that times before the epoch fall on the right day too.
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

DailyClaim claimDailyReward(Database& db, CharacterRecord& character, int64_t now) {
    int64_t today = rewardDayOf(now);
    int streak = 0;
    {
        Statement q = db.query("SELECT last_day, streak FROM daily_rewards WHERE character_id = ?1");
        q.bind(1, character.id);
        if (q.step()) {
            int64_t lastDay = q.columnInt(0);
            // A last day later than today, as after the clock was set back, also counts as
            // claimed.
            if (lastDay >= today) return DailyClaim{};
            // Only a claim made yesterday carries the streak on; after a longer gap it stays 0 and
            // this claim is day 1. The cap keeps the narrowing to int and the later + 1 in range.
            if (lastDay == today - 1) streak = int(std::min<int64_t>(q.columnInt(1), 1'000'000));
            q.run();
        }
    }
    DailyClaim claim;
    claim.given = true;
    claim.day = streak + 1;
    claim.gift = dailyGiftForDay(claim.day);
    // One row per character: the first claim inserts it, later ones overwrite its day and streak.
    db.query(
          "INSERT INTO daily_rewards (character_id, last_day, streak) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (character_id) DO UPDATE SET last_day = excluded.last_day, streak = excluded.streak")
        .bind(1, character.id)
        .bind(2, today)
        .bind(3, claim.day)
        .run();
    db.query("UPDATE characters SET coins = coins + ?1, gold = gold + ?2 WHERE id = ?3")
        .bind(1, claim.gift.coins)
        .bind(2, claim.gift.gold)
        .bind(3, character.id)
        .run();
    // Repeats the SQL increments on the caller's record, so its balances follow the row without
    // another read.
    character.coins += claim.gift.coins;
    character.gold += claim.gift.gold;
    return claim;
}

std::string dailyClaimText(const DailyClaim& claim) {
    if (!claim.given) return "You have already claimed today's reward. Come back tomorrow!";
    // The shown words differ from the field names: coins appear as gold, and gold as gems.
    std::string text = "Daily reward, day " + std::to_string(claim.day) + ": " + std::to_string(claim.gift.coins) +
                       " gold and " + std::to_string(claim.gift.gold) + " gems.";
    if (claim.day < kDailyRewardDays) text += " Come back tomorrow for more!";
    return text;
}

} // namespace kav::server
