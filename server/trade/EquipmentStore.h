// Equipment pieces owned by characters and where each lies (storage, worn, on sale in the owner's
// personal shop), the capacities of storage and shop, and the shop's sales record. Every function
// runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

enum class PiecePlace { Storage = 0, Worn = 1, Stall = 2 };

struct EquipmentPiece {
    int64_t id = 0;
    int64_t owner = 0; // character id
    int modelId = 0;
    int durability = 0; // current value
    PiecePlace place = PiecePlace::Storage;
    int wornSlot = -1; // the slot while worn
    int64_t price = 0; // the asked price while on sale
};

// A new character's places, and how far enlarging goes (the client counts in one byte; the stall
// shows at least 15 places).
inline constexpr int kStartStorageCapacity = 10;
inline constexpr int kMaxStorageCapacity = 50;
inline constexpr int kStorageStep = 5;
inline constexpr int kStartStallCapacity = 5;
inline constexpr int kMaxStallCapacity = 20;

// The personal shop: the level a fighter needs to sell (every fighter may, for now) and the
// prices a piece may ask, in coins.
inline constexpr int kMinStallLevel = 1;
inline constexpr int kMinStallPrice = 100;
inline constexpr int kMaxStallPrice = 999'999;

struct TradeCapacities {
    int storage = kStartStorageCapacity;
    int stall = kStartStallCapacity;
};

TradeCapacities tradeCapacities(Database& db, int64_t characterId);
void saveTradeCapacities(Database& db, int64_t characterId, const TradeCapacities& c);

// The id pieces have in requests and answers, and back; nullopt for text that names no piece.
std::string pieceIdText(int64_t id);
std::optional<int64_t> parsePieceId(std::string_view text);

// The piece, whoever owns it.
std::optional<EquipmentPiece> findPiece(Database& db, int64_t pieceId);
// The character's pieces in `place`, in the order they came there.
std::vector<EquipmentPiece> piecesAt(Database& db, int64_t characterId, PiecePlace place);
int countPieces(Database& db, int64_t characterId, PiecePlace place);
// A new piece in the character's storage; its id.
int64_t addPiece(Database& db, int64_t characterId, int modelId, int durability);
// Moves a piece: to `owner`'s `place`, worn in `wornSlot` or asking `price`; it comes last there.
void movePiece(Database& db, int64_t pieceId, int64_t owner, PiecePlace place, int wornSlot, int64_t price,
               int64_t now);
void setDurability(Database& db, int64_t pieceId, int durability);
void deletePiece(Database& db, int64_t pieceId);

// The personal shop's record: kind 1 a piece sold, 2 a piece bought.
inline constexpr int kRecordSold = 1;
inline constexpr int kRecordBought = 2;
struct SaleRecord {
    int kind = 0;
    std::string text;
};
void addSaleRecord(Database& db, int64_t characterId, int kind, const std::string& text, int64_t now);
// The newest `limit` entries, newest first.
std::vector<SaleRecord> saleRecords(Database& db, int64_t characterId, int limit);

} // namespace kav::server
