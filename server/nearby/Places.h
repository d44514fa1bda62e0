// Where players were last seen, and who stands near a place: a bounding box over the places
// index among those seen recently, ordered by distance. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace kav::server {

class Database;

struct Place {
    double latitude = 0;  // degrees, -90 .. 90
    double longitude = 0; // degrees, -180 .. 180
};

// Players seen within this many seconds count as present.
inline constexpr int64_t kPlaceFreshSeconds = 24 * 60 * 60;
// Half the side of the box searched, in degrees (about 50 km north to south).
inline constexpr double kNearDegrees = 0.45;
// At most this many players in a nearby list (the client reads a signed count byte).
inline constexpr int kMaxNearby = 127;

// The place from the two texts a device sends (latitude, then longitude), if both are numbers
// in range.
std::optional<Place> parsePlace(const char* first, const char* second);
void storePlace(Database& db, int64_t characterId, int serverId, const Place& place, int64_t now);
std::optional<Place> placeOf(Database& db, int64_t characterId);
// The characters seen recently within the box around `place`, nearest first, without `exceptId`.
std::vector<int64_t> charactersNear(Database& db, int serverId, const Place& place, int64_t exceptId, int64_t now,
                                    int limit);

} // namespace kav::server
