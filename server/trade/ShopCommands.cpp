// Game server commands 17 (balances), 45 and 40 (the item shop), 218 and 219 (the two equipment
// shops). Rules: the goods, prices and currencies are the server's lists in TradeCatalog; a
// purchase is one piece, paid and delivered in one transaction, and never leaves a balance below
// zero. Bought items go into the pack (at most kMaxItemsOfAKind of one item), bought equipment
// into storage (only while a place is free).
#include "server/trade/TradeCommands.h"

#include "server/ServerContext.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/trade/TradeSupport.h"

namespace kav::server {
namespace {

// A pack holds at most this many pieces of one item.
constexpr int64_t kMaxItemsOfAKind = 999;

// ---- 17 balances ----
// Request: string qelId; string token.
// Answer 1017, status 0: int coins (the first currency); int gold (the second).
// Status 1: the player has no character on this server.
constexpr int kBalancesNoCharacter = 1;

void balances(CommandContext& ctx, Request&, Reply& out) {
    ReadTransaction tx(ctx.server.db());
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kBalancesNoCharacter);
    out.writeInt(me->coins);
    out.writeInt(me->gold);
}

// ---- 45 item shop list ----
// Request: string qelId; string token.
// Answer 1045, status 0: char count; count times: int item id; int price; char currency (1 coins,
//   2 gold).
void itemShopList(CommandContext&, Request&, Reply& out) {
    const std::vector<ItemGood>& goods = itemShopGoods();
    out.writeChar(int(goods.size()));
    for (const ItemGood& g : goods) {
        out.writeInt(g.itemId);
        out.writeInt(g.price);
        out.writeChar(g.currency);
    }
}

// ---- 40 buy an item ----
// Request: string qelId; string token; int item id.
// Answer 1040, status 0: nothing more; one piece is in the pack and its price paid.
// Status 1: no character here. 2: not enough coins. 3: not enough gold. 4: the pack holds as many
// of this item as it can. 5: the item shop does not sell it. 7: today's limit for it is reached.
constexpr int kBuyNoCharacter = 1;
constexpr int kBuyNoCoins = 2;
constexpr int kBuyNoGold = 3;
constexpr int kBuyPackFull = 4;
constexpr int kBuyNotOnSale = 5;
constexpr int kBuyDailyLimit = 7;

int boughtToday(Database& db, int64_t characterId, int itemId, int64_t day) {
    Statement q = db.query("SELECT count FROM item_shop_days WHERE character_id = ?1 AND item_id = ?2 AND day = ?3");
    q.bind(1, characterId).bind(2, itemId).bind(3, day);
    int n = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return n;
}

void buyItem(CommandContext& ctx, Request& in, Reply& out) {
    const int itemId = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kBuyNoCharacter);
    const ItemGood* good = findItemGood(itemId);
    if (!good) return out.fail(kBuyNotOnSale);
    const int64_t day = dayOf(ctx.server.now());
    if (good->dailyLimit > 0 && boughtToday(db, me->id, itemId, day) >= good->dailyLimit)
        return out.fail(kBuyDailyLimit);
    if (itemCount(db, me->id, itemId) >= kMaxItemsOfAKind) return out.fail(kBuyPackFull);
    if (!spend(db, me->id, currencyOf(good->currency), good->price))
        return out.fail(good->currency == kPayGold ? kBuyNoGold : kBuyNoCoins);
    addItems(db, me->id, itemId, 1);
    db.query(
          "INSERT INTO item_shop_days (character_id, item_id, day, count) VALUES (?1, ?2, ?3, 1) "
          "ON CONFLICT(character_id, item_id, day) DO UPDATE SET count = count + 1")
        .bind(1, me->id)
        .bind(2, itemId)
        .bind(3, day)
        .run();
    tx.commit();
}

// ---- 218 equipment shop list ----
// Request: string qelId; string token; char kind (1 the armour shop, 2 the jewel shop).
// Answer 1218, status 0: short count; count times: short equipment id; short the level it needs;
//   string name; short price; char currency; string description; char picture number (slot + 1).
// Status 2: no such shop.
constexpr int kNoSuchShop = 2;

void equipShopList(CommandContext&, Request& in, Reply& out) {
    const int kind = in.readChar();
    if (in.failed()) return;
    if (kind != 1 && kind != 2) return out.fail(kNoSuchShop);
    std::vector<const EquipmentModel*> goods = equipmentShopGoods(kind);
    out.writeShort(int(goods.size()));
    for (const EquipmentModel* m : goods) {
        out.writeShort(m->id);
        out.writeShort(m->level);
        out.writeString(m->name);
        out.writeShort(m->price);
        out.writeChar(m->currency);
        out.writeString(equipmentDescription(*m));
        out.writeChar(m->slot + 1);
    }
}

// ---- 219 buy equipment ----
// Request: string qelId; string token; short equipment id.
// Answer 1219, status 0: nothing more; the new piece lies in storage at full durability.
// Status 1 with a string saying why not: no character, not on sale, not enough money, storage full.
constexpr int kEquipRefused = 1;

void buyEquipment(CommandContext& ctx, Request& in, Reply& out) {
    const int modelId = in.readShort();
    if (in.failed()) return;
    auto refuse = [&out](const char* why) {
        out.fail(kEquipRefused);
        out.writeString(why);
    };
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return refuse("Create your fighter first.");
    const EquipmentModel* model = findEquipmentModel(modelId);
    if (!model) return refuse("This piece is not on sale.");
    if (countPieces(db, me->id, PiecePlace::Storage) >= tradeCapacities(db, me->id).storage)
        return refuse("Your storage is full. Make some room first.");
    if (!spend(db, me->id, currencyOf(model->currency), model->price))
        return refuse(model->currency == kPayGold ? "You do not have enough gems." : "You do not have enough gold.");
    addPiece(db, me->id, model->id, model->durability);
    tx.commit();
}

} // namespace

void registerShopCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 17, SessionFields::kSession, "balances", balances, Storage::kReadsOnly});
    registry.add({Endpoint::Game, 45, SessionFields::kSession, "item shop", itemShopList});
    registry.add({Endpoint::Game, 40, SessionFields::kSession, "buy item", buyItem});
    registry.add({Endpoint::Game, 218, SessionFields::kSession, "equipment shop", equipShopList});
    registry.add({Endpoint::Game, 219, SessionFields::kSession, "buy equipment", buyEquipment});
}

} // namespace kav::server
