// The two hero towers: their floors, the guardian of each floor (stronger the higher it stands),
// what each floor won adds to the climb's reward, and each character's climb and best floor.
// Call the storage functions inside a Transaction.
#pragma once
#include "server/characters/CharacterStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kav::server {

class Database;

struct Tower {
    int id = 0; // 1 the hero tower, 2 the warlord tower
    std::string name;
    std::string description;
    int floors = 0;        // the top floor
    int64_t entryGold = 0; // paid once when a climb starts; 0: free
    int firstGuardianLevel = 1;
};

// The towers in the order of the selection screen.
const Tower* towers(int* count);
// The tower with this id, or null.
const Tower* findTower(int towerId);

// The guardian of `floor` (1-based) as the fight's right side (it has no row of its own; id 0).
CharacterRecord towerGuardian(const Tower& tower, int floor, int serverId);
// The coins and gold beating `floor` adds to the climb's reward.
int64_t floorCoins(const Tower& tower, int floor);
int64_t floorGold(const Tower& tower, int floor);
// Whether beating `floor` for the first time leaves an award on the podium.
bool floorEarnsAward(int floor);

struct TowerClimb {
    bool climbing = false;
    int floor = 1; // the floor to fight next; floors + 1 once the top is beaten
    int64_t rewardCoins = 0;
    int64_t rewardGold = 0;
    int bestFloor = 0;
};

// The character's record in the tower (a fresh one when he never entered it).
TowerClimb loadClimb(Database& db, int64_t characterId, int towerId);
void saveClimb(Database& db, int64_t characterId, int towerId, const TowerClimb& climb);

} // namespace kav::server
