// Computer fighters: characters of their own accounts (which cannot log in) that the server makes
// so that even a new server has opponents near every player's level. They fight with the same
// rules as players; they do not take friends. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <random>

namespace kav::server {

class Database;

// Computer fighters wanted within kComputerLevelSpread levels of a player.
inline constexpr int kComputerFightersNear = 6;
inline constexpr int kComputerLevelSpread = 3;

// Makes computer fighters on the server until at least kComputerFightersNear of them stand within
// kComputerLevelSpread levels of `level`; returns how many were made.
int ensureComputerFighters(Database& db, int serverId, int level, std::mt19937_64& rng, int64_t now);
// Whether the character is a computer fighter.
bool isComputerFighter(Database& db, int64_t characterId);

} // namespace kav::server
