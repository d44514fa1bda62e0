// Game server commands 200 (award list) and 201 (claim). The rules are ours:
// - the list holds the caller's own awards that wait, oldest first;
// - a claim pays the award's coins and gold and marks it claimed in one step, and writes a
//   journal entry; a claim of an award already claimed, or of an id that is not the caller's,
//   pays nothing and gets a status whose text says so (the client shows text 210 + status).
#include "server/podium/PodiumCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/journal/Journal.h"
#include "server/podium/Awards.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Award ids are decimal numbers; anything longer names no award.
constexpr uint32_t kMaxAwardIdField = 24;

// ---- 200 award list ----
// Request: string qelId; string token.
// Answer 1200, status 0: char count; count times: string award id; string text; string extra;
//   string date; char kind. Status 1: the player has no character on this server.
constexpr int kListNoCharacter = 1;

void awardList(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kListNoCharacter);
    const std::vector<WaitingAward> awards = waitingAwards(db, player->id);
    out.writeChar(int(awards.size()));
    for (const WaitingAward& a : awards) {
        out.writeString(std::to_string(a.id));
        out.writeString(a.text);
        out.writeString(a.extra);
        out.writeString(awardDateText(a.createdAt));
        out.writeChar(a.kind);
    }
    tx.commit();
}

// ---- 201 claim ----
// Request: string qelId; string token; string award id.
// Answer 1201, status 0: the award was paid (no body).
// Status 2: the award was claimed before. Status 4: no such award of the caller's (or no
//   character). The client shows text 210 + status.
constexpr int kAlreadyClaimed = 2;
constexpr int kNotAvailable = 4;

void claim(CommandContext& ctx, Request& in, Reply& out) {
    const std::string awardId = in.readString(kMaxAwardIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNotAvailable);
    AwardClaim result = claimAward(db, player->id, awardId, now);
    if (result.outcome == ClaimOutcome::AlreadyClaimed) return out.fail(kAlreadyClaimed);
    if (result.outcome != ClaimOutcome::Paid) return out.fail(kNotAvailable);
    std::string line = "Award claimed: " + result.text;
    if (result.prize.coins > 0) line += " (+" + std::to_string(result.prize.coins) + " coins)";
    if (result.prize.gold > 0) line += " (+" + std::to_string(result.prize.gold) + " gold)";
    addJournalEntry(db, player->id, kJournalReward, line, 0, now);
    tx.commit();
}

} // namespace

void registerPodiumCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 200, SessionFields::kSession, "award list", awardList});
    registry.add({Endpoint::Game, 201, SessionFields::kSession, "claim award", claim});
}

} // namespace kav::server
