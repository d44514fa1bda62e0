/*
 * Checks the two coordinate texts a device sends, keeps one last-seen place per character in
 * character_places and finds the characters lately seen close to a place. parsePlace is where bad
 * input is refused: storePlace and charactersNear check no range and leave that to their caller.
 * Degrees cross to and from the database as text, so their precision is that of the text form.
 */
#include "server/nearby/Places.h"

#include "server/storage/Database.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kav::server {
namespace {

// Takes only text that is a finite number up to its last character. "12.5x" fails because strtod
// stops at the x; "nan" and "inf" parse but fail isfinite.
std::optional<double> number(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Places are kept to a millionth of a degree (about 10 cm).
double rounded(double degrees) { return std::round(degrees * 1e6) / 1e6; }

} // namespace

// The range test relies on number() having refused NaN, for which both comparisons would be false.
// The limits themselves pass, and 48.85661449 becomes 48.856614.
std::optional<Place> parsePlace(const char* first, const char* second) {
    std::optional<double> lat = number(first), lon = number(second);
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    return Place{rounded(*lat), rounded(*lon)};
}

// A character has one row, so a new place overwrites the old one, its server included.
// std::to_string writes six decimals, just what parsePlace keeps.
void storePlace(Database& db, int64_t characterId, int serverId, const Place& place, int64_t now) {
    // Statement binds integers and text only: the degrees go in as text and are stored as REAL.
    db.query(
          "INSERT INTO character_places (character_id, server_id, latitude, longitude, seen_at) "
          "VALUES (?1, ?2, CAST(?3 AS REAL), CAST(?4 AS REAL), ?5) ON CONFLICT(character_id) DO UPDATE SET "
          "server_id = excluded.server_id, latitude = excluded.latitude, longitude = excluded.longitude, "
          "seen_at = excluded.seen_at")
        .bind(1, characterId)
        .bind(2, serverId)
        .bind(3, std::to_string(place.latitude))
        .bind(4, std::to_string(place.longitude))
        .bind(5, now)
        .run();
}

// Applies no age or server filter: a place seen long ago is still returned.
std::optional<Place> placeOf(Database& db, int64_t characterId) {
    Statement q = db.query(
        "SELECT CAST(latitude AS TEXT), CAST(longitude AS TEXT) FROM character_places "
        "WHERE character_id = ?1");
    q.bind(1, characterId);
    if (!q.step()) return std::nullopt;
    Place p{std::strtod(q.columnText(0).c_str(), nullptr), std::strtod(q.columnText(1).c_str(), nullptr)};
    q.run();
    return p;
}

std::vector<int64_t> charactersNear(Database& db, int serverId, const Place& place, int64_t exceptId, int64_t now,
                                    int limit) {
    // The index on (server_id, latitude, longitude) narrows the search to the box's band of
    // latitudes; the rest of the box and the freshness filter the band.
    Statement q = db.query(
        "SELECT character_id FROM character_places WHERE server_id = ?1 "
        "AND latitude BETWEEN CAST(?2 AS REAL) - CAST(?4 AS REAL) AND CAST(?2 AS REAL) + CAST(?4 AS REAL) "
        "AND longitude BETWEEN CAST(?3 AS REAL) - CAST(?4 AS REAL) AND CAST(?3 AS REAL) + CAST(?4 AS REAL) "
        "AND seen_at >= ?5 AND character_id <> ?6 "
        "ORDER BY (latitude - CAST(?2 AS REAL)) * (latitude - CAST(?2 AS REAL)) + "
        "(longitude - CAST(?3 AS REAL)) * (longitude - CAST(?3 AS REAL)), character_id LIMIT ?7");
    // For latitude 48 the band runs from 47.55 to 48.45. A row seen exactly kPlaceFreshSeconds ago
    // still counts. Equal distances fall back to the character id, so the limit cuts the same rows
    // each time.
    q.bind(1, serverId)
        .bind(2, std::to_string(place.latitude))
        .bind(3, std::to_string(place.longitude))
        .bind(4, std::to_string(kNearDegrees))
        .bind(5, now - kPlaceFreshSeconds)
        .bind(6, exceptId)
        .bind(7, limit);
    std::vector<int64_t> out;
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

} // namespace kav::server
