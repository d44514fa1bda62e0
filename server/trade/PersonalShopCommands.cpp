// Game server commands of the personal shops: 610 enter a shop, 612 take a piece off sale, 613 buy
// a piece, 614 the sales record, 615 enlarge the own shop.
// Rules:
// - Anyone may look into any player's shop; an owner needs kMinStallLevel to open his own.
// - Only the owner takes pieces off sale or enlarges; a piece taken off goes back to storage and
//   needs a free place there.
// - A sale moves the piece to the buyer's storage and its price (coins) from the buyer to the
//   owner in one transaction: of two buyers of one piece exactly one gets it, the other finds it
//   gone (status 3), and a repeated request finds it gone too. Nobody buys from himself.
// - Both sides get a line in their sales record, stored and sent as plain text.
// - The shop starts with 5 places; one more costs capacity × 50 − 200 coins, up to 20 places.
#include "server/trade/TradeCommands.h"

#include "server/ServerContext.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/storage/Database.h"
#include "server/trade/TradeSupport.h"

namespace kav::server {
namespace {

// The record sent holds at most this many entries, the newest.
constexpr int kRecordEntries = 30;

// ---- 610 enter a shop ----
// Request: string qelId; string token; string the owner's user id.
// Answer 1610, status 0: char capacity; char count; count times the piece record (TradeSupport.h)
//   and int the asked price.
// Status 1: no character here, or no such owner. 2: the caller's own shop, and his level is too low.
constexpr int kEnterNobody = 1;
constexpr int kEnterLevelTooLow = 2;

void enterShop(CommandContext& ctx, Request& in, Reply& out) {
    const std::string ownerId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    std::optional<CharacterRecord> owner = characterByUserId(ctx, ownerId);
    if (!me || !owner) return out.fail(kEnterNobody);
    if (owner->id == me->id && me->level < kMinStallLevel) return out.fail(kEnterLevelTooLow);
    out.writeChar(tradeCapacities(db, owner->id).stall);
    std::vector<EquipmentPiece> pieces = piecesAt(db, owner->id, PiecePlace::Stall);
    std::vector<std::pair<const EquipmentPiece*, const EquipmentModel*>> shown;
    for (const EquipmentPiece& p : pieces)
        if (const EquipmentModel* m = findEquipmentModel(p.modelId)) shown.emplace_back(&p, m);
    out.writeChar(int(shown.size()));
    for (const auto& [piece, model] : shown) {
        writePieceRecord(out, *piece, *model);
        out.writeInt(piece->price);
    }
    tx.commit();
}

// ---- 612 take off sale ----
// Request: string qelId; string token; string piece id.
// Answer 1612, status 0: nothing more; the piece lies in storage again.
// Status 1: no character here. 2: storage is full. 3: the piece is not on sale in the caller's shop.
constexpr int kOffNoCharacter = 1;
constexpr int kOffStorageFull = 2;
constexpr int kOffNotInShop = 3;

void takeOffSale(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kOffNoCharacter);
    std::optional<int64_t> id = parsePieceId(pieceText);
    std::optional<EquipmentPiece> piece = id ? findPiece(db, *id) : std::nullopt;
    if (!piece || piece->owner != me->id || piece->place != PiecePlace::Stall) return out.fail(kOffNotInShop);
    if (countPieces(db, me->id, PiecePlace::Storage) >= tradeCapacities(db, me->id).storage)
        return out.fail(kOffStorageFull);
    movePiece(db, piece->id, me->id, PiecePlace::Storage, -1, 0, ctx.server.now());
    tx.commit();
}

// ---- 613 buy ----
// Request: string qelId; string token; string piece id; string the owner's user id.
// Answer 1613, status 0: nothing more; the piece lies in the buyer's storage, its price moved.
// Status 1: no character here, or no such owner. 3: the piece is not (or no longer) on sale in
// that shop. 4: the buyer's own piece, not enough coins, or no free place in his storage.
constexpr int kBuyNobody = 1;
constexpr int kBuyGone = 3;
constexpr int kBuyRefused = 4;

void buyPiece(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    const std::string ownerId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    std::optional<CharacterRecord> owner = characterByUserId(ctx, ownerId);
    if (!me || !owner) return out.fail(kBuyNobody);
    std::optional<int64_t> id = parsePieceId(pieceText);
    std::optional<EquipmentPiece> piece = id ? findPiece(db, *id) : std::nullopt;
    const EquipmentModel* model = piece ? findEquipmentModel(piece->modelId) : nullptr;
    if (!piece || !model || piece->owner != owner->id || piece->place != PiecePlace::Stall) return out.fail(kBuyGone);
    if (owner->id == me->id) return out.fail(kBuyRefused);
    if (countPieces(db, me->id, PiecePlace::Storage) >= tradeCapacities(db, me->id).storage)
        return out.fail(kBuyRefused);
    if (!spend(db, me->id, Currency::Coins, piece->price)) return out.fail(kBuyRefused);
    earn(db, owner->id, Currency::Coins, piece->price);
    movePiece(db, piece->id, me->id, PiecePlace::Storage, -1, 0, now);
    const std::string price = std::to_string(piece->price);
    addSaleRecord(db, owner->id, kRecordSold, me->name + " bought your " + model->name + " for " + price + " gold.",
                  now);
    addSaleRecord(db, me->id, kRecordBought,
                  "You bought " + std::string(model->name) + " from " + owner->name + " for " + price + " gold.", now);
    tx.commit();
}

// ---- 614 sales record ----
// Request: string qelId; string token.
// Answer 1614, status 0: char n; n times: char kind (1 sold, 2 bought); string text. Newest first.
// Status 1: no character here.
constexpr int kRecordNoCharacter = 1;

void salesRecord(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kRecordNoCharacter);
    std::vector<SaleRecord> records = saleRecords(db, me->id, kRecordEntries);
    out.writeChar(int(records.size()));
    for (const SaleRecord& r : records) {
        out.writeChar(r.kind);
        out.writeString(r.text);
    }
    tx.commit();
}

// ---- 615 enlarge the shop ----
// Request: string qelId; string token.
// Answer 1615, status 0: nothing more; one more place, capacity × 50 − 200 coins paid.
// Status 1: no character here. 2: not enough coins, or the shop is as large as it can be.
constexpr int kEnlargeNoCharacter = 1;
constexpr int kEnlargeRefused = 2;

void enlargeShop(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kEnlargeNoCharacter);
    TradeCapacities caps = tradeCapacities(db, me->id);
    if (caps.stall >= kMaxStallCapacity) return out.fail(kEnlargeRefused);
    const int64_t cost = std::max<int64_t>(0, int64_t(caps.stall) * 50 - 200);
    if (!spend(db, me->id, Currency::Coins, cost)) return out.fail(kEnlargeRefused);
    caps.stall += 1;
    saveTradeCapacities(db, me->id, caps);
    tx.commit();
}

} // namespace

void registerPersonalShopCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 610, SessionFields::kSession, "enter personal shop", enterShop});
    registry.add({Endpoint::Game, 612, SessionFields::kSession, "take off sale", takeOffSale});
    registry.add({Endpoint::Game, 613, SessionFields::kSession, "buy from personal shop", buyPiece});
    registry.add({Endpoint::Game, 614, SessionFields::kSession, "sales record", salesRecord});
    registry.add({Endpoint::Game, 615, SessionFields::kSession, "enlarge personal shop", enlargeShop});
}

} // namespace kav::server
