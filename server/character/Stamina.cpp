// Stamina kept as the points at a moment, grown back lazily when read.
#include "server/character/Stamina.h"

#include "server/characters/CharacterStore.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

struct StaminaState {
    int points = kStaminaLimit;
    int64_t since = 0; // when `points` was reached; growth counts from here
};

StaminaState readStamina(Database& db, int64_t characterId, int64_t now) {
    Statement q = db.query("SELECT points, updated_at FROM character_stamina WHERE character_id = ?1");
    q.bind(1, characterId);
    if (!q.step()) return StaminaState{kStaminaLimit, now};
    StaminaState s{int(std::clamp<int64_t>(q.columnInt(0), 0, kStaminaLimit)), q.columnInt(1)};
    // A clock that went back grows nothing.
    int64_t elapsed = std::max<int64_t>(0, now - s.since);
    int64_t grown = elapsed / kStaminaSecondsPerPoint;
    if (s.points + grown >= kStaminaLimit) return StaminaState{kStaminaLimit, now};
    s.points += int(grown);
    // The part of a point already under way is kept.
    s.since += grown * kStaminaSecondsPerPoint;
    if (s.since > now) s.since = now;
    return s;
}

} // namespace

int challengeStaminaCost(const CharacterRecord& c) { return c.level < kNewcomerLevelBelow ? 1 : 2; }

int currentStamina(Database& db, int64_t characterId, int64_t now) { return readStamina(db, characterId, now).points; }

bool spendStamina(Database& db, int64_t characterId, int points, int64_t now) {
    StaminaState s = readStamina(db, characterId, now);
    if (points < 0 || s.points < points) return false;
    // From full, growth starts with the spending.
    int64_t since = s.points == kStaminaLimit ? now : s.since;
    db.query(
          "INSERT INTO character_stamina (character_id, points, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (character_id) DO UPDATE SET points = excluded.points, updated_at = excluded.updated_at")
        .bind(1, characterId)
        .bind(2, s.points - points)
        .bind(3, since)
        .run();
    return true;
}

int restoreStamina(Database& db, int64_t characterId, int points, int64_t now) {
    StaminaState s = readStamina(db, characterId, now);
    if (points < 0) return 0;
    const int given = points == 0 ? kStaminaLimit - s.points : std::min(points, kStaminaLimit - s.points);
    if (given <= 0) return 0;
    // The part of a point already under way is kept; at the limit nothing grows any more.
    db.query(
          "INSERT INTO character_stamina (character_id, points, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (character_id) DO UPDATE SET points = excluded.points, updated_at = excluded.updated_at")
        .bind(1, characterId)
        .bind(2, s.points + given)
        .bind(3, s.points + given == kStaminaLimit ? now : s.since)
        .run();
    return given;
}

} // namespace kav::server
