/*
 * Finds characters for the trade handlers, by account or by public user id and within the
 * configured server, and writes the piece record their answers share.
 */
#include "server/trade/TradeSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterCopies.h"
#include "server/commands/CommandContext.h"
#include "server/commands/Reply.h"

namespace kav::server {

std::optional<CharacterRecord> callerCharacter(CommandContext& ctx) {
    return ctx.server.characters().find(ctx.player().accountId, ctx.server.config().serverId);
}

std::optional<CharacterRecord> characterByUserId(CommandContext& ctx, const std::string& userId) {
    return findCharacterByUserId(ctx.server.db(), userId, ctx.server.config().serverId);
}

// The model must be the piece's own: only the id and current durability come from the piece. The
// order of writes is the answer's layout.
void writePieceRecord(Reply& out, const EquipmentPiece& piece, const EquipmentModel& model) {
    out.writeString(pieceIdText(piece.id));
    out.writeShort(model.id);
    out.writeString(model.name);
    out.writeShort(piece.durability);
    out.writeShort(model.durability);
    out.writeString(equipmentDescription(model));
    out.writeChar(model.slot + 1);
}

} // namespace kav::server
