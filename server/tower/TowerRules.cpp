// The towers are fixed; the climbs live in tower_climbs.
#include "server/tower/TowerRules.h"

#include "server/characters/Progression.h"
#include "server/storage/Database.h"

#include <algorithm>
#include <iterator>

namespace kav::server {
namespace {

// The ids are also half of each stored climb's key and a factor in floorCoins, so renumbering a
// tower would detach its climbs and change its rewards.
const Tower kTowers[] = {
    {1, "Hero Tower", "Thirty floors, free to enter.", 30, 0, 1},
    {2, "Warlord Tower", "Fifty floors of hardened warlords.", 50, 30, 10},
};

// Guardians' names by floor, repeated up the tower.
constexpr const char* kGuardianNames[] = {"Doorman",  "Sentry", "Brawler", "Lancer", "Veteran",
                                          "Champion", "Warden", "Master",  "Elder",  "Keeper"};
constexpr int kHeadPictures = 24;

} // namespace

const Tower* towers(int* count) {
    if (count) *count = int(std::size(kTowers));
    return kTowers;
}

const Tower* findTower(int towerId) {
    for (const Tower& t : kTowers)
        if (t.id == towerId) return &t;
    return nullptr;
}

// Computed from tower and floor alone, so a floor keeps its guardian between calls. Floor 12 of
// tower 2 gives the second name, level 10 + 12 − 1 = 21 before the clamp, and head (14 + 12) % 24
// = 2.
CharacterRecord towerGuardian(const Tower& tower, int floor, int serverId) {
    CharacterRecord c;
    c.id = 0;
    c.serverId = serverId;
    c.userId = "tower-" + std::to_string(tower.id) + "-" + std::to_string(floor);
    c.name = kGuardianNames[size_t(floor - 1) % std::size(kGuardianNames)];
    c.level = std::clamp(tower.firstGuardianLevel + floor - 1, 1, kMaxLevel);
    c.head = (tower.id * 7 + floor) % kHeadPictures;
    // Needs the clamped level, so it must come after it is set.
    c.life = lifeForLevel(c.level);
    return c;
}

int64_t floorCoins(const Tower& tower, int floor) { return 20 * int64_t(floor) * tower.id; }

// A full climb of tower 2 passes five such floors and earns 25 gold, less than its entry price of
// 30.
int64_t floorGold(const Tower& tower, int floor) { return tower.id == 2 && floor % 10 == 0 ? 5 : 0; }

// Looks at the floor alone; fightFloor asks only when the best floor rises, which keeps awards
// from repeating.
bool floorEarnsAward(int floor) { return floor == 1 || floor % 5 == 0; }

// Without a row the defaults stand: not climbing, floor 1, no reward, best floor 0. The column
// indexes follow the order of the SELECT list.
TowerClimb loadClimb(Database& db, int64_t characterId, int towerId) {
    Statement q = db.query(
        "SELECT climbing, floor, reward_coins, reward_gold, best_floor FROM tower_climbs "
        "WHERE character_id = ?1 AND tower_id = ?2");
    q.bind(1, characterId).bind(2, towerId);
    TowerClimb c;
    if (q.step()) {
        c.climbing = q.columnInt(0) != 0;
        c.floor = int(q.columnInt(1));
        c.rewardCoins = q.columnInt(2);
        c.rewardGold = q.columnInt(3);
        c.bestFloor = int(q.columnInt(4));
        q.run();
    }
    return c;
}

// Inserts or overwrites the whole record, so a caller ending a climb must carry bestFloor over, as
// fightFloor and collect do, or the best floor is lost.
void saveClimb(Database& db, int64_t characterId, int towerId, const TowerClimb& climb) {
    db.query(
          "INSERT INTO tower_climbs (character_id, tower_id, climbing, floor, reward_coins, reward_gold, best_floor) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (character_id, tower_id) DO UPDATE SET "
          "climbing = ?3, floor = ?4, reward_coins = ?5, reward_gold = ?6, best_floor = ?7")
        .bind(1, characterId)
        .bind(2, towerId)
        .bind(3, climb.climbing ? 1 : 0)
        .bind(4, climb.floor)
        .bind(5, climb.rewardCoins)
        .bind(6, climb.rewardGold)
        .bind(7, climb.bestFloor)
        .run();
}

} // namespace kav::server
