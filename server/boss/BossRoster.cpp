// The bosses are fixed by place and slot; a player's record against them lives in boss_records.
#include "server/boss/BossRoster.h"

#include "server/storage/Database.h"

#include <algorithm>
#include <charconv>

namespace kav::server {
namespace {

// Computes bosses from constants whenever they are asked for and keeps each character's tally
// against them in the database. The two halves meet in the boss id: the find functions turn an id
// back into a boss, and the tally is stored under the same text. Changing how ids are built would
// detach existing tallies from their bosses. The caller's `now` becomes a day number, so the daily
// allowance renews without a reset step.
constexpr int64_t kSecondsPerDay = 24 * 3600;
// Rounds down for negative times as well: -1 gives (-1 - 86400 + 1) / 86400 = -1, where plain
// division would give 0 and merge two days.
int64_t dayOf(int64_t now) { return now >= 0 ? now / kSecondsPerDay : (now - kSecondsPerDay + 1) / kSecondsPerDay; }

// Each place's bosses: the first is as strong as a newcomer, the sixth the place's chief. Later
// places start where the earlier ones end.
constexpr int kFirstLevelOfPlace[] = {0, 1, 8, 15, 22, 30};
constexpr int kLevelStepPerSlot = 1;
// Short names: the plaques are narrow.
constexpr const char* kNames[kLastBossPlace + 1][kBossesPerPlace] = {
    {},
    {"Thief", "Robber", "Slinger", "Rider", "Brother", "Chief"},
    {"Goblin", "Witch", "Archer", "Knight", "Wolf", "Lord"},
    {"Ghost", "Monk", "Dancer", "Ninja", "Warden", "Sage"},
    {"Scorpion", "Raider", "Mirage", "Camel", "Priest", "King"},
    {"Imp", "Golem", "Ember", "Drake", "Giant", "Emperor"},
};
constexpr const char* kFactionNames[kBossesPerPlace] = {"Guard", "Spy", "Hermit", "Tiger", "Elder", "Patriarch"};
// A faction of level L meets bosses from level 3 × L up.
constexpr int kFactionBossLevelPerFactionLevel = 3;
// Heads of the shipped pictures (24 of them), one per boss.
constexpr int kHeadPictures = 24;

// Indexes the tables unchecked, so callers must have limited place to 1 .. 5 and slot to 0 .. 5.
Boss makeBoss(int place, int slot) {
    Boss b;
    b.place = place;
    b.slot = slot;
    b.id = std::to_string(place) + "-" + std::to_string(slot);
    b.name = kNames[place][slot];
    b.level = kFirstLevelOfPlace[place] + slot * kLevelStepPerSlot;
    // The remainder keeps the index inside the picture set: place 4, slot 0 gives 18 + 0 + 6 = 24,
    // which wraps to 0.
    b.head = ((place - 1) * kBossesPerPlace + slot + 6) % kHeadPictures;
    return b;
}

Boss makeFactionBoss(int factionLevel, int slot) {
    Boss b;
    b.place = kFactionBossPlace;
    b.slot = slot;
    // The id leaves out the faction's level, so a tally carries on when the faction grows or the
    // character changes faction.
    b.id = "0-" + std::to_string(slot);
    b.name = kFactionNames[slot];
    // Level 4, slot 2 gives 3 × 4 + 2 = 14; a faction level below 1 counts as 1, so the weakest
    // boss is level 3.
    b.level = kFactionBossLevelPerFactionLevel * std::max(factionLevel, 1) + slot * kLevelStepPerSlot;
    b.head = (slot + 2) % kHeadPictures;
    return b;
}

bool parseNumber(std::string_view text, int& out) {
    if (text.empty() || text.size() > 2) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "1x" fails. A minus sign does parse: in "1--1" the slot
    // reads as -1, which is why findBoss also tests for slot < 0.
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::vector<Boss> bossesOfPlace(int place) {
    std::vector<Boss> out;
    if (place < kFirstBossPlace || place > kLastBossPlace) return out;
    for (int slot = 0; slot < kBossesPerPlace; ++slot) out.push_back(makeBoss(place, slot));
    return out;
}

std::optional<Boss> findBoss(std::string_view bossId) {
    const size_t dash = bossId.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    int place = 0, slot = 0;
    if (!parseNumber(bossId.substr(0, dash), place) || !parseNumber(bossId.substr(dash + 1), slot)) return std::nullopt;
    if (place < kFirstBossPlace || place > kLastBossPlace || slot < 0 || slot >= kBossesPerPlace) return std::nullopt;
    Boss boss = makeBoss(place, slot);
    // Only the canonical spelling names a boss ("01-0" does not).
    if (boss.id != bossId) return std::nullopt;
    return boss;
}

std::vector<Boss> factionBosses(int factionLevel) {
    std::vector<Boss> out;
    for (int slot = 0; slot < kBossesPerPlace; ++slot) out.push_back(makeFactionBoss(factionLevel, slot));
    return out;
}

std::optional<Boss> findFactionBoss(std::string_view bossId, int factionLevel) {
    for (const Boss& b : factionBosses(factionLevel))
        if (b.id == bossId) return b;
    return std::nullopt;
}

CharacterRecord bossCharacter(const Boss& boss, int serverId) {
    CharacterRecord c;
    c.id = 0;
    c.serverId = serverId;
    c.userId = "boss-" + boss.id;
    c.name = boss.name;
    c.level = boss.level;
    c.head = boss.head;
    return c;
}

// A level 13 boss leaves 30 + 20 × 13 = 290.
int64_t bossWinCoins(const Boss& boss) { return 30 + 20 * int64_t(boss.level); }

int bossFightsToday(Database& db, int64_t characterId, std::string_view bossId, int64_t now) {
    Statement q =
        db.query("SELECT fights_today FROM boss_records WHERE character_id = ?1 AND boss_id = ?2 AND day = ?3");
    // A row last written on an earlier day does not match, so its old count reads as 0.
    q.bind(1, characterId).bind(2, bossId).bind(3, dayOf(now));
    return q.step() ? int(q.columnInt(0)) : 0;
}

bool bossBeaten(Database& db, int64_t characterId, std::string_view bossId) {
    Statement q = db.query("SELECT wins FROM boss_records WHERE character_id = ?1 AND boss_id = ?2");
    q.bind(1, characterId).bind(2, bossId);
    return q.step() && q.columnInt(0) > 0;
}

// One row per character and boss holds the latest day's count and the lifetime wins. The CASE
// compares with the day stored before the update: a row at day 100 with 5 fights goes to 1 on day
// 101, and to 2 with the next fight that day.
void countBossFight(Database& db, int64_t characterId, std::string_view bossId, bool won, int64_t now) {
    db.query(
          "INSERT INTO boss_records (character_id, boss_id, day, fights_today, wins) VALUES (?1, ?2, ?3, 1, ?4) "
          "ON CONFLICT (character_id, boss_id) DO UPDATE SET "
          "fights_today = CASE WHEN day = ?3 THEN fights_today + 1 ELSE 1 END, day = ?3, wins = wins + ?4")
        .bind(1, characterId)
        .bind(2, bossId)
        .bind(3, dayOf(now))
        .bind(4, won ? 1 : 0)
        .run();
}

} // namespace kav::server
