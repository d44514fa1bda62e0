// What every character finds the first time he opens his weapons, soul stones or pack, so that
// the screens have something to show and to try. Given once per character (new and old alike):
//   - a second weapon, the small knife (2), at level 1 beside the fork he starts with;
//   - three loaves of bread (1), a rice ball (2), a small gold pouch (4) and an experience
//     scroll (6);
//   - three fire stones of grade I (41), an ice stone I (44) and an earth stone II (54).
// Call inside a Transaction.
#pragma once
#include <cstdint>

namespace kav::server {

class Database;

// Hands the kit to the character unless he has had it; true when it was given now.
bool ensureStarterKit(Database& db, int64_t characterId, int64_t now);

} // namespace kav::server
