// Factions live in three tables (see storage/Schema.cpp): factions, faction_members (one row per
// character, so nobody can be in two factions) and faction_applications.
#include "server/factions/FactionStore.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// Stores factions, their members and applications, and works out power, level and head count from
// the member rows at each read instead of storing them. Reading a whole faction takes two steps:
// readFaction copies the stored columns, then fillSums adds the derived values. The writing
// functions leave permission, limit and duplicate checks to their callers, so a check and the
// write that depends on it belong in one transaction.
constexpr int64_t kPowerPerLevel = 200;

// The members' sums for one faction: power and head count.
void fillSums(Database& db, Faction& f) {
    // A member adds 10 times his level plus his wins: level 20 with 5 wins gives 205. SUM over no
    // rows is NULL, which COALESCE turns into 0.
    Statement q = db.query(
        "SELECT COALESCE(SUM(10 * c.level + c.wins), 0), COUNT(*) FROM faction_members m "
        "JOIN characters c ON c.id = m.character_id WHERE m.faction_id = ?1");
    q.bind(1, f.id);
    if (q.step()) {
        f.power = q.columnInt(0);
        f.memberCount = int(q.columnInt(1));
    }
    q.run();
    // Needs the power set just above; the level follows it up or down as members join, leave or
    // win.
    f.level = factionLevelForPower(f.power);
}

// readFaction reads these columns by position, so change both together. The text ends in a space
// because callers append their own JOIN or WHERE.
constexpr const char* kFactionColumns =
    "SELECT f.id, f.name, f.leader_character, a.user_id, c.name, f.notice FROM factions f "
    "JOIN characters c ON c.id = f.leader_character JOIN accounts a ON a.id = c.account_id ";

// Leaves power, memberCount and level unfilled; fillSums has to follow before the faction is
// handed out.
Faction readFaction(Statement& q) {
    Faction f;
    f.id = q.columnInt(0);
    f.name = q.columnText(1);
    f.leaderCharacter = q.columnInt(2);
    f.leaderUserId = q.columnText(3);
    f.leaderName = q.columnText(4);
    f.notice = q.columnText(5);
    return f;
}

// Shared end of the single-faction lookups: expects a statement with its values already bound and
// takes its first row. No row means no faction, and the sums are then not queried.
std::optional<Faction> oneFaction(Database& db, Statement q) {
    if (!q.step()) return std::nullopt;
    Faction f = readFaction(q);
    q.run();
    fillSums(db, f);
    return f;
}

} // namespace

// Level 1 starts at power 0 and each further 200 adds one: 199 gives 1, 200 gives 2, 450 gives 1 +
// 2 = 3, up to kFactionMaxLevel. The cap is applied in 64 bits, before the cast to int, so a huge
// power cannot wrap.
int factionLevelForPower(int64_t power) {
    if (power <= 0) return 1;
    return int(std::min<int64_t>(kFactionMaxLevel, 1 + power / kPowerPerLevel));
}

// One skill for each level until the slots run out.
int factionSkillCount(int level) { return std::clamp(level, 0, kFactionSkillSlots); }

// The server is part of the search, so the number of a faction on another server finds nothing.
std::optional<Faction> findFaction(Database& db, int64_t factionId, int serverId) {
    std::string sql = std::string(kFactionColumns) + "WHERE f.id = ?1 AND f.server_id = ?2";
    Statement q = db.query(sql);
    q.bind(1, factionId).bind(2, serverId);
    return oneFaction(db, q);
}

std::optional<Faction> factionOfCharacter(Database& db, int64_t characterId) {
    std::string sql =
        std::string(kFactionColumns) + "JOIN faction_members m ON m.faction_id = f.id WHERE m.character_id = ?1";
    Statement q = db.query(sql);
    q.bind(1, characterId);
    return oneFaction(db, q);
}

