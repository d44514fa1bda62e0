// Game server commands of the armory (210 own, 220 another player's, 216 take a piece off) and of
// storage (211 list, 212 wear, 213 repair, 214 melt, 215 enlarge, 611 put up for sale).
// Rules:
// - A piece is named by its id and must lie in the caller's own storage (or, for 216, be worn by
//   him in that slot); anything else is refused with a text and changes nothing, so a repeated
//   request finds the piece moved and does nothing twice.
// - Wearing needs the model's level; the piece worn in that slot until then goes back to
//   storage in its place. Slot 7 (data index 6) is the family badge: always worn, never taken off.
// - Repair costs 2 coins per missing point (pieces that never wear out cannot be repaired);
//   melting destroys the piece for a quarter of its worth in coins, less when worn down.
// - Storage starts with 10 places; enlarging adds 5 for capacity × 5 coins, up to 50 places.
// - A sale asks 100 to 999 999 coins and needs a free place in the personal shop.
#include "server/trade/TradeCommands.h"

#include "server/ServerContext.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/storage/Database.h"
#include "server/trade/StorageCopies.h"
#include "server/trade/TradeSupport.h"

#include <array>

namespace kav::server {
namespace {

constexpr const char* kBadgeName = "Family Badge";
constexpr const char* kBadgeAbout = "Your family badge. It never leaves you.";

// ---- 210 own armory, 220 another player's ----
// Request 210: string qelId; string token. Request 220: the same and string the player's user id.
// Answer 1210/1220, status 0: char 1 (slots present); seven times, by data index: char equipped,
//   and when equipped: string piece id ("" for the badge, and for a viewer of another player's
//   armory); string name; short current value;
//   short value limit (0: never wears out); string description. Then nine shorts: the bonuses of
//   all worn pieces (power, defence, luck, agility, speed, vitality, life, crit, dodge).
// Status 1: no character here, or no such player.
constexpr int kArmoryNobody = 1;

// `owner`: the caller looks at his own armory; other viewers are not told the piece ids.
void writeArmory(Database& db, const CharacterRecord& who, bool owner, Reply& out) {
    std::array<std::optional<EquipmentPiece>, kWornSlots> worn;
    for (const EquipmentPiece& p : piecesAt(db, who.id, PiecePlace::Worn))
        if (p.wornSlot >= 0 && p.wornSlot < kWornSlots) worn[size_t(p.wornSlot)] = p;
    std::array<int, kBonusCount> bonus{};
    out.writeChar(1);
    for (int slot = 0; slot < kWornSlots; ++slot) {
        const EquipmentModel* model = worn[size_t(slot)] ? findEquipmentModel(worn[size_t(slot)]->modelId) : nullptr;
        out.writeChar(model ? 1 : 0);
        if (!model) continue;
        out.writeString(owner ? pieceIdText(worn[size_t(slot)]->id) : std::string());
        out.writeString(model->name);
        out.writeShort(worn[size_t(slot)]->durability);
        out.writeShort(model->durability);
        out.writeString(equipmentDescription(*model));
        for (size_t i = 0; i < bonus.size(); ++i) bonus[i] += model->bonus[i];
    }
    out.writeChar(1);
    out.writeString("");
    out.writeString(kBadgeName);
    out.writeShort(0);
    out.writeShort(0);
    out.writeString(kBadgeAbout);
    for (int value : bonus) out.writeShort(value);
}

void ownArmory(CommandContext& ctx, Request&, Reply& out) {
    Transaction tx(ctx.server.db());
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kArmoryNobody);
    writeArmory(ctx.server.db(), *me, true, out);
    tx.commit();
}

void otherArmory(CommandContext& ctx, Request& in, Reply& out) {
    const std::string userId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Transaction tx(ctx.server.db());
    std::optional<CharacterRecord> other = characterByUserId(ctx, userId);
    if (!other) return out.fail(kArmoryNobody);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    writeArmory(ctx.server.db(), *other, me && me->id == other->id, out);
    tx.commit();
}

// Every storage command but 211 and 611 answers a refusal as status 1 with a text.
constexpr int kRefused = 1;
void refuse(Reply& out, const std::string& why) {
    out.fail(kRefused);
    out.writeString(why);
}

// ---- 216 take a piece off ----
// Request: string qelId; string token; char data index + 1 (1 to 6).
// Answer 1216, status 0: nothing more; the piece lies in storage. Status 1 with a text: no
//   character, the badge or no such slot, nothing worn there, storage full.
void unload(CommandContext& ctx, Request& in, Reply& out) {
    const int slot = in.readChar() - 1;
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return refuse(out, "Create your fighter first.");
    if (slot == kBadgeSlot) return refuse(out, "Your family badge never leaves you.");
    if (slot < 0 || slot >= kWornSlots) return refuse(out, "There is no such slot.");
    std::optional<EquipmentPiece> piece;
    for (const EquipmentPiece& p : piecesAt(db, me->id, PiecePlace::Worn))
        if (p.wornSlot == slot) piece = p;
    if (!piece) return refuse(out, "Nothing is worn there.");
    if (countPieces(db, me->id, PiecePlace::Storage) >= tradeCapacities(db, me->id).storage)
        return refuse(out, "Your storage is full. Make some room first.");
    movePiece(db, piece->id, me->id, PiecePlace::Storage, -1, 0, ctx.server.now());
    tx.commit();
}

// ---- 211 storage list ----
// Request: string qelId; string token.
// Answer 1211, status 0: char capacity; char count; count times the piece record (TradeSupport.h).
// Status 1 with a text: no character here.
void storageList(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return refuse(out, "Create your fighter first.");
    std::shared_ptr<const StorageContents> storage = ctx.server.storages().find(me->id);
    out.writeChar(storage->capacity);
    std::vector<std::pair<const EquipmentPiece*, const EquipmentModel*>> shown;
    for (const EquipmentPiece& p : storage->pieces)
        if (const EquipmentModel* m = findEquipmentModel(p.modelId)) shown.emplace_back(&p, m);
    out.writeChar(int(shown.size()));
    for (const auto& [piece, model] : shown) writePieceRecord(out, *piece, *model);
}

// The caller and his storage piece named by the request, or a refusal written to `out`.
struct StoragePiece {
    CharacterRecord me;
    EquipmentPiece piece;
    const EquipmentModel* model = nullptr;
};
std::optional<StoragePiece> findStoragePiece(CommandContext& ctx, const std::string& pieceText, Reply& out) {
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) {
        refuse(out, "Create your fighter first.");
        return std::nullopt;
    }
    std::optional<int64_t> id = parsePieceId(pieceText);
    std::optional<EquipmentPiece> piece = id ? findPiece(ctx.server.db(), *id) : std::nullopt;
    const EquipmentModel* model = piece ? findEquipmentModel(piece->modelId) : nullptr;
    if (!piece || !model || piece->owner != me->id || piece->place != PiecePlace::Storage) {
        refuse(out, "That piece is not in your storage.");
        return std::nullopt;
    }
    return StoragePiece{*me, *piece, model};
}

