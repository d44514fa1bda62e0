// What the trade handlers share: the caller's character, the currencies by the answers' byte,
// and how a piece is written into storage, shop and armory answers.
#pragma once
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/trade/EquipmentStore.h"
#include "server/trade/TradeCatalog.h"

#include <cstdint>
#include <optional>

namespace kav::server {

struct CommandContext;
class Reply;

// Piece ids and user ids are short; anything longer names nothing.
inline constexpr uint32_t kMaxPieceIdField = 24;
inline constexpr uint32_t kMaxUserIdField = 64;

// The caller's character on this server.
std::optional<CharacterRecord> callerCharacter(CommandContext& ctx);
// The character with the public user id on this server.
std::optional<CharacterRecord> characterByUserId(CommandContext& ctx, const std::string& userId);
// The wallet currency of an answer's currency byte.
inline Currency currencyOf(int payByte) { return payByte == kPayGold ? Currency::Gold : Currency::Coins; }
// Days since the epoch (UTC).
inline int64_t dayOf(int64_t seconds) { return seconds / 86400; }

// The storage and shop record of a piece: string piece id, short model id, string name, short
// current value, short value limit, string description, char picture number (the slot + 1).
void writePieceRecord(Reply& out, const EquipmentPiece& piece, const EquipmentModel& model);

} // namespace kav::server
