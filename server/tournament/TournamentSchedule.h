// When the martial tournament of a game server does what: every cycle a new tournament opens for
// sign-up, waits a little, runs five knock-out stages (32 fighters down to the champion) and
// closes until the next cycle. Pure arithmetic on the server's clock.
#pragma once
#include <cstdint>

namespace kav::server {

struct TournamentSchedule {
    int64_t cycle = 0;        // one tournament every this many seconds, from the epoch on
    int64_t registration = 0; // sign-up lasts this long from the cycle's start
    int64_t waiting = 0;      // then the field is drawn and waits this long
    int64_t stage = 0;        // each knock-out stage lasts this long
};

inline constexpr int kTournamentStages = 5; // 32, 16, 8, 4, 2 fighters
inline constexpr int kTournamentFieldSize = 32;
inline constexpr int kFirstStageState = 2; // the client's states 2 .. 6
inline constexpr int kLastStageState = kFirstStageState + kTournamentStages - 1;

// The day's schedule, and the five-minute one of ServerConfig::shortTournaments.
TournamentSchedule dailyTournament();
TournamentSchedule shortTournament();

struct TournamentPhase {
    int64_t cycleStart = 0; // the tournament's identity: the start of its cycle
    bool open = false;      // false once the final is over until the next cycle
    int state = 0;          // 0 sign-up, 1 waiting, 2 .. 6 the stage in progress
};
// Where the tournament stands at `now`.
TournamentPhase tournamentPhase(const TournamentSchedule& s, int64_t now);
// When stage state `state` (2 .. 6) of the tournament starting at `cycleStart` ends; for state 1
// when the waiting ends (the field is drawn when sign-up ends, at the end of state 0).
int64_t phaseEnd(const TournamentSchedule& s, int64_t cycleStart, int state);

} // namespace kav::server
