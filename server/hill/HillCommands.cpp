// Game server commands 600 (hills), 601 (collect), 602 (challenge the king), 603 (leave) and
// 604 (records). The rules are ours (see HillRules.h for the hills themselves):
// - a player holds at most one hill; he cannot challenge his own hill or another while he holds one;
// - each player may challenge hills kHillTriesPerDay times a day; every challenge fought counts;
// - a new king is protected from challenges for kKingProtection seconds;
// - a won challenge makes the challenger king at once (only if the king he fought still holds the
//   hill, so two challengers cannot both take it); the yield starts anew for him;
// - only the king collects: whole yield periods since the last collection (at most a day's), gold
//   for gold and honour hills, experience for experience hills; again within a period pays nothing;
// - leaving gives the hill back to a computer king;
// - every hill fight writes a journal entry (kind 10) for the challenger and the king fought; these
//   entries are the hill records, replayed with command 43.
#include "server/hill/HillCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/fight/FightService.h"
#include "server/hill/HillRules.h"
#include "server/journal/Journal.h"
#include "server/storage/Database.h"

#include <random>

namespace kav::server {
namespace {

// The status every command answers when the player has no character on this server.
constexpr int kBusy = 1;
// The most records one answer carries.
constexpr int kRecordLimit = 30;

std::optional<CharacterRecord> caller(CommandContext& ctx) {
    return findCharacter(ctx.server.db(), ctx.player().accountId, ctx.server.config().serverId);
}

std::string kingNote(const HillState& s) { return "Lv " + std::to_string(s.king.level); }

// ---- 600 hills ----
// Request: string qelId; string token.
// Answer 1600, status 0: char n; n times: char hill id; string name; char kind; char challenges
//   the caller has left today; string king's user id ("-1": none); string king's name; string a
//   note on the king; short yield per period; after the last hill only: char the caller's own hill
//   id (-1: none) and, if he holds one, string its name. Status 1: no character.
void hills(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    std::mt19937_64 rng(ctx.server.nextFightSeed());
    ensureHillKings(db, serverId, rng, now);
    const int tries = hillTriesLeft(db, player->id, now);
    const std::optional<int> own = hillOfKing(db, serverId, player->id);
    const std::vector<Hill>& list = hillList();
    out.writeChar(int(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const Hill& h = list[i];
        std::optional<HillState> s = hillState(db, serverId, h.id);
        out.writeChar(h.id);
        out.writeString(h.name);
        out.writeChar(h.kind);
        out.writeChar(tries);
        out.writeString(s ? s->king.userId : "-1");
        out.writeString(s ? s->king.name : "");
        out.writeString(s ? kingNote(*s) : "");
        out.writeShort(h.perPeriod);
        if (i + 1 == list.size()) {
            out.writeChar(own ? *own : -1);
            if (own) out.writeString(findHill(*own)->name);
        }
    }
    tx.commit();
}

// ---- 601 collect ----
// Request: string qelId; string token; char own hill id.
// Answer 1601, status 0: string what was collected.
// Status 1: no character. Status 2: nothing has grown since the last collection. Status 3: the
//   caller is not the king of that hill.
constexpr int kNothingYet = 2;
constexpr int kNotKing = 3;

void collect(CommandContext& ctx, Request& in, Reply& out) {
    const int hillId = in.readChar();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    const Hill* hill = findHill(hillId);
    std::optional<HillState> state = hill ? hillState(db, serverId, hillId) : std::nullopt;
    if (!state || state->king.id != player->id) return out.fail(kNotKing);
    const int64_t amount = hillYield(*hill, *state, now);
    if (amount <= 0) return out.fail(kNothingYet);
    std::string text;
    if (hill->kind == kHillExperience) {
        addExperience(player->level, player->experience, amount);
        saveCharacterProgress(db, *player);
        text = "You collected " + std::to_string(amount) + " experience on " + hill->name + " hill.";
    } else {
        earn(db, player->id, Currency::Gold, amount);
        text = "You collected " + std::to_string(amount) + " gold on " + hill->name + " hill.";
    }
    markCollected(db, serverId, hillId, now);
    out.writeString(text);
    tx.commit();
}

// ---- 602 challenge the king ----
// Request: string qelId; string token; char hill id.
// Answer 1602, status 0: char fought (1), then the fight script; the challenger is king after a win.
// Status 1: no character or no such hill. Status 2: he is king of that hill already. Status 3: he
//   holds another hill. Status 6: no challenges left today. Status 7: the king is protected.
constexpr int kOwnHill = 2;
constexpr int kOtherHill = 3;
constexpr int kNoTriesLeft = 6;
constexpr int kProtected = 7;

void challenge(CommandContext& ctx, Request& in, Reply& out) {
    const int hillId = in.readChar();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    const Hill* hill = findHill(hillId);
    if (!player || !hill) return out.fail(kBusy);
    std::mt19937_64 rng(ctx.server.nextFightSeed());
    ensureHillKings(db, serverId, rng, now);
    std::optional<HillState> state = hillState(db, serverId, hillId);
    if (!state) return out.fail(kBusy);
    if (state->king.id == player->id) return out.fail(kOwnHill);
    if (hillOfKing(db, serverId, player->id)) return out.fail(kOtherHill);
    if (hillTriesLeft(db, player->id, now) <= 0) return out.fail(kNoTriesLeft);
    if (now - state->kingSince < kKingProtection) return out.fail(kProtected);

    countHillTry(db, player->id, now);
    FightResult result = fightCharacters(ctx.server, *player, state->king);
    const std::string where = hill->name + " hill";
    if (result.playerWon) {
        crownKing(db, serverId, hillId, state->king.id, player->id, now);
        addJournalEntry(db, player->id, kJournalHill, "You took " + where + " from " + state->king.name + ".",
                        result.fightId, now);
        addJournalEntry(db, state->king.id, kJournalHill, player->name + " took " + where + " from you.",
                        result.fightId, now);
    } else {
        addJournalEntry(db, player->id, kJournalHill, state->king.name + " held " + where + " against you.",
                        result.fightId, now);
        addJournalEntry(db, state->king.id, kJournalHill, "You held " + where + " against " + player->name + ".",
                        result.fightId, now);
    }
    out.writeChar(1);
    out.writeEncoded(result.encoded);
    tx.commit();
}

// ---- 603 leave ----
// Request: string qelId; string token; char own hill id.
// Answer 1603, status 0: the hill went back to a computer king (no body).
// Status 1: no character. Status 2: the caller is not the king of that hill.
constexpr int kNotAllowed = 2;

void leave(CommandContext& ctx, Request& in, Reply& out) {
    const int hillId = in.readChar();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    std::optional<HillState> state = findHill(hillId) ? hillState(db, serverId, hillId) : std::nullopt;
    if (!state || state->king.id != player->id) return out.fail(kNotAllowed);
    std::mt19937_64 rng(ctx.server.nextFightSeed());
    abdicate(db, serverId, hillId, rng, now);
    tx.commit();
}

// ---- 604 records ----
// Request: string qelId; string token.
// Answer 1604, status 0: char n; n times: string record id (a journal entry id, for 43); string
//   description. Status 1: no character.
void records(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    const std::vector<JournalEntry> entries = journalOf(db, player->id, kRecordLimit, kJournalHill);
    out.writeChar(int(entries.size()));
    for (const JournalEntry& e : entries) {
        out.writeString(std::to_string(e.id));
        out.writeString(journalTimeText(e.createdAt) + "  " + e.text);
    }
    tx.commit();
}

} // namespace

void registerHillCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 600, SessionFields::kSession, "hills", hills});
    registry.add({Endpoint::Game, 601, SessionFields::kSession, "hill collect", collect});
    registry.add({Endpoint::Game, 602, SessionFields::kSession, "hill challenge", challenge});
    registry.add({Endpoint::Game, 603, SessionFields::kSession, "hill leave", leave});
    registry.add({Endpoint::Game, 604, SessionFields::kSession, "hill records", records});
}

} // namespace kav::server
