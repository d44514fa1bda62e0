// Game server command 47: one page of a ranking.
//
// Rules of ours:
// - A ranking holds at most 127 rows (the total is one signed byte); pages hold 20 rows, the last
//   one fewer. A page past the end answers the total with a count of 0.
// - Players are ranked by level (then experience) or by wins (then fewer fights); ties keep the
//   order the characters were made in, so pages asked one after the other never overlap.
// - Faction rows name the faction's leader, whom the client challenges or befriends.
#include "server/rankings/RankingCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/rankings/Rankings.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// ---- 47 ranking page ----
// Request: string qelId; string token; char kind (1 level, 2 wins, 3 factions); char page (from 1).
// Answer 1047, status 0: char total; when total is not 0, char count and count rows:
//   kinds 1 and 2: string user id; string name; int level or wins;
//   kind 3: int faction id; string faction name; string leader's user id; int faction value.
// Status 1: the player has no character here.
constexpr int kNoCharacter = 1;

void rankingPage(CommandContext& ctx, Request& in, Reply& out) {
    const int kind = in.readChar();
    const int page = in.readChar();
    if (in.failed()) return;
    if (kind < 1 || kind > 3 || page < 1) return in.reject();
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    if (!findCharacter(db, ctx.player().accountId, serverId)) return out.fail(kNoCharacter);
    const auto rankingKind = static_cast<RankingKind>(kind);
    const int total = rankingTotal(db, rankingKind, serverId);
    out.writeChar(total);
    if (total == 0) return tx.commit();
    const std::vector<RankedRow> rows =
        rankingRows(db, rankingKind, serverId, (page - 1) * kRankingPageSize, kRankingPageSize);
    out.writeChar(int(rows.size()));
    for (const RankedRow& row : rows) {
        if (rankingKind == RankingKind::Factions) {
            out.writeInt(row.id);
            out.writeString(row.name);
            out.writeString(row.userId);
            out.writeInt(row.value);
        } else {
            out.writeString(row.userId);
            out.writeString(row.name);
            out.writeInt(row.value);
        }
    }
    tx.commit();
}

} // namespace

void registerRankingCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 47, SessionFields::kSession, "ranking page", rankingPage});
}

} // namespace kav::server
