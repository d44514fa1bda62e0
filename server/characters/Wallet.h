// A character's two currencies, changed in place so that a balance never goes below zero even
// when two requests spend at once. Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>

namespace kav::server {

class Database;

enum class Currency { Coins, Gold };

// The balance now.
int64_t balance(Database& db, int64_t characterId, Currency currency);
// Takes `amount` (>= 0); false, and nothing taken, when the balance is smaller.
bool spend(Database& db, int64_t characterId, Currency currency, int64_t amount);
// Adds `amount` (>= 0).
void earn(Database& db, int64_t characterId, Currency currency, int64_t amount);

} // namespace kav::server
