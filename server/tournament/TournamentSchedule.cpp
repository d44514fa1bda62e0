/*
 * Works out the tournament's phase and deadlines from the clock alone, so nothing is stored and
 * equal times give equal answers.
 */
#include "server/tournament/TournamentSchedule.h"

namespace kav::server {

TournamentSchedule dailyTournament() { return {24 * 3600, 20 * 3600, 30 * 60, 30 * 60}; }

// The fifth stage ends at 120 + 30 + 5 × 30 = 300 seconds, so this schedule has no closed gap.
TournamentSchedule shortTournament() { return {5 * 60, 2 * 60, 30, 30}; }

TournamentPhase tournamentPhase(const TournamentSchedule& s, int64_t now) {
    TournamentPhase p;
    int64_t into = now % s.cycle;
    // The remainder takes the sign of now, so times before the epoch need this shift.
    if (into < 0) into += s.cycle;
    p.cycleStart = now - into;
    p.open = true;
    if (into < s.registration) {
        p.state = 0;
    } else if (into < s.registration + s.waiting) {
        p.state = 1;
    } else {
        const int64_t stage = (into - s.registration - s.waiting) / s.stage;
        if (stage < kTournamentStages) {
            p.state = kFirstStageState + int(stage);
        } else {
            p.open = false;
            p.state = kLastStageState + 1;
        }
    }
    return p;
}

int64_t phaseEnd(const TournamentSchedule& s, int64_t cycleStart, int state) {
    if (state <= 0) return cycleStart + s.registration;
    if (state == 1) return cycleStart + s.registration + s.waiting;
    // State 2 ends one stage after the waiting, 180 seconds into the short cycle.
    return cycleStart + s.registration + s.waiting + int64_t(state - 1) * s.stage;
}

} // namespace kav::server
