// Character rows and their skills and weapons.
#include "server/characters/CharacterStore.h"

#include "server/characters/Progression.h"
#include "server/factions/FactionStore.h"
#include "server/storage/Database.h"
#include "server/weapons/SoulStones.h"

namespace kav::server {
namespace {

// Loads, creates and saves character rows, and assembles the fighter that a fight works with. Both
// find functions append their own WHERE to this SELECT and share readCharacter, so account fields
// such as the VIP level come along with every record. fighterFor starts from such a record and
// adds skills and weapons from their own tables, with soul stone power summed into each weapon.
// Progress changed in a record reaches the database only through saveCharacterProgress.
constexpr const char* kSelect =
    "SELECT c.id, c.account_id, c.server_id, a.user_id, c.name, c.sex, c.head, c.level, c.experience, c.life, "
    "c.coins, c.gold, a.vip_level, c.wins, c.fights FROM characters c JOIN accounts a ON a.id = c.account_id ";

// Column numbers follow the order in kSelect, so a column added in the middle there shifts the
// numbers after it here. Takes the first row only.
std::optional<CharacterRecord> readCharacter(Statement& q) {
    if (!q.step()) return std::nullopt;
    CharacterRecord c;
    c.id = q.columnInt(0);
    c.accountId = q.columnInt(1);
    c.serverId = int(q.columnInt(2));
    c.userId = q.columnText(3);
    c.name = q.columnText(4);
    c.sex = int(q.columnInt(5));
    c.head = int(q.columnInt(6));
    c.level = int(q.columnInt(7));
    c.experience = q.columnInt(8);
    c.life = int(q.columnInt(9));
    c.coins = q.columnInt(10);
    c.gold = q.columnInt(11);
    c.vipLevel = int(q.columnInt(12));
    c.wins = int(q.columnInt(13));
    c.fights = int(q.columnInt(14));
    return c;
}

// The head pictures of the creation form: "touxiang01.png" left (sex 1), "touxiang13.png" right.
int headForSex(int sex) { return sex == 2 ? 12 : 0; }

} // namespace

std::optional<CharacterRecord> findCharacter(Database& db, int64_t accountId, int serverId) {
    // kSelect ends with a space so that WHERE can follow directly. The text is joined once, on the
    // first call.
    static const std::string sql = std::string(kSelect) + "WHERE c.account_id = ?1 AND c.server_id = ?2";
    Statement q = db.query(sql);
    q.bind(1, accountId).bind(2, serverId);
    return readCharacter(q);
}

std::optional<CharacterRecord> findCharacterByUserId(Database& db, std::string_view userId, int serverId) {
    static const std::string sql = std::string(kSelect) + "WHERE a.user_id = ?1 AND c.server_id = ?2";
    Statement q = db.query(sql);
    q.bind(1, userId).bind(2, serverId);
    return readCharacter(q);
}

bool characterNameTaken(Database& db, int serverId, std::string_view name) {
    Statement q = db.query("SELECT 1 FROM characters WHERE server_id = ?1 AND name = ?2");
    q.bind(1, serverId).bind(2, name);
    return q.step();
}

// Returns the new id, or 0 when a conflict with an existing row kept the insert from happening; in
// that case no skill or weapon is added either.
int64_t createCharacter(Database& db, int64_t accountId, int serverId, const std::string& name, int sex, int64_t now) {
    db.query(
          "INSERT INTO characters (account_id, server_id, name, sex, head, level, experience, life, coins, gold, "
          "created_at) VALUES (?1, ?2, ?3, ?4, ?5, 1, 0, ?6, ?7, ?8, ?9) ON CONFLICT DO NOTHING")
        .bind(1, accountId)
        .bind(2, serverId)
        .bind(3, name)
        .bind(4, sex)
        .bind(5, headForSex(sex))
        .bind(6, lifeForLevel(1))
        .bind(7, kStartingCoins)
        .bind(8, kStartingGold)
        .bind(9, now)
        .run();
    // Has to be asked right after the insert, before another statement changes the count. With DO
    // NOTHING a conflict raises no error, so this is where it shows.
    if (db.changes() != 1) return 0;
    // Taken before the two inserts below, since those can move the last insert id on to their own
    // rows.
    int64_t id = db.lastInsertId();
    // Every fighter starts with the fire-rain skill and a fork.
    db.query("INSERT INTO character_skills (character_id, skill_id, level) VALUES (?1, 6, 1)").bind(1, id).run();
    db.query("INSERT INTO character_weapons (character_id, weapon_id, level) VALUES (?1, 1, 1)").bind(1, id).run();
    return id;
}

// Writes the record's totals, not differences, so the record should be read and saved within one
// transaction; otherwise a change made in between, such as coins gained, is overwritten. Name,
// sex, head and VIP level are not saved here.
void saveCharacterProgress(Database& db, const CharacterRecord& c) {
    db.query(
          "UPDATE characters SET level = ?2, experience = ?3, life = ?4, coins = ?5, gold = ?6, wins = ?7, "
          "fights = ?8 WHERE id = ?1")
        .bind(1, c.id)
        .bind(2, c.level)
        .bind(3, c.experience)
        .bind(4, c.life)
        .bind(5, c.coins)
        .bind(6, c.gold)
        .bind(7, c.wins)
        .bind(8, c.fights)
        .run();
}

std::vector<FightSkill> characterSkills(Database& db, int64_t characterId) {
    std::vector<FightSkill> out;
    Statement q = db.query("SELECT skill_id, level FROM character_skills WHERE character_id = ?1 ORDER BY skill_id");
    q.bind(1, characterId);
    while (q.step()) out.push_back(FightSkill{int(q.columnInt(0)), int(q.columnInt(1))});
    return out;
}

std::vector<FightWeapon> characterWeapons(Database& db, int64_t characterId) {
    std::vector<FightWeapon> out;
    Statement q = db.query("SELECT weapon_id, level FROM character_weapons WHERE character_id = ?1 ORDER BY weapon_id");
    q.bind(1, characterId);
    while (q.step()) out.push_back(FightWeapon{int(q.columnInt(0)), int(q.columnInt(1))});
    // Each stone row adds its power, so two equal stones in one weapon count twice; a weapon
    // without stones keeps its initial power.
    for (FightWeapon& w : out) {
        Statement stones = db.query("SELECT item_id FROM weapon_stones WHERE character_id = ?1 AND weapon_id = ?2");
        stones.bind(1, characterId).bind(2, w.id);
        while (stones.step()) w.stonePower += soulStonePower(int(stones.columnInt(0)));
    }
    return out;
}

FighterSpec fighterFor(Database& db, const CharacterRecord& c) {
    FighterSpec f;
    f.userId = c.userId;
    f.name = c.name;
    f.level = c.level;
    f.head = c.head;
    // Life comes from the stored row, while attack, defence and agility are worked out from the
    // level each time.
    f.life = c.life;
    f.attack = attackForLevel(c.level);
    f.defence = defenceForLevel(c.level);
    f.agility = agilityForLevel(c.level);
    f.skills = characterSkills(db, c.id);
    // Faction skills fight only while the fighter's faction has them open.
    const int open = openFactionSkills(db, c.id);
    // Faction skills open in id order: with 2 open, the first two ids of the faction range stay
    // and the rest of that range is dropped. Ids outside the range are untouched. Only this copy
    // is trimmed, so the learned skills remain in the table and return once the faction has them
    // open.
    std::erase_if(f.skills, [open](const FightSkill& s) {
        return s.id >= kFirstFactionSkill + open && s.id < kFirstFactionSkill + kFactionSkillSlots;
    });
    f.weapons = characterWeapons(db, c.id);
    return f;
}

} // namespace kav::server
