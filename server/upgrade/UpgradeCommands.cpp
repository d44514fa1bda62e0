#include "server/upgrade/UpgradeCommands.h"

#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/skills/SkillUpgrade.h"
#include "server/weapons/WeaponUpgrade.h"

namespace kav::server {
namespace {

// ---- 30 upgrade ----
// Request: string qelId; string token; int skill or weapon id; char the level asked for (the
//   current level + 1).
// Answer 1030: see upgradeSkill and upgradeWeapon; an id that is neither is malformed.
void upgrade(CommandContext& ctx, Request& in, Reply& out) {
    const int id = in.readInt();
    const int newLevel = in.readChar();
    if (in.failed()) return;
    if (isSkillId(id)) return upgradeSkill(ctx, id, newLevel, out);
    if (isWeaponId(id)) return upgradeWeapon(ctx, id, newLevel, out);
    in.reject();
}

} // namespace

void registerUpgradeCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 30, SessionFields::kSession, "upgrade", upgrade});
}

} // namespace kav::server
