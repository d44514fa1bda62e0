// The martial tournament of a game server, run by the server itself on its schedule: players sign
// up, when sign-up ends the field of 32 is drawn (computer fighters fill the places players left
// empty), and each knock-out stage's pairs fight — the players themselves by challenging their
// opponent during the stage, every pair still unfought when the stage ends automatically. After
// the final the champion is named in the hub's broadcast, and the best places leave awards.
// Everything happens lazily when a request looks at the tournament; call inside a Transaction.
#pragma once
#include "server/characters/CharacterStore.h"
#include "server/fight/FightService.h"
#include "server/tournament/TournamentSchedule.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kav::server {

class ServerContext;

// The entry fee (gold).
inline constexpr int64_t kTournamentFee = 10;

// The schedule the server runs (ServerConfig::shortTournaments).
TournamentSchedule tournamentScheduleOf(const ServerContext& server);

struct TournamentNow {
    TournamentPhase phase;
    int64_t id = 0;                       // the current cycle's tournament
    int signedUp = 0;                     // players signed up (or in the field once drawn)
    std::vector<CharacterRecord> stillIn; // in draw order, pairs side by side (stages only)
};
// Brings the tournaments up to `now` (draws, stages fought, champion named) and describes the
// current one.
TournamentNow advanceTournament(ServerContext& server, int64_t now);

// Whether the character has signed up for the tournament.
bool isSignedUp(Database& db, int64_t tournamentId, int64_t characterId);
// Signs him up at `now`.
void signUp(Database& db, int64_t tournamentId, int64_t characterId, int64_t now);

enum class BoutOutcome {
    NotABout, // the two are not a pair of the stage in progress
    Fought,   // the bout was fought now: `result` holds it
    Decided,  // their bout of this stage was fought already
};
// The challenge between `player` and `opponent` as a tournament bout, when they are a pair of the
// stage in progress.
BoutOutcome fightBout(ServerContext& server, const TournamentNow& now, CharacterRecord& player,
                      const CharacterRecord& opponent, FightResult& result);

} // namespace kav::server
