// Game server commands 44 (opponent list), 114 (challenge), 48 (claim the reward) and 46 (ask a
// player to be a friend).
#include "server/contests/ChallengeCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Stamina.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/contests/ChallengeList.h"
#include "server/contests/ChallengeRules.h"
#include "server/contests/ComputerFighters.h"
#include "server/contests/FriendRequests.h"
#include "server/fight/FightService.h"
#include "server/journal/Journal.h"
#include "server/role/RoleSheet.h"
#include "server/storage/Database.h"
#include "server/tournament/Tournament.h"

#include <algorithm>
#include <random>

namespace kav::server {
namespace {

// User ids are short; anything longer names nobody.
constexpr uint32_t kMaxUserIdField = 64;

// ---- 44 opponent list ----
// Request: string qelId; string token.
// Answer 1044, status 0: char count; count times: string user id; string name; char level;
//   char head index; short power; short agility; short speed; short vitality; int wins; int fights.
// Status 1: the player has no character on this server.
constexpr int kListNoCharacter = 1;

void challengeList(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kListNoCharacter);
    std::mt19937_64 rng(ctx.server.nextFightSeed());
    ensureComputerFighters(db, serverId, player->level, rng, ctx.server.now());
    std::vector<CharacterRecord> opponents = pickOpponents(db, *player, rng);
    out.writeChar(int(opponents.size()));
    for (const CharacterRecord& c : opponents) {
        RoleAttributes a = roleAttributes(c);
        out.writeString(c.userId);
        out.writeString(c.name);
        out.writeChar(c.level);
        out.writeChar(c.head);
        out.writeShort(a.power);
        out.writeShort(a.agility);
        out.writeShort(a.speed);
        out.writeShort(a.vitality);
        out.writeInt(c.wins);
        out.writeInt(c.fights);
    }
    tx.commit();
}

// ---- 114 challenge ----
// Request: string qelId; string token; string user id of the opponent.
// Answer 1114, status 0: the fight script (see FightScript.h) right after the header. A win's
//   amount waits as coins for the claim (48); a defeat costs the player its amount in coins at
//   once (never more than he has). Each challenge costs stamina and counts for the day.
// Status 1: the player has no character here, or there is no such opponent (or it is the player),
//   or the two fought their bout of the tournament's stage in progress already.
// Two players paired in the tournament's stage in progress fight their bout instead (see
//   tournament/Tournament.h): it costs no stamina and counts no challenge.
// Status 2: not enough stamina.
// Status 3: no challenges left today.
constexpr int kNoOpponent = 1;
constexpr int kTooTired = 2;
constexpr int kNoChallengesLeft = 3;

void challenge(CommandContext& ctx, Request& in, Reply& out) {
    std::string opponentId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> opponent = findCharacterByUserId(db, opponentId, serverId);
    if (!player || !opponent || opponent->id == player->id) return out.fail(kNoOpponent);
    // A pair of the tournament's stage in progress fights its bout: no stamina, no day's count.
    {
        FightResult bout;
        const BoutOutcome outcome = fightBout(ctx.server, advanceTournament(ctx.server, now), *player, *opponent, bout);
        if (outcome == BoutOutcome::Decided) return out.fail(kNoOpponent);
        if (outcome == BoutOutcome::Fought) {
            // The settlement's claim answers, and brings nothing: the places' awards wait on the podium.
            addWaitingReward(db, player->id, kRewardKindFight, bout.fightId, 0, now);
            out.writeEncoded(bout.encoded);
            tx.commit();
            return;
        }
    }
    if (challengesToday(db, player->id, now) >= kChallengesPerDay) return out.fail(kNoChallengesLeft);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kTooTired);

