// Game server commands 501 (state), 502 (rules), 503 (own records), 504 (sign up) and 505
// (replay a record). The rules are ours (see Tournament.h and TournamentSchedule.h):
// - sign-up only while it is open, once per tournament, for kTournamentFee gold taken in the same
//   step; at most kTournamentFieldSize players, the first ones to sign up;
// - during a stage a player fights his bout by challenging his opponent (114); a bout counts once,
//   and the bouts nobody fought are decided by the simulator when the stage ends;
// - the records are the caller's tournament fights from his journal, replayed only by him.
#include "server/tournament/TournamentCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/journal/Journal.h"
#include "server/storage/Database.h"
#include "server/tournament/Tournament.h"

namespace kav::server {
namespace {

constexpr int kBusy = 1;
constexpr uint32_t kMaxRecordIdField = 24;
constexpr int kRecordLimit = 30;

std::optional<CharacterRecord> caller(CommandContext& ctx) {
    return findCharacter(ctx.server.db(), ctx.player().accountId, ctx.server.config().serverId);
}

std::string signUpText(const TournamentSchedule& s) {
    return "Sign up now! When sign-up closes, the field of " + std::to_string(kTournamentFieldSize) +
           " is drawn, and every " + std::to_string(s.stage) +
           " seconds one knock-out round is fought: challenge your opponent yourself, or the fight "
           "is decided for you when the round ends. The champion wins 1000 coins and 20 gold.";
}

// ---- 501 state ----
// Request: string qelId; string token.
// Answer 1501, status 0: char open (0: closed until the next tournament); if open: char state
//   (0 sign-up, 1 waiting, 2 .. 6 a stage); state 0 only: string sign-up text; char signed up;
//   int entry fee; int players signed up; states 2 .. 6 only: char n and n pairs of strings (user
//   id, name), the fighters of the stage in draw order, pairs side by side.
// Status 1: no character.
void state(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    TournamentNow now = advanceTournament(ctx.server, ctx.server.now());
    out.writeChar(now.phase.open ? 1 : 0);
    if (now.phase.open) {
        out.writeChar(now.phase.state);
        if (now.phase.state == 0) out.writeString(signUpText(tournamentScheduleOf(ctx.server)));
        out.writeChar(isSignedUp(db, now.id, player->id) ? 1 : 0);
        out.writeInt(kTournamentFee);
        out.writeInt(now.signedUp);
        if (now.phase.state > 1) {
            out.writeChar(int(now.stillIn.size()));
            for (const CharacterRecord& c : now.stillIn) {
                out.writeString(c.userId);
                out.writeString(c.name);
            }
        }
    }
    tx.commit();
}

// ---- 502 rules ----
// Request: string qelId; string token. Answer 1502, status 0: string the rules.
void rules(CommandContext& ctx, Request&, Reply& out) {
    const TournamentSchedule s = tournamentScheduleOf(ctx.server);
    out.writeString("The martial tournament is a knock-out of " + std::to_string(kTournamentFieldSize) +
                    " fighters in five rounds. Sign-up costs " + std::to_string(kTournamentFee) +
                    " gold. Each round lasts " + std::to_string(s.stage) +
                    " seconds: touch your opponent and challenge him. A bout nobody fights is decided "
                    "when the round ends. The champion wins 1000 coins and 20 gold, the runner-up 500 "
                    "coins and 10 gold, the semi-finalists 200 coins: claim them on the podium.");
}

// ---- 503 records ----
// Request: string qelId; string token.
// Answer 1503, status 0: char n; n pairs of strings (record id, description). Status 1: no character.
void records(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    const std::vector<JournalEntry> entries = journalOf(db, player->id, kRecordLimit, kJournalTournament);
    out.writeChar(int(entries.size()));
    for (const JournalEntry& e : entries) {
        out.writeString(std::to_string(e.id));
        out.writeString(journalTimeText(e.createdAt) + "  " + e.text);
    }
    tx.commit();
}

// ---- 504 sign up ----
// Request: string qelId; string token.
// Answer 1504, status 0: signed up (no body).
// Status 1: no character. Status 2: signed up already. Status 3: sign-up is closed, the field is
//   full, or the fee cannot be paid.
constexpr int kAlreadySigned = 2;
constexpr int kClosed = 3;

void signUpCommand(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    TournamentNow t = advanceTournament(ctx.server, now);
    if (!t.phase.open || t.phase.state != 0) return out.fail(kClosed);
    if (isSignedUp(db, t.id, player->id)) return out.fail(kAlreadySigned);
    if (t.signedUp >= kTournamentFieldSize) return out.fail(kClosed);
    if (!spend(db, player->id, Currency::Gold, kTournamentFee)) return out.fail(kClosed);
    signUp(db, t.id, player->id, now);
    tx.commit();
}

// ---- 505 replay ----
// Request: string qelId; string token; string record id.
// Answer 1505, status 0: the recorded fight script. Status 1: not one of the caller's records.
void replay(CommandContext& ctx, Request& in, Reply& out) {
    const std::string id = in.readString(kMaxRecordIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    bool tournamentRecord = false;
    for (const JournalEntry& e : journalOf(db, player->id, kJournalAnswerLimit, kJournalTournament))
        if (std::to_string(e.id) == id) tournamentRecord = true;
    std::optional<std::vector<uint8_t>> script = tournamentRecord ? replayScript(db, player->id, id) : std::nullopt;
    if (!script) return out.fail(kBusy);
    out.writeEncoded(*script);
    tx.commit();
}

} // namespace

void registerTournamentCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 501, SessionFields::kSession, "tournament", state});
    registry.add({Endpoint::Game, 502, SessionFields::kSession, "tournament rules", rules});
    registry.add({Endpoint::Game, 503, SessionFields::kSession, "tournament records", records});
    registry.add({Endpoint::Game, 504, SessionFields::kSession, "tournament sign-up", signUpCommand});
    registry.add({Endpoint::Game, 505, SessionFields::kSession, "tournament replay", replay});
}

} // namespace kav::server
