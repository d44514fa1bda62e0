// The opponents a challenge list offers a player: characters of the same server near his level
// (players and computer fighters), a fresh pick each time. Call inside a Transaction.
#pragma once
#include "server/characters/CharacterStore.h"

#include <cstdint>
#include <random>
#include <vector>

namespace kav::server {

// Opponents in one list; how many of the nearest characters the pick is drawn from; and how many
// levels away an opponent still counts as near.
inline constexpr int kChallengeListSize = 10;
inline constexpr int kChallengeListPool = 30;
inline constexpr int kChallengeLevelWindow = 5;

// Up to kChallengeListSize other characters of `player`'s server, strongest first: a random pick
// of those within kChallengeLevelWindow levels (among the kChallengeListPool nearest), filled up
// with the nearest others when there are too few of them.
std::vector<CharacterRecord> pickOpponents(Database& db, const CharacterRecord& player, std::mt19937_64& rng);

} // namespace kav::server
