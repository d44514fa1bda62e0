/*
 * Maps rows of three tables, equipment pieces, trade capacities and stall records, to the structs
 * callers use, and writes changes back with single statements. Ownership, free places and payment
 * are not checked here: a caller such as buyPiece looks the piece up, compares countPieces with
 * tradeCapacities, takes the money and only then calls movePiece, in one transaction. Listing
 * order rests on placed_at, a counter shared by the whole table that addPiece and movePiece both
 * advance.
 */
#include "server/trade/EquipmentStore.h"

#include "server/storage/Database.h"

#include <charconv>

namespace kav::server {
namespace {

// Reads columns by position, so the SELECT lists in findPiece and piecesAt must both keep this
// order; a column added in the middle of one would shift every later field.
EquipmentPiece readPiece(const Statement& q) {
    EquipmentPiece p;
    p.id = q.columnInt(0);
    p.owner = q.columnInt(1);
    p.modelId = int(q.columnInt(2));
    p.durability = int(q.columnInt(3));
    // The stored number is the enum value itself, so renumbering PiecePlace would change the
    // meaning of existing rows, and of the literal 0 (Storage) that addPiece inserts.
    p.place = PiecePlace(q.columnInt(4));
    p.wornSlot = q.columnIsNull(5) ? -1 : int(q.columnInt(5));
    p.price = q.columnInt(6);
    return p;
}


} // namespace

TradeCapacities tradeCapacities(Database& db, int64_t characterId) {
    TradeCapacities c;
    Statement q = db.query("SELECT storage, stall FROM trade_capacities WHERE character_id = ?1");
    q.bind(1, characterId);
    // Without a row the struct's defaults stand, 10 storage places and 5 stall places, so a new
    // character needs no row here.
    if (q.step()) {
        c.storage = int(q.columnInt(0));
        c.stall = int(q.columnInt(1));
    }
    q.run();
    return c;
}

// Overwrites both capacities, so load them first and change only one, as enlargeShop does; a
// freshly made struct would reset the other to its starting value.
void saveTradeCapacities(Database& db, int64_t characterId, const TradeCapacities& c) {
    db.query(
          "INSERT INTO trade_capacities (character_id, storage, stall) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(character_id) DO UPDATE SET storage = ?2, stall = ?3")
        .bind(1, characterId)
        .bind(2, c.storage)
        .bind(3, c.stall)
        .run();
}

std::string pieceIdText(int64_t id) { return std::to_string(id); }

std::optional<int64_t> parsePieceId(std::string_view text) {
    // Eighteen digits at most keep the value below the int64_t limit of about 9.22e18, so the
    // conversion cannot overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    // from_chars alone would accept a minus sign; this refuses "-5". Leading zeros pass, so "007"
    // gives 7.
    for (char ch : text)
        if (ch < '0' || ch > '9') return std::nullopt;
    int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

std::optional<EquipmentPiece> findPiece(Database& db, int64_t pieceId) {
    Statement q = db.query(
        "SELECT id, character_id, model_id, durability, place, worn_slot, price "
        "FROM equipment_pieces WHERE id = ?1");
    q.bind(1, pieceId);
    std::optional<EquipmentPiece> piece;
    if (q.step()) piece = readPiece(q);
    q.run();
    return piece;
}

std::vector<EquipmentPiece> piecesAt(Database& db, int64_t characterId, PiecePlace place) {
    Statement q = db.query(
        "SELECT id, character_id, model_id, durability, place, worn_slot, price "
        "FROM equipment_pieces WHERE character_id = ?1 AND place = ?2 ORDER BY placed_at, id");
    q.bind(1, characterId).bind(2, int64_t(place));
    std::vector<EquipmentPiece> pieces;
    while (q.step()) pieces.push_back(readPiece(q));
    return pieces;
}

int countPieces(Database& db, int64_t characterId, PiecePlace place) {
    Statement q = db.query("SELECT COUNT(*) FROM equipment_pieces WHERE character_id = ?1 AND place = ?2");
    q.bind(1, characterId).bind(2, int64_t(place));
    int n = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return n;
}

int64_t addPiece(Database& db, int64_t characterId, int modelId, int durability) {
    // Pieces are listed in the order they came; the sequence keeps that order within one second.
    db.query(
          "INSERT INTO equipment_pieces (character_id, model_id, durability, place, worn_slot, price, placed_at) "
          "VALUES (?1, ?2, ?3, 0, NULL, 0, (SELECT COALESCE(MAX(placed_at), 0) + 1 FROM equipment_pieces))")
        .bind(1, characterId)
        .bind(2, modelId)
        .bind(3, durability)
        .run();
    return db.lastInsertId();
}

void movePiece(Database& db, int64_t pieceId, int64_t owner, PiecePlace place, int wornSlot, int64_t price, int64_t) {
    // The piece goes behind all others: if the highest placed_at is 41, it gets 42. Owner and
    // price are always overwritten, so a piece leaving the stall needs price 0 passed in.
    Statement q = db.query(
        "UPDATE equipment_pieces SET character_id = ?2, place = ?3, worn_slot = ?4, price = ?5, "
        "placed_at = (SELECT COALESCE(MAX(placed_at), 0) + 1 FROM equipment_pieces) WHERE id = ?1");
    q.bind(1, pieceId).bind(2, owner).bind(3, int64_t(place)).bind(5, price);
    // A slot is stored only for a worn piece; elsewhere NULL is written, which readPiece turns
    // back into -1.
    if (place == PiecePlace::Worn)
        q.bind(4, wornSlot);
    else
        q.bindNull(4);
    q.run();
}

void setDurability(Database& db, int64_t pieceId, int durability) {
    db.query("UPDATE equipment_pieces SET durability = ?2 WHERE id = ?1").bind(1, pieceId).bind(2, durability).run();
}

void deletePiece(Database& db, int64_t pieceId) {
    db.query("DELETE FROM equipment_pieces WHERE id = ?1").bind(1, pieceId).run();
}

void addSaleRecord(Database& db, int64_t characterId, int kind, const std::string& text, int64_t now) {
    db.query("INSERT INTO stall_records (character_id, kind, text, created_at) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, characterId)
        .bind(2, kind)
        .bind(3, text)
        .bind(4, now)
        .run();
}

std::vector<SaleRecord> saleRecords(Database& db, int64_t characterId, int limit) {
    // Sorting by id instead of created_at gives entries from the same second a definite order.
    Statement q = db.query("SELECT kind, text FROM stall_records WHERE character_id = ?1 ORDER BY id DESC LIMIT ?2");
    q.bind(1, characterId).bind(2, limit);
    std::vector<SaleRecord> records;
    while (q.step()) records.push_back({int(q.columnInt(0)), q.columnText(1)});
    return records;
}

} // namespace kav::server
