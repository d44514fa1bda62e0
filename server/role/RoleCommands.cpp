// Game server command 10. Its first field names whose sheet is wanted (any player's), so the
// asker is known by the token alone.
#include "server/role/RoleCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Stamina.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/factions/FactionStore.h"
#include "server/role/RoleSheet.h"
#include "server/storage/Database.h"

#include <string>

namespace kav::server {
namespace {

// Shown where the sheet names the player's faction while he belongs to none.
constexpr const char* kNoFaction = "None";
constexpr int kStatusFlags = 5;

// ---- 10 role ----
// Request: string user id of the player whose sheet is wanted; string token.
// Answer 1010, status 0: string name; int level; int stamina; int stamina limit; int × 6 power,
//   defence, luck, agility, speed, vitality; int fights; int wins; int experience; string faction;
//   five times char status flag (then, when set, string its detail); char newcomer's care (level
//   below 10); char VIP; char sex; int coins (first currency); int gold (second currency).
// Status 2: there is no such player on this server.
constexpr int kNoSuchPlayer = 2;

void role(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    std::optional<CharacterRecord> c = findCharacterByUserId(db, ctx.subjectUserId, ctx.server.config().serverId);
    if (!c) return out.fail(kNoSuchPlayer);
    RoleAttributes a = roleAttributes(*c);
    out.writeString(c->name);
    out.writeInt(c->level);
    out.writeInt(currentStamina(db, c->id, ctx.server.now()));
    out.writeInt(kStaminaLimit);
    for (int v : {a.power, a.defence, a.luck, a.agility, a.speed, a.vitality}) out.writeInt(v);
    out.writeInt(c->fights);
    out.writeInt(c->wins);
    out.writeInt(c->experience);
    const std::string faction = factionNameOf(db, c->id);
    out.writeString(faction.empty() ? kNoFaction : faction);
    // Double experience, lucky star, peace shield, mentor's blessing, faction banner: none of them
    // is given out by this server yet.
    for (int k = 0; k < kStatusFlags; ++k) out.writeChar(0);
    out.writeChar(c->level < kNewcomerLevelBelow ? 1 : 0);
    out.writeChar(c->vipLevel > 0 ? 1 : 0);
    out.writeChar(c->sex);
    out.writeInt(c->coins);
    out.writeInt(c->gold);
}

} // namespace

void registerRoleCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 10, SessionFields::kAnyUserId, "role", role, Storage::kReadsOnly});
}

} // namespace kav::server
