// Game server commands 42 (the journal) and 43 (replay). The rules are ours:
// - the journal lists the caller's newest entries first, at most kJournalAnswerLimit of them;
// - challenges, tower floors, hill fights and tournament fights write entries for the player who
//   fought (and challenges and hill fights for the one who was challenged), a claimed award one;
// - a replay plays the recorded script of a fight entry of the caller's own journal (hill records
//   are such entries); any other id is refused and nothing changes.
#include "server/journal/JournalCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/journal/Journal.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Entry ids are decimal numbers; anything longer names no entry.
constexpr uint32_t kMaxEntryIdField = 24;

// ---- 42 journal ----
// Request: string qelId; string token.
// Answer 1042, status 0: char count; count times: string entry id; string text; string time;
//   char kind. Status 1: the player has no character on this server.
constexpr int kNoCharacter = 1;

void journal(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNoCharacter);
    const std::vector<JournalEntry> entries = journalOf(db, player->id, kJournalAnswerLimit);
    out.writeChar(int(entries.size()));
    for (const JournalEntry& e : entries) {
        out.writeString(std::to_string(e.id));
        out.writeString(e.text);
        out.writeString(journalTimeText(e.createdAt));
        out.writeChar(e.kind);
    }
    tx.commit();
}

// ---- 43 replay ----
// Request: string qelId; string token; string entry id (of the journal or the hill records).
// Answer 1043, status 0: the recorded fight script, byte for byte as it was first sent.
// Status 1: no character, or the id is not a fight entry of the caller's own.
constexpr int kNoSuchFight = 1;

void replay(CommandContext& ctx, Request& in, Reply& out) {
    const std::string entryId = in.readString(kMaxEntryIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNoSuchFight);
    std::optional<std::vector<uint8_t>> script = replayScript(db, player->id, entryId);
    if (!script) return out.fail(kNoSuchFight);
    out.writeEncoded(*script);
    tx.commit();
}

} // namespace

void registerJournalCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 42, SessionFields::kSession, "journal", journal});
    registry.add({Endpoint::Game, 43, SessionFields::kSession, "replay", replay});
}

} // namespace kav::server
