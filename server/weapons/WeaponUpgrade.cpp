// Raising a weapon by one level (command 30 with a weapon id).
//
// Our rules: the weapon must be the player's; the level asked for must be its level + 1 (a
// repeated or stale request changes nothing); a weapon goes at most 5 levels above its fighter
// and never past level 100; going from level L to L + 1 costs 100 × L coins, taken in the same
// step as the level is raised.
#include "server/weapons/WeaponUpgrade.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/Reply.h"
#include "server/storage/Database.h"
#include "server/weapons/WeaponStore.h"

namespace kav::server {
namespace {

constexpr int kMaxWeaponLevel = 100;
constexpr int kLevelsAboveFighter = 5;

// Answer 1030 statuses (no body).
constexpr int kNotHis = 1;        // no character here, or the weapon is not his
constexpr int kTooPoor = 2;       // not enough coins
constexpr int kFighterTooLow = 5; // the weapon would go too far above its fighter
constexpr int kHighestLevel = 6;  // the weapon is at the top
constexpr int kNotNextLevel = 7;  // the level asked for is not the next one

} // namespace

bool isWeaponId(int id) { return (id >= 1 && id <= 5) || (id >= 29 && id <= 33); }

int64_t weaponUpgradeCost(int currentLevel) { return 100 * int64_t(currentLevel); }

void upgradeWeapon(CommandContext& ctx, int weaponId, int newLevel, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!c) return out.fail(kNotHis);
    std::optional<OwnedWeapon> weapon = ownedWeapon(db, c->id, weaponId);
    if (!weapon) return out.fail(kNotHis);
    if (weapon->level >= kMaxWeaponLevel) return out.fail(kHighestLevel);
    if (newLevel != weapon->level + 1) return out.fail(kNotNextLevel);
    if (newLevel > c->level + kLevelsAboveFighter) return out.fail(kFighterTooLow);
    if (!spend(db, c->id, Currency::Coins, weaponUpgradeCost(weapon->level))) return out.fail(kTooPoor);
    if (!changeWeaponLevel(db, c->id, weaponId, weapon->level, newLevel)) return out.fail(kNotNextLevel);
    tx.commit();
}

} // namespace kav::server
