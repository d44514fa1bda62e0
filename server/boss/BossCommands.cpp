// Game server commands 3 (boss list) and 111 (boss fight). The rules are ours:
// - every adventure place (1 .. 5) has the same six bosses for everyone, of rising level;
// - a boss fight costs the stamina of a challenge, and one boss may be fought five times a day;
// - a win leaves 30 + 20 × the boss's level coins waiting for the settlement's claim (kind 0),
//   a defeat leaves an empty reward, so the claim always answers; nothing is taken on a defeat;
// - the faction boss (place 0 with the faction flag) is open to every member of a faction; its
//   six bosses grow with the faction's level (see BossRoster.h); the flag is checked against the
//   caller's own membership, never trusted; the allowance and rewards are those of any boss.
#include "server/boss/BossCommands.h"

#include "server/ServerContext.h"
#include "server/boss/BossRoster.h"
#include "server/character/Stamina.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/contests/ChallengeRules.h"
#include "server/factions/FactionStore.h"
#include "server/fight/FightService.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Boss ids are a few characters; anything longer names no boss.
constexpr uint32_t kMaxBossIdField = 16;

// ---- 3 boss list ----
// Request: string qelId; string token; char place (1 .. 5, or 0 with the faction flag);
//   int faction flag (0 adventure place, 1 faction boss).
// Answer 1003, status 0: char count (at most 6); count times: string boss id; string name;
//   char level; char flag (1 once the player has beaten this boss); char head index.
// Status 1: the player has no character here, the place is unknown, or the faction boss is not
//   open to the player.
constexpr int kListRefused = 1;

void bossList(CommandContext& ctx, Request& in, Reply& out) {
    const int place = in.readChar();
    const int faction = in.readInt();
    if (in.failed()) return;
    if (faction != 0 && faction != 1) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kListRefused);
    std::vector<Boss> bosses;
    if (faction == 1) {
        std::optional<Faction> own = factionOfCharacter(db, player->id);
        if (!own || place != kFactionBossPlace) return out.fail(kListRefused);
        bosses = factionBosses(own->level);
    } else {
        bosses = bossesOfPlace(place);
    }
    if (bosses.empty()) return out.fail(kListRefused);
    out.writeChar(int(bosses.size()));
    for (const Boss& b : bosses) {
        out.writeString(b.id);
        out.writeString(b.name);
        out.writeChar(b.level);
        out.writeChar(bossBeaten(db, player->id, b.id) ? 1 : 0);
        out.writeChar(b.head);
    }
    tx.commit();
}

// ---- 111 boss fight ----
// Request: string qelId; string token; string boss id; char faction flag.
// Answer 1111, status 0: the fight script with its goods-drop part (see FightScript.h). The
//   reward waits for the claim (48 with kind 0) whether the fight was won or lost.
// Status 1: no character here, no such boss, or the faction boss is not open to the player.
// Status 2: not enough stamina.
// Status 3: this boss has been fought as often as allowed today.
constexpr int kNoBoss = 1;
constexpr int kTooTired = 2;
constexpr int kNoFightsLeft = 3;

void bossFight(CommandContext& ctx, Request& in, Reply& out) {
    const std::string bossId = in.readString(kMaxBossIdField);
    const int faction = in.readChar();
    if (in.failed()) return;
    if (faction != 0 && faction != 1) return in.reject();
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoBoss);
    std::optional<Boss> boss;
    if (faction == 1) {
        if (std::optional<Faction> own = factionOfCharacter(db, player->id)) boss = findFactionBoss(bossId, own->level);
    } else {
        boss = findBoss(bossId);
    }
    if (!boss) return out.fail(kNoBoss);
    if (bossFightsToday(db, player->id, boss->id, now) >= kBossFightsPerDay) return out.fail(kNoFightsLeft);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kTooTired);

    FightResult result = fightCharacters(ctx.server, *player, bossCharacter(*boss, serverId), true);
    countBossFight(db, player->id, boss->id, result.playerWon, now);
    addWaitingReward(db, player->id, kRewardKindBoss, result.fightId, result.playerWon ? bossWinCoins(*boss) : 0, now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

} // namespace

void registerBossCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 3, SessionFields::kSession, "boss list", bossList});
    registry.add({Endpoint::Game, 111, SessionFields::kSession, "boss fight", bossFight});
}

} // namespace kav::server
