// Factions on a game server: who leads and who belongs to which faction, the pending applications,
// and what a faction's members make of it (power, level, open skills, the boss). Every function runs
// inside the caller's Transaction.
//
// The rules are ours:
// - a character belongs to at most one faction (the member table is keyed by character); the
//   founder is the leader and a member too;
// - a member's power is 10 × his level + his wins; the faction's power is the sum over its members;
// - the faction's level is 1 + power / 200, at most 10; it follows the members as they grow, so it
//   is worked out whenever it is asked for and never stored;
// - a faction of level L opens its first min(L, 5) faction skills (ids 24 ..) and its boss, whose
//   bosses grow with L; a member raises open faction skills like his own, and they are listed and
//   fight only while open (a level once raised is kept for when he belongs to a faction again);
// - a faction holds at most 30 members.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

inline constexpr int kFactionMemberLimit = 30;
inline constexpr int kFactionMaxLevel = 10;
inline constexpr int kFactionSkillSlots = 5;
inline constexpr int kFirstFactionSkill = 24;

struct Faction {
    int64_t id = 0; // the faction's public number
    std::string name;
    int64_t leaderCharacter = 0;
    std::string leaderUserId;
    std::string leaderName;
    std::string notice;
    int64_t power = 0;
    int level = 1;
    int memberCount = 0;
};

struct FactionMember {
    int64_t characterId = 0;
    std::string userId;
    std::string name;
    int level = 1;
    int64_t power = 0;
    bool leader = false;
};

struct FactionApplication {
    int64_t characterId = 0;
    std::string userId;
    std::string name;
    int level = 1;
    int64_t appliedAt = 0;
};

// The level a faction of this power has.
int factionLevelForPower(int64_t power);
// Faction skills a faction of this level opens (0 .. 5).
int factionSkillCount(int level);

// The faction with this number on the server, with its members' sums.
std::optional<Faction> findFaction(Database& db, int64_t factionId, int serverId);
// The faction the character belongs to, if any.
std::optional<Faction> factionOfCharacter(Database& db, int64_t characterId);
// Whether a faction on the server already has the name (ASCII case ignored).
bool factionNameTaken(Database& db, int serverId, std::string_view name);
// Founds a faction led by the character (who must belong to none); returns its number.
int64_t foundFaction(Database& db, int serverId, const std::string& name, int64_t leaderCharacter, int64_t now);
// Removes the faction with its members and applications: its members are free again.
void dismissFaction(Database& db, int64_t factionId);
void setFactionNotice(Database& db, int64_t factionId, const std::string& notice);

// Factions of the server in number order: how many there are, and `limit` of them from `offset`.
int64_t factionCount(Database& db, int serverId);
std::vector<Faction> factionPage(Database& db, int serverId, int64_t offset, int limit);

// Members, the leader first, then in the order they joined.
std::vector<FactionMember> factionMembers(Database& db, int64_t factionId, int64_t offset, int limit);
void addFactionMember(Database& db, int64_t factionId, int64_t characterId, int64_t now);
// Takes the character out of the faction; false when he was not in it.
bool removeFactionMember(Database& db, int64_t factionId, int64_t characterId);

// Applications to the faction, oldest first.
int64_t applicationCount(Database& db, int64_t factionId);
std::vector<FactionApplication> factionApplications(Database& db, int64_t factionId, int64_t offset, int limit);
bool hasApplication(Database& db, int64_t factionId, int64_t characterId);
void addApplication(Database& db, int64_t factionId, int64_t characterId, int64_t now);
void removeApplication(Database& db, int64_t factionId, int64_t characterId);
// Every application the character has made, to any faction.
void removeApplicationsOf(Database& db, int64_t characterId);

// The faction name shown on a character's role sheet ("" when he belongs to none).
std::string factionNameOf(Database& db, int64_t characterId);
// Faction skills open to the character (0 without a faction).
int openFactionSkills(Database& db, int64_t characterId);

} // namespace kav::server
