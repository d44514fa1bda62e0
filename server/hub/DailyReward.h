// The daily reward: once a day (UTC days of the server's clock) a character may claim a gift in
// both shop currencies that grows with each day claimed in a row, up to the fifth.
#pragma once
#include <cstdint>
#include <string>

namespace kav::server {

class Database;
struct CharacterRecord;

// One day's gift: an amount of the first currency (coins) and of the second (gold).
struct DailyGift {
    int64_t coins = 0;
    int64_t gold = 0;
};
// Days claimed in a row beyond which the gift stops growing.
inline constexpr int kDailyRewardDays = 5;
// The gift for the n-th day in a row (1-based; later days give the last gift).
DailyGift dailyGiftForDay(int day);
// The day number (days since the epoch, UTC) of a time in seconds.
int64_t rewardDayOf(int64_t seconds);

struct DailyClaim {
    bool given = false; // false: today's gift was already claimed
    int day = 0;        // days in a row including today (when given)
    DailyGift gift;     // what was added (when given)
};
// Claims today's gift for the character: adds it to the character's currencies and records the
// day. Runs inside the caller's Transaction; `character` is updated with the new balances.
DailyClaim claimDailyReward(Database& db, CharacterRecord& character, int64_t now);

// The text the client shows for a claim.
std::string dailyClaimText(const DailyClaim& claim);

} // namespace kav::server