bool factionNameTaken(Database& db, int serverId, std::string_view name) {
    Statement q = db.query("SELECT 1 FROM factions WHERE server_id = ?1 AND name = ?2");
    q.bind(1, serverId).bind(2, name);
    const bool taken = q.step();
    q.run();
    return taken;
}

// Does not check the name or the leader's present membership; the caller does so first, in the
// same transaction.
int64_t foundFaction(Database& db, int serverId, const std::string& name, int64_t leaderCharacter, int64_t now) {
    db.query("INSERT INTO factions (server_id, name, leader_character, notice, created_at) VALUES (?1, ?2, ?3, '', ?4)")
        .bind(1, serverId)
        .bind(2, name)
        .bind(3, leaderCharacter)
        .bind(4, now)
        .run();
    // Must be read before addFactionMember, whose own insert would replace the last id.
    const int64_t id = db.lastInsertId();
    // The leader needs a member row like the others: factionOfCharacter finds him through it, and
    // his power and head count enter the sums.
    addFactionMember(db, id, leaderCharacter, now);
    removeApplicationsOf(db, leaderCharacter);
    return id;
}

// Removes the rows that refer to the faction before the faction itself. Deleting a member row is
// all it takes to free that character.
void dismissFaction(Database& db, int64_t factionId) {
    db.query("DELETE FROM faction_applications WHERE faction_id = ?1").bind(1, factionId).run();
    db.query("DELETE FROM faction_members WHERE faction_id = ?1").bind(1, factionId).run();
    db.query("DELETE FROM factions WHERE id = ?1").bind(1, factionId).run();
}

void setFactionNotice(Database& db, int64_t factionId, const std::string& notice) {
    db.query("UPDATE factions SET notice = ?2 WHERE id = ?1").bind(1, factionId).bind(2, notice).run();
}

int64_t factionCount(Database& db, int serverId) {
    Statement q = db.query("SELECT COUNT(*) FROM factions WHERE server_id = ?1");
    q.bind(1, serverId);
    const int64_t n = q.step() ? q.columnInt(0) : 0;
    q.run();
    return n;
}

// Ordering by id keeps pages steady: a new faction with a higher id lands at the end and does not
// shift earlier pages.
std::vector<Faction> factionPage(Database& db, int serverId, int64_t offset, int limit) {
    std::vector<Faction> out;
    {
        std::string sql = std::string(kFactionColumns) + "WHERE f.server_id = ?1 ORDER BY f.id LIMIT ?2 OFFSET ?3";
        Statement q = db.query(sql);
        q.bind(1, serverId).bind(2, limit).bind(3, offset);
        while (q.step()) out.push_back(readFaction(q));
    }
    // Runs after the block has closed the page's statement, with one sums query for each faction
    // on the page.
    for (Faction& f : out) fillSums(db, f);
    return out;
}

std::vector<FactionMember> factionMembers(Database& db, int64_t factionId, int64_t offset, int limit) {
    std::vector<FactionMember> out;
    // The power formula must match the one in fillSums, or the members' powers would not add up to
    // the faction's. The leader sorts first, then the earliest to join; the id settles equal times
    // so that pages do not overlap.
    Statement q = db.query(
        "SELECT c.id, a.user_id, c.name, c.level, 10 * c.level + c.wins, c.id = f.leader_character "
        "FROM faction_members m JOIN factions f ON f.id = m.faction_id JOIN characters c ON c.id = m.character_id "
        "JOIN accounts a ON a.id = c.account_id WHERE m.faction_id = ?1 "
        "ORDER BY c.id = f.leader_character DESC, m.joined_at, c.id LIMIT ?2 OFFSET ?3");
    q.bind(1, factionId).bind(2, limit).bind(3, offset);
    while (q.step()) {
        FactionMember m;
        m.characterId = q.columnInt(0);
        m.userId = q.columnText(1);
        m.name = q.columnText(2);
        m.level = int(q.columnInt(3));
        m.power = q.columnInt(4);
        m.leader = q.columnInt(5) != 0;
        out.push_back(std::move(m));
    }
    return out;
}