    FightResult result = fightCharacters(ctx.server, *player, *opponent);
    countChallenge(db, player->id, now);
    if (result.playerWon) {
        addWaitingReward(db, player->id, kRewardKindFight, result.fightId, result.script.winAmount, now);
    } else {
        const int64_t lost = std::clamp<int64_t>(player->coins, 0, result.script.loseAmount);
        player->coins -= lost;
        saveCharacterProgress(db, *player);
        addWaitingReward(db, player->id, kRewardKindFight, result.fightId, 0, now);
        if (lost != result.script.loseAmount) {
            // The settlement says what was really lost; the recorded fight says the same.
            result.script.loseAmount = int(lost);
            result.encoded = encodeFightScript(result.script);
            db.query("UPDATE fights SET script = ?2 WHERE id = ?1")
                .bind(1, result.fightId)
                .bindBlob(2, result.encoded)
                .run();
        }
    }
    // Both sides keep the fight in their journals.
    addJournalEntry(db, player->id, kJournalChallenge,
                    std::string(result.playerWon ? "You beat " : "You lost to ") + opponent->name + ".", result.fightId,
                    now);
    addJournalEntry(db, opponent->id, kJournalChallenge,
                    player->name + (result.playerWon ? " challenged you and won." : " challenged you and lost."),
                    result.fightId, now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

// ---- 48 claim the reward ----
// Request: string qelId; string token; char kind (0 after a boss fight, 1 after any other).
// Answer 1048, status 0: string what the claim brought (a defeat's claim brings nothing). Every
//   reward still waiting is paid, whatever its kind: a win whose settlement was left without the
//   claim is paid at the next claim, after a challenge or a boss fight alike.
// Status 2: nothing waits to be claimed (already claimed, or no fight yet).
constexpr int kNothingToClaim = 2;

void claimReward(CommandContext& ctx, Request& in, Reply& out) {
    const int kind = in.readChar();
    if (in.failed()) return;
    if (kind != kRewardKindBoss && kind != kRewardKindFight) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNothingToClaim);
    ClaimResult claim = claimRewards(db, *player, ctx.server.now());
    if (!claim.anything) return out.fail(kNothingToClaim);
    out.writeString(claimText(claim));
    tx.commit();
}

// ---- 46 add friend ----
// Request: string qelId; string token; string user id of the player asked.
// Answer 1046, status 0: char 1 when the request now waits for his answer, or when he had asked
//   first and both are friends now (see FriendRequests.h); char 0 and a string saying why nothing
//   was done (no character, oneself, unknown player, a computer fighter, already friends, a
//   request already waiting, a full friend list).
void addFriend(CommandContext& ctx, Request& in, Reply& out) {
    std::string targetId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    auto refuse = [&out](const std::string& why) {
        out.writeChar(0);
        out.writeString(why);
    };
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return refuse("Create your fighter first.");
    if (targetId == player->userId) return refuse("You cannot add yourself as a friend.");
    std::optional<CharacterRecord> target = findCharacterByUserId(db, targetId, serverId);
    if (!target) return refuse("That player is not on this server.");
    if (isComputerFighter(db, target->id)) return refuse(target->name + " trains alone and takes no friends.");
    switch (requestFriendship(db, player->id, player->name, target->id, ctx.server.now())) {
    case FriendRequestOutcome::kWaiting:
    case FriendRequestOutcome::kBecameFriends: break;
    case FriendRequestOutcome::kAlreadyWaiting:
        return refuse("Your friend request to " + target->name + " is still waiting for an answer.");
    case FriendRequestOutcome::kAlreadyFriends: return refuse(target->name + " is already your friend.");
    case FriendRequestOutcome::kListFull: return refuse("There is no room for another friend.");
    }
    out.writeChar(1);
    tx.commit();
}

} // namespace

void registerChallengeCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 44, SessionFields::kSession, "challenge list", challengeList});
    registry.add({Endpoint::Game, 114, SessionFields::kSession, "challenge", challenge});
    registry.add({Endpoint::Game, 48, SessionFields::kSession, "claim reward", claimReward});
    registry.add({Endpoint::Game, 46, SessionFields::kSession, "add friend", addFriend});
}

} // namespace kav::server