// ---- 212 wear ----
// Request: string qelId; string token; string piece id.
// Answer 1212, status 0: nothing more. Status 1 with a text: not in storage, level too low.
void wear(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<StoragePiece> found = findStoragePiece(ctx, pieceText, out);
    if (!found) return;
    if (found->me.level < found->model->level)
        return refuse(out,
                      "You need level " + std::to_string(found->model->level) + " to wear " + found->model->name + ".");
    const int64_t now = ctx.server.now();
    for (const EquipmentPiece& p : piecesAt(db, found->me.id, PiecePlace::Worn))
        if (p.wornSlot == found->model->slot) movePiece(db, p.id, found->me.id, PiecePlace::Storage, -1, 0, now);
    movePiece(db, found->piece.id, found->me.id, PiecePlace::Worn, found->model->slot, 0, now);
    tx.commit();
}

// ---- 213 repair ----
// Request: string qelId; string token; string piece id.
// Answer 1213, status 0: nothing more; the piece is back at its limit and the cost paid in coins.
// Status 1 with a text: not in storage, never wears out, as good as new, not enough coins.
void repair(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<StoragePiece> found = findStoragePiece(ctx, pieceText, out);
    if (!found) return;
    if (found->model->durability == 0) return refuse(out, std::string(found->model->name) + " never wears out.");
    const int64_t cost = repairCost(*found->model, found->piece.durability);
    if (cost == 0) return refuse(out, std::string(found->model->name) + " is as good as new already.");
    if (!spend(db, found->me.id, Currency::Coins, cost))
        return refuse(out, "The repair costs " + std::to_string(cost) + " gold. You do not have enough.");
    setDurability(db, found->piece.id, found->model->durability);
    tx.commit();
}

