// Computes a fight between two fighters: turns alternate, each attacker punches, swings a weapon
// (close up or from afar) or casts one of its skills, and the defender dodges, takes a normal or a
// critical hit, now and then plays dead and gets up, and finally dies.
#pragma once
#include "server/fight/FightModel.h"

#include <cstdint>

namespace kav::server {

// Runs the fight between `left` (the player's side) and `right`. The same seed and fighters give
// the same messages. Guarantees: one message per step, steps 0, 1, 2, ...; every hurt is at most
// the life its target has left, a revive follows a hurt that left 0 and gives 1 life back, and the
// last message is the death of the loser, whose hurts minus revives equal its full life.
FightOutcome simulateFight(const FighterSpec& left, const FighterSpec& right, uint64_t seed);

} // namespace kav::server