void addFactionMember(Database& db, int64_t factionId, int64_t characterId, int64_t now) {
    db.query("INSERT INTO faction_members (character_id, faction_id, joined_at) VALUES (?1, ?2, ?3)")
        .bind(1, characterId)
        .bind(2, factionId)
        .bind(3, now)
        .run();
}

// Both ids must match, so a member of another faction is left alone and the result is false;
// expelling relies on that. The leader's row is not protected here, so callers exclude him.
bool removeFactionMember(Database& db, int64_t factionId, int64_t characterId) {
    db.query("DELETE FROM faction_members WHERE faction_id = ?1 AND character_id = ?2")
        .bind(1, factionId)
        .bind(2, characterId)
        .run();
    return db.changes() > 0;
}

int64_t applicationCount(Database& db, int64_t factionId) {
    Statement q = db.query("SELECT COUNT(*) FROM faction_applications WHERE faction_id = ?1");
    q.bind(1, factionId);
    const int64_t n = q.step() ? q.columnInt(0) : 0;
    q.run();
    return n;
}

// Oldest first, with the character id settling applications made in the same second.
std::vector<FactionApplication> factionApplications(Database& db, int64_t factionId, int64_t offset, int limit) {
    std::vector<FactionApplication> out;
    Statement q = db.query(
        "SELECT c.id, a.user_id, c.name, c.level, p.applied_at FROM faction_applications p "
        "JOIN characters c ON c.id = p.character_id JOIN accounts a ON a.id = c.account_id "
        "WHERE p.faction_id = ?1 ORDER BY p.applied_at, c.id LIMIT ?2 OFFSET ?3");
    q.bind(1, factionId).bind(2, limit).bind(3, offset);
    while (q.step()) {
        FactionApplication p;
        p.characterId = q.columnInt(0);
        p.userId = q.columnText(1);
        p.name = q.columnText(2);
        p.level = int(q.columnInt(3));
        p.appliedAt = q.columnInt(4);
        out.push_back(std::move(p));
    }
    return out;
}

bool hasApplication(Database& db, int64_t factionId, int64_t characterId) {
    Statement q = db.query("SELECT 1 FROM faction_applications WHERE faction_id = ?1 AND character_id = ?2");
    q.bind(1, factionId).bind(2, characterId);
    const bool found = q.step();
    q.run();
    return found;
}

// A plain insert: callers ask hasApplication first.
void addApplication(Database& db, int64_t factionId, int64_t characterId, int64_t now) {
    db.query("INSERT INTO faction_applications (faction_id, character_id, applied_at) VALUES (?1, ?2, ?3)")
        .bind(1, factionId)
        .bind(2, characterId)
        .bind(3, now)
        .run();
}

void removeApplication(Database& db, int64_t factionId, int64_t characterId) {
    db.query("DELETE FROM faction_applications WHERE faction_id = ?1 AND character_id = ?2")
        .bind(1, factionId)
        .bind(2, characterId)
        .run();
}

// Clears the character's applications to all factions, for use once he has joined or founded one.
void removeApplicationsOf(Database& db, int64_t characterId) {
    db.query("DELETE FROM faction_applications WHERE character_id = ?1").bind(1, characterId).run();
}

// Empty for a character in no faction. Reads the name alone, without the sums that
// factionOfCharacter would compute.
std::string factionNameOf(Database& db, int64_t characterId) {
    Statement q = db.query(
        "SELECT f.name FROM faction_members m JOIN factions f ON f.id = m.faction_id WHERE m.character_id = ?1");
    q.bind(1, characterId);
    std::string name = q.step() ? q.columnText(0) : std::string();
    q.run();
    return name;
}

// Follows the faction's current power: 450 makes level 3 and so three skills, if the caps allow;
// no faction gives 0.
int openFactionSkills(Database& db, int64_t characterId) {
    std::optional<Faction> f = factionOfCharacter(db, characterId);
    return f ? factionSkillCount(f->level) : 0;
}

} // namespace kav::server
