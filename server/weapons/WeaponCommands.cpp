// Game server commands 11, 16, 31, 32 and 33. The rules of the stones are in SoulStones.h.
#include "server/weapons/WeaponCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/inventory/Inventory.h"
#include "server/pack/StarterKit.h"
#include "server/storage/Database.h"
#include "server/weapons/SoulStones.h"
#include "server/weapons/WeaponStore.h"

#include <algorithm>

namespace kav::server {
namespace {

// Levels and stone ids travel as single bytes.
constexpr int kByteCeiling = 127;
constexpr int kNoCharacter = 1;

std::optional<CharacterRecord> player(CommandContext& ctx, Database& db) {
    return findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
}

// ---- 11 weapon list ----
// Request: string qelId; string token.
// Answer 1011, status 0: int count; count times: int weapon id; string name; char level; char
//   stone in slot 1 (0 empty); char 0; char stone in slot 2; chars 0, 0, 0, 0.
// Status 1: the player has no character on this server.
void weaponList(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = player(ctx, db);
    if (!c) return out.fail(kNoCharacter);
    ensureStarterKit(db, c->id, ctx.server.now());
    std::vector<OwnedWeapon> weapons = ownedWeapons(db, c->id);
    out.writeInt(int64_t(weapons.size()));
    for (const OwnedWeapon& w : weapons) {
        out.writeInt(w.weaponId);
        out.writeString(weaponName(w.weaponId));
        out.writeChar(std::min(w.level, kByteCeiling));
        out.writeChar(w.stones[0]);
        out.writeChar(0);
        out.writeChar(w.stones[1]);
        for (int k = 0; k < 4; ++k) out.writeChar(0);
    }
    tx.commit();
}

// ---- 16 soul stones held ----
// Request: string qelId; string token.
// Answer 1016, status 0: int count; count times: int item id; int quantity (stones in the pack,
//   not those set into weapons).
// Status 1: the player has no character on this server.
void stoneList(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = player(ctx, db);
    if (!c) return out.fail(kNoCharacter);
    ensureStarterKit(db, c->id, ctx.server.now());
    std::vector<OwnedItem> items = characterItems(db, c->id);
    std::erase_if(items, [](const OwnedItem& item) { return !isSoulStone(item.itemId); });
    out.writeInt(int64_t(items.size()));
    for (const OwnedItem& item : items) {
        out.writeInt(item.itemId);
        out.writeInt(item.count);
    }
    tx.commit();
}

// ---- 31 set a stone into a slot ----
// Request: string qelId; string token; int weapon id; int stone item id; char slot (1 or 2).
// Answer 1031, status 0: the stone left the pack and sits in the slot.
// Status 1: the player has no character on this server.
// Status 2: the slot already holds a stone.
// Status 3: the stone does not fit: not a soul stone, or the weapon holds one of its kind already.
// Status 4: the weapon is not his.
// Status 6: he holds no such stone.
// Any other slot number is malformed.
constexpr int kSlotTaken = 2;
constexpr int kDoesNotFit = 3;
constexpr int kNotHisWeapon = 4;
constexpr int kNoSuchStone = 6;

void setStone(CommandContext& ctx, Request& in, Reply& out) {
    const int weaponId = in.readInt();
    const int stoneId = in.readInt();
    const int slot = in.readChar();
    if (in.failed()) return;
    if (slot != 1 && slot != 2) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = player(ctx, db);
    if (!c) return out.fail(kNoCharacter);
    std::optional<OwnedWeapon> weapon = ownedWeapon(db, c->id, weaponId);
    if (!weapon) return out.fail(kNotHisWeapon);
    if (weapon->stoneInSlot(slot) != 0) return out.fail(kSlotTaken);
    if (!isSoulStone(stoneId)) return out.fail(kDoesNotFit);
    const int other = weapon->stoneInSlot(3 - slot);
    if (other != 0 && soulStoneKind(other) == soulStoneKind(stoneId)) return out.fail(kDoesNotFit);
    if (!takeItems(db, c->id, stoneId, 1)) return out.fail(kNoSuchStone);
    if (!putStone(db, c->id, weaponId, slot, stoneId)) return out.fail(kSlotTaken);
    tx.commit();
}

// ---- 32 take a stone out ----
// Request: string qelId; string token; int weapon id; int stone item id; char slot (1 or 2).
// Answer 1032, status 0: the slot is empty and the stone is back in the pack.
// Status 1: the player has no character on this server.
// Status 2: the weapon is not his, or that slot does not hold that stone (taken out already).
// Any other slot number is malformed.
constexpr int kNotInSlot = 2;

void removeStone(CommandContext& ctx, Request& in, Reply& out) {
    const int weaponId = in.readInt();
    const int stoneId = in.readInt();
    const int slot = in.readChar();
    if (in.failed()) return;
    if (slot != 1 && slot != 2) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = player(ctx, db);
    if (!c) return out.fail(kNoCharacter);
    if (!takeStone(db, c->id, weaponId, slot, stoneId)) return out.fail(kNotInSlot);
    addItems(db, c->id, stoneId, 1);
    tx.commit();
}

// ---- 33 combine stones ----
// Request: string qelId; string token; int stone item id.
// Answer 1033, status 0: three of the stone became one of the next grade (see SoulStones.h for
//   the price).
// Status 1: the player has no character on this server.
// Status 2: he holds fewer than three of it (or it is no soul stone).
// Status 3: the stone is of the highest grade.
// Status 4: not enough coins.
constexpr int kTooFewStones = 2;
constexpr int kHighestGrade = 3;
constexpr int kCombineTooPoor = 4;

void combineStones(CommandContext& ctx, Request& in, Reply& out) {
    const int stoneId = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = player(ctx, db);
    if (!c) return out.fail(kNoCharacter);
    if (!isSoulStone(stoneId) || itemCount(db, c->id, stoneId) < kStonesPerCombine) return out.fail(kTooFewStones);
    const int better = combinedSoulStone(stoneId);
    if (better == 0) return out.fail(kHighestGrade);
    if (!spend(db, c->id, Currency::Coins, combineCost(stoneId))) return out.fail(kCombineTooPoor);
    if (!takeItems(db, c->id, stoneId, kStonesPerCombine)) return out.fail(kTooFewStones);
    addItems(db, c->id, better, 1);
    tx.commit();
}

} // namespace

void registerWeaponCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 11, SessionFields::kSession, "weapon list", weaponList});
    registry.add({Endpoint::Game, 16, SessionFields::kSession, "soul stones", stoneList});
    registry.add({Endpoint::Game, 31, SessionFields::kSession, "set stone", setStone});
    registry.add({Endpoint::Game, 32, SessionFields::kSession, "take stone out", removeStone});
    registry.add({Endpoint::Game, 33, SessionFields::kSession, "combine stones", combineStones});
}

} // namespace kav::server
