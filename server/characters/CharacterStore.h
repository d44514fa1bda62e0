// Characters on a game server: the record every feature reads (name, sex, head, level, experience,
// life, the two shop currencies, VIP level, fight record) with its skills and weapons. Every
// function runs inside the caller's Transaction.
#pragma once
#include "server/fight/FightModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

struct CharacterRecord {
    int64_t id = 0;
    int64_t accountId = 0;
    int serverId = 0;
    std::string userId; // the owner's public identifier
    std::string name;
    int sex = 1;  // 1 or 2
    int head = 0; // head picture index, 0-based
    int level = 1;
    int64_t experience = 0;
    int life = 0;      // full life
    int64_t coins = 0; // first currency
    int64_t gold = 0;  // second currency
    int vipLevel = 0;  // the account's
    int wins = 0;
    int fights = 0;
};

// What a new character starts with.
inline constexpr int64_t kStartingCoins = 1000;
inline constexpr int64_t kStartingGold = 20;

// The account's character on the server, if it has one.
std::optional<CharacterRecord> findCharacter(Database& db, int64_t accountId, int serverId);
// The character of the account with this public user id on the server, if there is one.
std::optional<CharacterRecord> findCharacterByUserId(Database& db, std::string_view userId, int serverId);
// Whether a character on this server already has the name (ASCII case ignored).
bool characterNameTaken(Database& db, int serverId, std::string_view name);
// Creates the account's character on the server with the starting values, its first skill and
// its first weapon. Returns the new row id, or 0 when the account already has one there or the
// name is taken.
int64_t createCharacter(Database& db, int64_t accountId, int serverId, const std::string& name, int sex, int64_t now);
// Writes back level, experience, life, currencies and the fight record.
void saveCharacterProgress(Database& db, const CharacterRecord& c);

// The character's skills and weapons with their levels, by id.
std::vector<FightSkill> characterSkills(Database& db, int64_t characterId);
std::vector<FightWeapon> characterWeapons(Database& db, int64_t characterId);

// The character as a fighter: its level's numbers with its skills and weapons.
FighterSpec fighterFor(Database& db, const CharacterRecord& c);

} // namespace kav::server
