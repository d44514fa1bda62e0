// Game server commands 15 (the pack) and 41 (use one piece). What each item does is in
// ItemEffects.h; the starting things every character finds are in StarterKit.h.
#include "server/pack/PackCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/characters/Stamina.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/inventory/Inventory.h"
#include "server/pack/ItemEffects.h"
#include "server/pack/StarterKit.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The answer's count is one byte, its quantities two.
constexpr size_t kMaxPackEntries = 127;
constexpr int64_t kMaxShownQuantity = 32767;

struct GiftPiece {
    int itemId;
    int count;
};
constexpr GiftPiece kGiftBox[] = {{1, 2}, {4, 1}, {41, 1}};

int64_t dayOf(int64_t now) { return now >= 0 ? now / kSecondsPerDay : (now - kSecondsPerDay + 1) / kSecondsPerDay; }

int usesToday(Database& db, int64_t characterId, int itemId, int64_t now) {
    Statement q = db.query("SELECT count FROM item_use_days WHERE character_id = ?1 AND item_id = ?2 AND day = ?3");
    q.bind(1, characterId).bind(2, itemId).bind(3, dayOf(now));
    int count = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return count;
}

void countUse(Database& db, int64_t characterId, int itemId, int64_t now) {
    db.query(
          "INSERT INTO item_use_days (character_id, item_id, day, count) VALUES (?1, ?2, ?3, 1) "
          "ON CONFLICT (character_id, item_id, day) DO UPDATE SET count = count + 1")
        .bind(1, characterId)
        .bind(2, itemId)
        .bind(3, dayOf(now))
        .run();
}

// ---- 15 pack ----
// Request: string qelId; string token.
// Answer 1015, status 0: char count; count times: short item id; short quantity. Only items of
//   the item table; at most 127 entries, quantities shown up to 32767.
// Status 1: the player has no character on this server.
constexpr int kPackNoCharacter = 1;

void pack(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> c = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!c) return out.fail(kPackNoCharacter);
    ensureStarterKit(db, c->id, ctx.server.now());
    std::vector<OwnedItem> items = characterItems(db, c->id);
    std::erase_if(items, [](const OwnedItem& item) { return itemRule(item.itemId) == nullptr; });
    if (items.size() > kMaxPackEntries) items.resize(kMaxPackEntries);
    out.writeChar(int(items.size()));
    for (const OwnedItem& item : items) {
        out.writeShort(item.itemId);
        out.writeShort(int(std::min(item.count, kMaxShownQuantity)));
    }
    tx.commit();
}

// ---- 41 use one piece ----
// Request: string qelId; string token; int item id.
// Answer 1041, status 0: one piece is gone and its effect applied (see ItemEffects.h).
// Status 1: the player has no character on this server.
// Status 2: the item cannot be used (unknown, never used from the pack, or not now: stamina full,
//   experience at the top).
// Status 3: he holds no piece of it.
// Status 4: his level is too low for it.
// Status 5: he has used as many as he may today.
constexpr int kUseNoCharacter = 1;
constexpr int kCannotUse = 2;
constexpr int kNotHeld = 3;
constexpr int kLevelTooLow = 4;
constexpr int kDailyLimit = 5;

void useItem(CommandContext& ctx, Request& in, Reply& out) {
    const int itemId = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> c = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!c) return out.fail(kUseNoCharacter);
    const ItemRule* rule = itemRule(itemId);
    if (!rule || rule->effect == ItemEffect::None) return out.fail(kCannotUse);
    if (itemCount(db, c->id, itemId) < 1) return out.fail(kNotHeld);
    if (c->level < rule->minLevel) return out.fail(kLevelTooLow);
    if (rule->perDay > 0 && usesToday(db, c->id, itemId, now) >= rule->perDay) return out.fail(kDailyLimit);

    switch (rule->effect) {
    case ItemEffect::Stamina:
        if (restoreStamina(db, c->id, int(rule->amount), now) == 0) return out.fail(kCannotUse);
        break;
    case ItemEffect::Coins: earn(db, c->id, Currency::Coins, rule->amount); break;
    case ItemEffect::Experience:
        if (c->level >= kMaxLevel) return out.fail(kCannotUse);
        addExperience(c->level, c->experience, rule->amount);
        c->life = lifeForLevel(c->level);
        saveCharacterProgress(db, *c);
        break;
    case ItemEffect::GiftBox:
        for (const GiftPiece& piece : kGiftBox) addItems(db, c->id, piece.itemId, piece.count);
        break;
    case ItemEffect::None: return out.fail(kCannotUse);
    }
    if (!takeItems(db, c->id, itemId, 1)) return out.fail(kNotHeld);
    if (rule->perDay > 0) countUse(db, c->id, itemId, now);
    tx.commit();
}

} // namespace

void registerPackCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 15, SessionFields::kSession, "pack", pack});
    registry.add({Endpoint::Game, 41, SessionFields::kSession, "use item", useItem});
}

} // namespace kav::server
