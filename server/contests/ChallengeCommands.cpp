// Game server command 114. The opponent list (44) and the reward claim (48) belong with it.
#include "server/contests/ChallengeCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/fight/FightService.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// ---- 114 challenge ----
// Request: string qelId; string token; string user id of the opponent.
// Answer 1114, status 0: the fight script (see FightScript.h) right after the header.
// Status 1: the player has no character here, or there is no such opponent (or it is the player).
constexpr int kNoOpponent = 1;

void challenge(CommandContext& ctx, Request& in, Reply& out) {
    std::string opponentId = in.readString(64);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> opponent = findCharacterByUserId(db, opponentId, serverId);
    if (!player || !opponent || opponent->id == player->id) return out.fail(kNoOpponent);
    FightResult result = fightCharacters(ctx.server, *player, *opponent);
    out.writeEncoded(result.encoded);
    tx.commit();
}

} // namespace

void registerChallengeCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 114, SessionFields::kSession, "challenge", challenge});
}

} // namespace kav::server
