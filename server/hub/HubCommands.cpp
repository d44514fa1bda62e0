// Game server commands 19, 6 and 35.
#include "server/hub/HubCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/hub/DailyReward.h"
#include "server/hub/HubNews.h"
#include "server/hub/NoticeCopies.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// The client's word for "nothing" in a text field.
constexpr const char* kNone = "0";

// ---- 19 notice ----
// Request: string qelId; string token.
// Answer 1019, status 0: string the notice text, or "0" when there is no notice in force.
void notice(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    std::optional<std::string> text = ctx.server.notices().find(ctx.server.config().serverId, ctx.server.now());
    out.writeString(text && !text->empty() ? *text : kNone);
}

// ---- 6 broadcast ----
// Request: string qelId; string token.
// Answer 1006, status 0: char count (kBroadcastSlots); count strings, the newest lines first,
//   "0" for an empty slot; char award flag (1 when an award waits on the player's podium);
//   string the tournament champion's user id; string the champion's name ("0" and "0": none).
void broadcast(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    int serverId = ctx.server.config().serverId;
    ReadTransaction tx(db);
    std::vector<std::string> lines = recentBroadcastLines(db, serverId, ctx.server.now());
    out.writeChar(kBroadcastSlots);
    for (int i = 0; i < kBroadcastSlots; ++i)
        out.writeString(i < int(lines.size()) && !lines[i].empty() ? lines[i] : kNone);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    out.writeChar(player && hasWaitingAward(db, player->id) ? 1 : 0);
    std::optional<Champion> champion = currentChampion(db, serverId);
    out.writeString(champion ? champion->userId : kNone);
    out.writeString(champion && !champion->name.empty() && champion->name != kNone ? champion->name : kNone);
}

// ---- 35 daily reward ----
// Request: string qelId; string token.
// Answer 1035, whatever the status: string the text the player is shown.
// Status 0: today's gift was added to the character's currencies.
// Status 1: today's gift was already claimed.
// Status 2: the player has no character on this server.
constexpr int kRewardAlreadyClaimed = 1;
constexpr int kRewardNoCharacter = 2;

void dailyReward(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) {
        out.fail(kRewardNoCharacter);
        out.writeString("Create your fighter first, then come back for your reward.");
        return;
    }
    DailyClaim claim = claimDailyReward(db, *player, ctx.server.now());
    if (!claim.given) {
        out.fail(kRewardAlreadyClaimed);
        out.writeString(dailyClaimText(claim));
        return;
    }
    out.writeString(dailyClaimText(claim));
    tx.commit();
}

} // namespace

void registerHubCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 19, SessionFields::kSession, "notice", notice, Storage::kReadsOnly});
    registry.add({Endpoint::Game, 6, SessionFields::kSession, "broadcast", broadcast, Storage::kReadsOnly});
    registry.add({Endpoint::Game, 35, SessionFields::kSession, "daily reward", dailyReward});
}

} // namespace kav::server
