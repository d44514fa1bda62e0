// Making computer fighters: an account without password, a character with a free name, a level
// near the one asked for, skills and weapons for that level and a fight record of its own.
#include "server/contests/ComputerFighters.h"

#include "server/accounts/AccountStore.h"
#include "server/characters/CharacterNames.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/fight/FightModel.h"
#include "server/storage/Database.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace kav::server {
namespace {

// Login names of computer accounts start with a character no player's name may hold.
constexpr const char* kComputerNamePrefix = "#cpu";
constexpr const char* kComputerChannel = "computer";
int uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

int computersNear(Database& db, int serverId, int level) {
    Statement q = db.query(
        "SELECT COUNT(*) FROM computer_characters k JOIN characters c ON c.id = k.character_id "
        "WHERE c.server_id = ?1 AND c.level BETWEEN ?2 AND ?3");
    q.bind(1, serverId).bind(2, level - kComputerLevelSpread).bind(3, level + kComputerLevelSpread);
    return q.step() ? int(q.columnInt(0)) : 0;
}

std::string freeName(Database& db, int serverId) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string name = randomCharacterName(attempt >= 5);
        if (!characterNameTaken(db, serverId, name)) return name;
    }
    return {};
}

// Skills and weapons grow with the level; their own levels too.
void equip(Database& db, int64_t characterId, int level, std::mt19937_64& rng) {
    std::vector<int> skills(std::begin(kFightSkillIds), std::end(kFightSkillIds));
    std::shuffle(skills.begin(), skills.end(), rng);
    const int skillCount = std::min<int>(int(skills.size()), 1 + level / 10);
    const int skillLevel = 1 + level / 10;
    db.query("DELETE FROM character_skills WHERE character_id = ?1").bind(1, characterId).run();
    for (int i = 0; i < skillCount; ++i)
        db.query("INSERT INTO character_skills (character_id, skill_id, level) VALUES (?1, ?2, ?3)")
            .bind(1, characterId)
            .bind(2, skills[size_t(i)])
            .bind(3, skillLevel)
            .run();
    const int weaponCount = std::min(kLastWeaponId, 1 + level / 15);
    const int weaponLevel = 1 + level / 15;
    db.query("DELETE FROM character_weapons WHERE character_id = ?1").bind(1, characterId).run();
    for (int id = kFirstWeaponId; id < kFirstWeaponId + weaponCount; ++id)
        db.query("INSERT INTO character_weapons (character_id, weapon_id, level) VALUES (?1, ?2, ?3)")
            .bind(1, characterId)
            .bind(2, id)
            .bind(3, weaponLevel)
            .run();
}

bool makeComputerFighter(Database& db, int serverId, int level, std::mt19937_64& rng, int64_t now) {
    std::string userId = newUserId(db);
    int64_t accountId = insertAccount(db, userId, kComputerNamePrefix + userId, "", kComputerChannel, now);
    if (accountId == 0) return false;
    std::string name = freeName(db, serverId);
    if (name.empty()) return false;
    const int sex = uniform(rng, 1, 2);
    int64_t id = createCharacter(db, accountId, serverId, name, sex, now);
    if (id == 0) return false;
    const int fights = uniform(rng, level, 4 * level + 4);
    const int wins = int(int64_t(fights) * uniform(rng, 30, 70) / 100);
    // The head stays the one its sex gives every character: lists draw the head, the role sheet
    // draws the sex, and both must show the same face.
    db.query("UPDATE characters SET level = ?2, life = ?3, wins = ?4, fights = ?5 WHERE id = ?1")
        .bind(1, id)
        .bind(2, level)
        .bind(3, lifeForLevel(level))
        .bind(4, wins)
        .bind(5, fights)
        .run();
    equip(db, id, level, rng);
    db.query("INSERT INTO computer_characters (character_id) VALUES (?1)").bind(1, id).run();
    return true;
}

} // namespace

int ensureComputerFighters(Database& db, int serverId, int level, std::mt19937_64& rng, int64_t now) {
    level = std::clamp(level, 1, kMaxLevel);
    const int missing = kComputerFightersNear - computersNear(db, serverId, level);
    int made = 0;
    for (int i = 0; i < missing; ++i) {
        int at = std::clamp(level + uniform(rng, -kComputerLevelSpread, kComputerLevelSpread), 1, kMaxLevel);
        if (makeComputerFighter(db, serverId, at, rng, now)) ++made;
    }
    return made;
}

bool isComputerFighter(Database& db, int64_t characterId) {
    Statement q = db.query("SELECT 1 FROM computer_characters WHERE character_id = ?1");
    q.bind(1, characterId);
    return q.step();
}

} // namespace kav::server
