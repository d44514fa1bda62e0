// The awards that wait on the podium: what each pays, the waiting list of a character and the
// claim that pays an award once. Contests give awards here; the hub's podium sign reads the same
// table. Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

// The kinds of awards; the podium titles an award with text 204 + kind.
enum AwardKind : int {
    kAwardDaily = 0,
    kAwardChallenge = 1,
    kAwardTournament = 2,
    kAwardRanking = 3,
    kAwardFaction = 4,
    kAwardEvent = 5,
};

// The most awards one list answer carries (its count is one byte).
inline constexpr int kAwardListLimit = 100;

struct AwardPrize {
    int64_t coins = 0;
    int64_t gold = 0;
};

struct WaitingAward {
    int64_t id = 0;
    int kind = 0;
    std::string text;
    std::string extra;
    int64_t createdAt = 0;
};

// Leaves an award paying `prize` for the character; returns its id.
int64_t giveAwardWithPrize(Database& db, int64_t characterId, int kind, std::string_view text, AwardPrize prize,
                           int64_t now);
// The character's awards that wait, oldest first, at most kAwardListLimit.
std::vector<WaitingAward> waitingAwards(Database& db, int64_t characterId);

enum class ClaimOutcome {
    Paid,           // the award was marked claimed and its prize paid
    AlreadyClaimed, // the caller's award, claimed before: nothing paid
    Unknown,        // not an award of the caller's
};
struct AwardClaim {
    ClaimOutcome outcome = ClaimOutcome::Unknown;
    AwardPrize prize;
    std::string text;
};
// Claims the character's award `awardId` (the text the client sent back): marks it claimed and
// pays it in the same step, so a repeated claim pays nothing.
AwardClaim claimAward(Database& db, int64_t characterId, std::string_view awardId, int64_t now);

// "2026-12-25" (UTC) for a time in seconds since the epoch.
std::string awardDateText(int64_t seconds);

} // namespace kav::server