// ---- 214 melt ----
// Request: string qelId; string token; string piece id.
// Answer 1214, status 0: int the coins the piece gave; it is gone. Status 1 with a text: not in storage.
void melt(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<StoragePiece> found = findStoragePiece(ctx, pieceText, out);
    if (!found) return;
    const int64_t yield = meltYield(*found->model, found->piece.durability);
    deletePiece(db, found->piece.id);
    earn(db, found->me.id, Currency::Coins, yield);
    out.writeInt(yield);
    tx.commit();
}

// ---- 215 enlarge storage ----
// Request: string qelId; string token.
// Answer 1215, status 0: nothing more; five more places, capacity × 5 coins paid.
// Status 1 with a text: no character, already the largest, not enough coins.
void enlargeStorage(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return refuse(out, "Create your fighter first.");
    TradeCapacities caps = tradeCapacities(db, me->id);
    if (caps.storage >= kMaxStorageCapacity) return refuse(out, "Your storage is as large as it can be.");
    const int64_t cost = int64_t(caps.storage) * 5;
    if (!spend(db, me->id, Currency::Coins, cost))
        return refuse(out, "Enlarging costs " + std::to_string(cost) + " gold. You do not have enough.");
    caps.storage = std::min(kMaxStorageCapacity, caps.storage + kStorageStep);
    saveTradeCapacities(db, me->id, caps);
    tx.commit();
}

// ---- 611 put up for sale ----
// Request: string qelId; string token; string piece id; int price in coins.
// Answer 1611, status 0: nothing more; the piece is on sale in the caller's personal shop.
// Status 1: no character here. 2: the price is below 100 or above 999 999. 4: the piece is not in
// storage, or the shop has no free place. 5: the level is too low for a personal shop.
constexpr int kSaleNoCharacter = 1;
constexpr int kSaleBadPrice = 2;
constexpr int kSaleRefused = 4;
constexpr int kSaleLevelTooLow = 5;

void putUpForSale(CommandContext& ctx, Request& in, Reply& out) {
    const std::string pieceText = in.readString(kMaxPieceIdField);
    const int price = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kSaleNoCharacter);
    if (me->level < kMinStallLevel) return out.fail(kSaleLevelTooLow);
    if (price < kMinStallPrice || price > kMaxStallPrice) return out.fail(kSaleBadPrice);
    std::optional<int64_t> id = parsePieceId(pieceText);
    std::optional<EquipmentPiece> piece = id ? findPiece(db, *id) : std::nullopt;
    if (!piece || piece->owner != me->id || piece->place != PiecePlace::Storage) return out.fail(kSaleRefused);
    if (countPieces(db, me->id, PiecePlace::Stall) >= tradeCapacities(db, me->id).stall) return out.fail(kSaleRefused);
    movePiece(db, piece->id, me->id, PiecePlace::Stall, -1, price, ctx.server.now());
    tx.commit();
}

} // namespace

void registerArmoryCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 210, SessionFields::kSession, "armory", ownArmory});
    registry.add({Endpoint::Game, 220, SessionFields::kSession, "other armory", otherArmory});
    registry.add({Endpoint::Game, 216, SessionFields::kSession, "unload", unload});
    registry.add({Endpoint::Game, 211, SessionFields::kSession, "storage", storageList, Storage::kReadsOnly});
    registry.add({Endpoint::Game, 212, SessionFields::kSession, "wear", wear});
    registry.add({Endpoint::Game, 213, SessionFields::kSession, "repair", repair});
    registry.add({Endpoint::Game, 214, SessionFields::kSession, "melt", melt});
    registry.add({Endpoint::Game, 215, SessionFields::kSession, "enlarge storage", enlargeStorage});
    registry.add({Endpoint::Game, 611, SessionFields::kSession, "put up for sale", putUpForSale});
}

} // namespace kav::server
