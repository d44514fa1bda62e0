// Game server commands 80 (the device's place) and 81 (the players near it).
//
// Rules of ours:
// - The two texts of 80 are the latitude and the longitude in degrees, each at most 64 bytes;
//   anything else is refused. A place is stored as the caller's own only, with the time it was
//   sent, and is never written to the log nor sent to anyone.
// - Players near are those whose place lies within about 50 km and who sent it within the last
//   day, nearest first, at most 127.
// - A player alone near his place finds computer fighters of about his level placed around him,
//   so the list is never empty on a new server. They stay there as long as any place does.
#include "server/nearby/NearbyCommands.h"

#include "server/ServerContext.h"
#include "server/character/RoleSheet.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/contests/ComputerFighters.h"
#include "server/nearby/Places.h"
#include "server/storage/Database.h"

#include <random>

namespace kav::server {
namespace {

constexpr uint32_t kMaxPlaceField = 64;
constexpr int kComputersPlaced = 5;
// Computer fighters stand this far apart around a lone player (degrees, about 1 km).
constexpr double kComputerSpacing = 0.01;

// ---- 80 the device's place ----
// Request: string qelId; string token; string latitude; string longitude.
// Answer 1080, status 0: nothing more. Status 1: no character here. Status 2: not a place.
constexpr int kNoCharacter = 1;
constexpr int kNotAPlace = 2;

void uploadPlace(CommandContext& ctx, Request& in, Reply& out) {
    std::string first = in.readString(kMaxPlaceField);
    std::string second = in.readString(kMaxPlaceField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoCharacter);
    std::optional<Place> place = parsePlace(first.c_str(), second.c_str());
    if (!place) return out.fail(kNotAPlace);
    storePlace(db, player->id, serverId, *place, ctx.server.now());
    tx.commit();
}

std::vector<int64_t> computersNearLevel(Database& db, int serverId, int level, int limit) {
    Statement q = db.query(
        "SELECT c.id FROM computer_characters k JOIN characters c ON c.id = k.character_id WHERE c.server_id = ?1 "
        "ORDER BY ABS(c.level - ?2), c.id LIMIT ?3");
    q.bind(1, serverId).bind(2, level).bind(3, limit);
    std::vector<int64_t> out;
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

void placeComputersAround(ServerContext& server, Database& db, const CharacterRecord& player, const Place& place) {
    std::mt19937_64 rng(server.nextFightSeed());
    ensureComputerFighters(db, player.serverId, player.level, rng, server.now());
    int k = 0;
    for (int64_t id : computersNearLevel(db, player.serverId, player.level, kComputersPlaced)) {
        ++k;
        const double dx = kComputerSpacing * ((k % 3) - 1 + 0.5), dy = kComputerSpacing * ((k / 3) + 0.5);
        Place around{place.latitude + dy, place.longitude + dx};
        if (around.latitude > 90) around.latitude = place.latitude - dy;
        if (around.longitude > 180) around.longitude = place.longitude - dx;
        storePlace(db, id, player.serverId, around, server.now());
    }
}

std::optional<CharacterRecord> characterById(Database& db, int64_t id, int serverId) {
    Statement q = db.query("SELECT a.user_id FROM characters c JOIN accounts a ON a.id = c.account_id WHERE c.id = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    const std::string userId = q.columnText(0);
    q.run();
    return findCharacterByUserId(db, userId, serverId);
}

// ---- 81 players near ----
// Request: string qelId; string token.
// Answer 1081, status 0: char n; n times: string user id; string name; char level; char head
//   index; short power; short agility; short speed; short vitality; int wins; int fights; string
//   faction name (empty: none). A player who has sent no place yet gets n = 0.
// Status 1: no character here.
void playersNear(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoCharacter);
    std::vector<int64_t> near;
    if (std::optional<Place> place = placeOf(db, player->id)) {
        near = charactersNear(db, serverId, *place, player->id, now, kMaxNearby);
        if (near.empty()) {
            placeComputersAround(ctx.server, db, *player, *place);
            near = charactersNear(db, serverId, *place, player->id, now, kMaxNearby);
        }
    }
    std::vector<CharacterRecord> shown;
    for (int64_t id : near)
        if (std::optional<CharacterRecord> c = characterById(db, id, serverId)) shown.push_back(*c);
    out.writeChar(int(shown.size()));
    for (const CharacterRecord& c : shown) {
        const RoleAttributes a = roleAttributes(c);
        out.writeString(c.userId);
        out.writeString(c.name);
        out.writeChar(c.level);
        out.writeChar(c.head);
        out.writeShort(a.power);
        out.writeShort(a.agility);
        out.writeShort(a.speed);
        out.writeShort(a.vitality);
        out.writeInt(c.wins);
        out.writeInt(c.fights);
        out.writeString("");
    }
    tx.commit();
}

} // namespace

void registerNearbyCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 80, SessionFields::kSession, "place upload", uploadPlace});
    registry.add({Endpoint::Game, 81, SessionFields::kSession, "players near", playersNear});
}

} // namespace kav::server
