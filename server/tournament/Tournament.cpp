// The tournament's storage and rules: tournaments, tournament_entries, tournament_bouts.
#include "server/tournament/Tournament.h"

#include "server/ServerContext.h"
#include "server/contests/ComputerFighters.h"
#include "server/fight/FightScript.h"
#include "server/fight/FightSimulator.h"
#include "server/hub/HubNews.h"
#include "server/journal/Journal.h"
#include "server/podium/Awards.h"
#include "server/storage/Database.h"

#include <algorithm>
#include <random>

namespace kav::server {
namespace {

// Keeps the knock-out in the database and moves it forward only when a request calls
// advanceTournament, which creates the current cycle's row, then has resolve draw the field and
// settle the stages whose time is over. Progress lives in tournaments.resolved_state, in the slot
// and out_in_state of the entries, and in one tournament_bouts row per settled bout. fightBout and
// resolve both ask boutFought first and finish through settleBout, so a bout a player fought is
// not fought again when the stage ends. fightBout works on the TournamentNow that
// advanceTournament returned, so that call comes first.
int64_t tournamentFor(Database& db, int serverId, int64_t cycleStart) {
    db.query("INSERT INTO tournaments (server_id, cycle_start) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
        .bind(1, serverId)
        .bind(2, cycleStart)
        .run();
    Statement q = db.query("SELECT id FROM tournaments WHERE server_id = ?1 AND cycle_start = ?2");
    q.bind(1, serverId).bind(2, cycleStart);
    return q.step() ? q.columnInt(0) : 0;
}

std::vector<int64_t> columnOfIds(Statement& q) {
    std::vector<int64_t> out;
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

// The characters still in at stage `state`, in draw order.
std::vector<int64_t> stillIn(Database& db, int64_t tournamentId, int state) {
    // A fighter beaten in stage 3 has out_in_state 3, so he is listed for stages 2 and 3 but not
    // for 4. Keeping the losers of the stage in progress holds its pairs side by side while some
    // bouts are already settled. Entries without a slot have not been through the draw.
    Statement q = db.query(
        "SELECT character_id FROM tournament_entries WHERE tournament_id = ?1 AND slot IS NOT NULL "
        "AND (out_in_state IS NULL OR out_in_state >= ?2) ORDER BY slot");
    q.bind(1, tournamentId).bind(2, state);
    return columnOfIds(q);
}

// Gives -1 both when there is no entry and when the draw has not given it a slot yet.
int slotOf(Database& db, int64_t tournamentId, int64_t characterId) {
    Statement q = db.query("SELECT slot FROM tournament_entries WHERE tournament_id = ?1 AND character_id = ?2");
    q.bind(1, tournamentId).bind(2, characterId);
    return q.step() && !q.columnIsNull(0) ? int(q.columnInt(0)) : -1;
}

std::optional<CharacterRecord> characterById(Database& db, int64_t id) {
    Statement q = db.query(
        "SELECT a.user_id, c.server_id FROM characters c JOIN accounts a ON a.id = c.account_id WHERE c.id = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    const std::string userId = q.columnText(0);
    const int serverId = int(q.columnInt(1));
    q.run();
    return findCharacterByUserId(db, userId, serverId);
}

int64_t freeComputers(Database& db, int serverId, int64_t tournamentId) {
    Statement q = db.query(
        "SELECT COUNT(*) FROM computer_characters k JOIN characters c ON c.id = k.character_id "
        "WHERE c.server_id = ?1 AND c.id NOT IN (SELECT character_id FROM tournament_entries WHERE tournament_id = ?2)");
    q.bind(1, serverId).bind(2, tournamentId);
    return q.step() ? q.columnInt(0) : 0;
}

// Draws the field: the first players signed up, computer fighters for the empty places, shuffled.
void drawField(ServerContext& server, int64_t tournamentId, std::mt19937_64& rng, int64_t now) {
    Database& db = server.db();
    const int serverId = server.config().serverId;
    Statement players = db.query(
        "SELECT character_id FROM tournament_entries WHERE tournament_id = ?1 ORDER BY signed_at, character_id");
    players.bind(1, tournamentId);
    std::vector<int64_t> field = columnOfIds(players);
    // The list is in sign-up order, so the cut falls on the latest: with 35 entries, positions 32
    // to 34 go. Their rows are deleted too, since the number signed up is counted from the table.
    if (field.size() > size_t(kTournamentFieldSize)) {
        for (size_t i = kTournamentFieldSize; i < field.size(); ++i)
            db.query("DELETE FROM tournament_entries WHERE tournament_id = ?1 AND character_id = ?2")
                .bind(1, tournamentId)
                .bind(2, field[i])
                .run();
        field.resize(kTournamentFieldSize);
    }
    if (field.size() < size_t(kTournamentFieldSize)) {
        int level = 1;
        for (int64_t id : field)
            if (std::optional<CharacterRecord> c = characterById(db, id)) level = std::max(level, c->level);
        // Enough computer fighters from the strongest player's level up, then the nearest ones take
        // the places.
        const int64_t wanted = int64_t(kTournamentFieldSize) - int64_t(field.size());
        // The level asked for rises by twice the spread plus one each round: from level 10 with a
        // spread of 2 it would be 10, 15, 20. It stops once enough fighters are free, and after 12
        // rounds at the latest, even if that leaves the field short.
        for (int round = 0; round < 12 && freeComputers(db, serverId, tournamentId) < wanted; ++round)
            ensureComputerFighters(db, serverId, level + round * (2 * kComputerLevelSpread + 1), rng, now);
        Statement q = db.query(
            "SELECT c.id FROM computer_characters k JOIN characters c ON c.id = k.character_id "
            "WHERE c.server_id = ?1 AND c.id NOT IN (SELECT character_id FROM tournament_entries WHERE tournament_id = ?2) "
            "ORDER BY ABS(c.level - ?3), c.id LIMIT ?4");
        q.bind(1, serverId)
            .bind(2, tournamentId)
            .bind(3, level)
            .bind(4, int64_t(kTournamentFieldSize) - int64_t(field.size()));
        // columnOfIds reads the whole selection before the first insert, as the query itself
        // excludes characters found in the table being filled.
        for (int64_t id : columnOfIds(q)) {
            db.query("INSERT INTO tournament_entries (tournament_id, character_id, signed_at) VALUES (?1, ?2, ?3)")
                .bind(1, tournamentId)
                .bind(2, id)
                .bind(3, now)
                .run();
            field.push_back(id);
        }
    }
    // The position after the shuffle becomes the slot, and neighbours in slot order meet: 0 with
    // 1, 2 with 3. Unshuffled, the computer fighters would all sit together at the end.
    std::shuffle(field.begin(), field.end(), rng);
    for (size_t slot = 0; slot < field.size(); ++slot)
        db.query("UPDATE tournament_entries SET slot = ?3 WHERE tournament_id = ?1 AND character_id = ?2")
            .bind(1, tournamentId)
            .bind(2, field[slot])
            .bind(3, int64_t(slot))
            .run();
}

// A bout that nobody fought: the simulator decides it; nobody gains or loses anything by it.
FightResult automaticBout(ServerContext& server, const CharacterRecord& left, const CharacterRecord& right) {
    Database& db = server.db();
    FighterSpec l = fighterFor(db, left), r = fighterFor(db, right);
    FightOutcome outcome = simulateFight(l, r, server.nextFightSeed());
    FightResult result;
    // The left fighter takes the player's part here: playerWon and isLost are told from his side,
    // and settleBout reads playerWon the same way.
    result.playerWon = outcome.leftWon;
    FightScript& script = result.script;
    script.left = {l.userId, l.name, l.level, l.head, l.life};
    script.right = {r.userId, r.name, r.level, r.head, r.life};
    script.isLost = !outcome.leftWon;
    script.messages = std::move(outcome.messages);
    result.encoded = encodeFightScript(script);
    db.query(
          "INSERT INTO fights (server_id, left_character, right_character, left_won, script, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, left.serverId)
        .bind(2, left.id)
        .bind(3, right.id)
        .bind(4, outcome.leftWon ? 1 : 0)
        .bindBlob(5, result.encoded)
        .bind(6, server.now())
        .run();
    // Must be read before any other insert on this connection; settleBout stores it with the bout
    // and in the journals.
    result.fightId = db.lastInsertId();
    return result;
}

std::string stageName(int state) {
    static const char* const names[] = {"round of 32", "round of 16", "quarter-final", "semi-final", "final"};
    // With stages from 2 to 6, state 4 gives index 4 - 2 = 2, the quarter-final. The clamp keeps a
    // state outside the stages within the table.
    return names[std::clamp(state - kFirstStageState, 0, kTournamentStages - 1)];
}

// Records the bout's result: the loser is out in this stage, both players' journals keep it.
void settleBout(Database& db, int64_t tournamentId, int state, int firstSlot, const CharacterRecord& left,
                const CharacterRecord& right, const FightResult& result, int64_t now) {
    // `left` must be the side that result.playerWon speaks of, which need not be the one in
    // firstSlot: a challenger is passed as left even when he holds the higher slot.
    const CharacterRecord& winner = result.playerWon ? left : right;
    const CharacterRecord& loser = result.playerWon ? right : left;
    db.query(
          "INSERT INTO tournament_bouts (tournament_id, state, first_slot, winner, fight_id) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, tournamentId)
        .bind(2, state)
        .bind(3, firstSlot)
        .bind(4, winner.id)
        .bind(5, result.fightId)
        .run();
    // The winner's row stays untouched, which is what carries him into the next stage's stillIn.
    db.query("UPDATE tournament_entries SET out_in_state = ?3 WHERE tournament_id = ?1 AND character_id = ?2")
        .bind(1, tournamentId)
        .bind(2, loser.id)
        .bind(3, state)
        .run();
    const std::string stage = stageName(state);
    if (!isComputerFighter(db, winner.id))
        addJournalEntry(db, winner.id, kJournalTournament, "Tournament " + stage + ": you beat " + loser.name + ".",
                        result.fightId, now);
    if (!isComputerFighter(db, loser.id))
        addJournalEntry(db, loser.id, kJournalTournament, "Tournament " + stage + ": " + winner.name + " beat you.",
                        result.fightId, now);
}

// A bout is known by its stage and the lower slot of its pair, so callers must pass that slot
// whoever challenged.
bool boutFought(Database& db, int64_t tournamentId, int state, int firstSlot) {
    Statement q =
        db.query("SELECT 1 FROM tournament_bouts WHERE tournament_id = ?1 AND state = ?2 AND first_slot = ?3");
    q.bind(1, tournamentId).bind(2, state).bind(3, firstSlot);
    return q.step();
}

// The places' awards, the champion in the hub's news.
void crownChampion(ServerContext& server, int64_t tournamentId, int64_t now) {
    Database& db = server.db();
    const int serverId = server.config().serverId;
    // Asking for one stage past the last also leaves out the loser of the final, so a single
    // fighter should remain. With none or several, no news or award is given.
    std::vector<int64_t> left = stillIn(db, tournamentId, kLastStageState + 1);
    if (left.size() != 1) return;
    std::optional<CharacterRecord> champion = characterById(db, left[0]);
    if (!champion) return;
    recordTournamentChampion(db, serverId, champion->id, now);
    postBroadcast(db, serverId, champion->name + " is the champion of the martial tournament!", now);
    struct Place {
        int outIn; // NULL for the champion
        const char* text;
        AwardPrize prize;
    };
    // Prizes are coins, then gold. The sign-up and rules texts in TournamentCommands.cpp spell out
    // the same figures and have to change with them.
    const Place places[] = {{0, "Martial tournament: champion!", {1000, 20}},
                            {kLastStageState, "Martial tournament: runner-up.", {500, 10}},
                            {kLastStageState - 1, "Martial tournament: semi-finalist.", {200, 0}}};
    // outIn 0 takes the list already read, as the champion's out_in_state is NULL and an equality
    // test would not find him. A computer fighter can be champion and make the news, but gets no
    // award.
    for (const Place& p : places) {
        std::vector<int64_t> ids;
        if (p.outIn == 0) {
            ids = left;
        } else {
            Statement q =
                db.query("SELECT character_id FROM tournament_entries WHERE tournament_id = ?1 AND out_in_state = ?2");
            q.bind(1, tournamentId).bind(2, p.outIn);
            ids = columnOfIds(q);
        }
        for (int64_t id : ids)
            if (!isComputerFighter(db, id)) giveAwardWithPrize(db, id, kAwardTournament, p.text, p.prize, now);
    }
}

// Resolves what the schedule says has happened to tournament `id` by `now`.
void resolve(ServerContext& server, int64_t id, int64_t cycleStart, int resolvedState, int64_t now) {
    Database& db = server.db();
    const TournamentSchedule schedule = tournamentScheduleOf(server);
    std::mt19937_64 rng(server.nextFightSeed());
    int state = resolvedState;
    if (state < 1 && now >= phaseEnd(schedule, cycleStart, 0)) {
        drawField(server, id, rng, now);
        state = 1;
    }
    // Catches up stage by stage: from state 1, with the end of state 4 past, stages 2, 3 and 4 are
    // settled in turn, each pairing the winners of the one before. A stage still running is left
    // to the players.
    while (state >= 1 && state < kLastStageState && now >= phaseEnd(schedule, cycleStart, state + 1)) {
        const int stage = state + 1;
        std::vector<int64_t> in = stillIn(db, id, stage);
        for (size_t i = 0; i + 1 < in.size(); i += 2) {
            const int firstSlot = slotOf(db, id, in[i]);
            if (boutFought(db, id, stage, firstSlot)) continue;
            std::optional<CharacterRecord> left = characterById(db, in[i]), right = characterById(db, in[i + 1]);
            if (!left || !right) continue;
            settleBout(db, id, stage, firstSlot, *left, *right, automaticBout(server, *left, *right), now);
        }
        state = stage;
        if (state == kLastStageState) crownChampion(server, id, now);
    }
    // Saved after the work, so the draw, the bouts and this state must be committed together in
    // the caller's Transaction; otherwise a later call could draw a field that is already drawn.
    if (state != resolvedState)
        db.query("UPDATE tournaments SET resolved_state = ?2 WHERE id = ?1").bind(1, id).bind(2, state).run();
}

} // namespace

TournamentSchedule tournamentScheduleOf(const ServerContext& server) {
    return server.config().shortTournaments ? shortTournament() : dailyTournament();
}

TournamentNow advanceTournament(ServerContext& server, int64_t now) {
    Database& db = server.db();
    const int serverId = server.config().serverId;
    TournamentNow out;
    out.phase = tournamentPhase(tournamentScheduleOf(server), now);
    // Comes before the query below so that a new cycle's row is already among the open
    // tournaments.
    out.id = tournamentFor(db, serverId, out.phase.cycleStart);
    // Earlier tournaments that nobody looked at finish first; then the current one.
    Statement open = db.query(
        "SELECT id, cycle_start, resolved_state FROM tournaments WHERE server_id = ?1 AND resolved_state < ?2 "
        "AND cycle_start <= ?3 ORDER BY cycle_start");
    open.bind(1, serverId).bind(2, kLastStageState).bind(3, out.phase.cycleStart);
    struct Row {
        int64_t id, cycleStart;
        int resolved;
    };
    // All rows are read out first, because resolve updates the same table.
    std::vector<Row> rows;
    while (open.step()) rows.push_back({open.columnInt(0), open.columnInt(1), int(open.columnInt(2))});
    for (const Row& r : rows) resolve(server, r.id, r.cycleStart, r.resolved, now);

    // Counted after resolving, so once the field is drawn the number includes the computer
    // fighters and no longer the players cut from it.
    Statement count = db.query("SELECT COUNT(*) FROM tournament_entries WHERE tournament_id = ?1");
    count.bind(1, out.id);
    out.signedUp = count.step() ? int(count.columnInt(0)) : 0;
    // The stages before this one are resolved by now, so the list holds the pairs of the stage in
    // progress, its losers included.
    if (out.phase.open && out.phase.state >= kFirstStageState) {
        for (int64_t id : stillIn(db, out.id, out.phase.state))
            if (std::optional<CharacterRecord> c = characterById(db, id)) out.stillIn.push_back(*c);
    }
    return out;
}

bool isSignedUp(Database& db, int64_t tournamentId, int64_t characterId) {
    Statement q = db.query("SELECT 1 FROM tournament_entries WHERE tournament_id = ?1 AND character_id = ?2");
    q.bind(1, tournamentId).bind(2, characterId);
    return q.step();
}

// Checks nothing and takes no fee: signUpCommand first makes sure that sign-up is open, the
// character is not entered, there is room and the fee is paid, all in one transaction. The slot is
// left for the draw.
void signUp(Database& db, int64_t tournamentId, int64_t characterId, int64_t now) {
    db.query("INSERT INTO tournament_entries (tournament_id, character_id, signed_at) VALUES (?1, ?2, ?3)")
        .bind(1, tournamentId)
        .bind(2, characterId)
        .bind(3, now)
        .run();
}

BoutOutcome fightBout(ServerContext& server, const TournamentNow& now, CharacterRecord& player,
                      const CharacterRecord& opponent, FightResult& result) {
    if (!now.phase.open || now.phase.state < kFirstStageState) return BoutOutcome::NotABout;
    const int stage = now.phase.state;
    // Steps by two as resolve does, so both see the same pairs: positions 0 and 1 are a bout,
    // positions 1 and 2 are not.
    for (size_t i = 0; i + 1 < now.stillIn.size(); i += 2) {
        const int64_t a = now.stillIn[i].id, b = now.stillIn[i + 1].id;
        const bool pair = (a == player.id && b == opponent.id) || (a == opponent.id && b == player.id);
        if (!pair) continue;
        Database& db = server.db();
        // `a` is the first of the pair whoever challenges, so resolve later finds this bout under
        // the same slot.
        const int firstSlot = slotOf(db, now.id, a);
        if (boutFought(db, now.id, stage, firstSlot)) return BoutOutcome::Decided;
        // `result` is written only on this path; with NotABout or Decided the caller's value is
        // left as it was.
        result = fightCharacters(server, player, opponent);
        settleBout(db, now.id, stage, firstSlot, player, opponent, result, server.now());
        return BoutOutcome::Fought;
    }
    return BoutOutcome::NotABout;
}

} // namespace kav::server
