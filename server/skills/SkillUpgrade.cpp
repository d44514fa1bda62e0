// Command 30 for a skill id. The rules are ours:
// - only a skill the player owns can be raised (learning new skills is not part of this command);
// - the level asked for must be the stored level + 1: a repeated or stale request is refused and
//   changes nothing;
// - a skill goes up to level 20, and never more than one level above the fighter's own level;
// - a level costs 100 coins × the new level, taken in the same transaction as the raise;
// - a faction skill (24 ..) can be raised only while the player's faction has it open; it starts
//   at level 0 the first time.
#include "server/skills/SkillUpgrade.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/Reply.h"
#include "server/factions/FactionStore.h"
#include "server/storage/Database.h"

#include <optional>

namespace kav::server {
namespace {
constexpr int kFirstSkill = 6, kLastSkill = 28;

// Answer 1030 statuses for a skill (the client shows texts 28, 131, 129, 132 and 135 for them).
constexpr int kNotOwned = 1;
constexpr int kNotEnoughCoins = 2;
constexpr int kFighterLevelTooLow = 5;
constexpr int kAtHighestLevel = 6;
constexpr int kNotTheNextLevel = 7;

std::optional<int> ownedSkillLevel(Database& db, int64_t characterId, int skillId) {
    Statement q = db.query("SELECT level FROM character_skills WHERE character_id = ?1 AND skill_id = ?2");
    q.bind(1, characterId).bind(2, skillId);
    if (!q.step()) return std::nullopt;
    return int(q.columnInt(0));
}
} // namespace

bool isSkillId(int id) { return id >= kFirstSkill && id <= kLastSkill; }

int64_t skillUpgradeCost(int newLevel) { return 100 * int64_t(newLevel); }

// Answer 1030, status 0: no fields (the client raises its own copy by one).
void upgradeSkill(CommandContext& ctx, int skillId, int newLevel, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNotOwned);
    std::optional<int> level = ownedSkillLevel(db, player->id, skillId);
    if (skillId >= kFirstFactionSkill) {
        if (skillId >= kFirstFactionSkill + openFactionSkills(db, player->id)) return out.fail(kNotOwned);
        if (!level) {
            db.query("INSERT INTO character_skills (character_id, skill_id, level) VALUES (?1, ?2, 0)")
                .bind(1, player->id)
                .bind(2, skillId)
                .run();
            level = 0;
        }
    }
    if (!level) return out.fail(kNotOwned);
    if (*level >= kMaxSkillLevel) return out.fail(kAtHighestLevel);
    if (newLevel != *level + 1) return out.fail(kNotTheNextLevel);
    if (newLevel > player->level + 1) return out.fail(kFighterLevelTooLow);
    if (!spend(db, player->id, Currency::Coins, skillUpgradeCost(newLevel))) return out.fail(kNotEnoughCoins);
    db.query("UPDATE character_skills SET level = ?3 WHERE character_id = ?1 AND skill_id = ?2")
        .bind(1, player->id)
        .bind(2, skillId)
        .bind(3, newLevel)
        .run();
    tx.commit();
}

} // namespace kav::server
