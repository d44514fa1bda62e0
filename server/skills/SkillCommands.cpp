#include "server/skills/SkillCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/factions/FactionStore.h"
#include "server/skills/SkillUpgrade.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// ---- 13 skill list ----
// Request: string qelId; string token.
// Answer 1013, status 0: int count; count times: int skill id (6 .. 28); char level (0 .. 127).
// The faction skills (24 ..) listed are those the player's faction has open, at the level he has
// raised them to (0 until he raises one); a player in no faction has none.
// Status 1: the player has no character on this server.
constexpr int kNoCharacter = 1;

void skillList(CommandContext& ctx, Request& in, Reply& out) {
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNoCharacter);
    std::vector<FightSkill> skills = characterSkills(db, player->id);
    const int open = openFactionSkills(db, player->id);
    std::erase_if(skills, [open](const FightSkill& s) {
        return !isSkillId(s.id) || (s.id >= kFirstFactionSkill && s.id >= kFirstFactionSkill + open);
    });
    for (int id = kFirstFactionSkill; id < kFirstFactionSkill + open; ++id)
        if (std::none_of(skills.begin(), skills.end(), [id](const FightSkill& s) { return s.id == id; }))
            skills.push_back({id, 0});
    out.writeInt(int64_t(skills.size()));
    for (const FightSkill& s : skills) {
        out.writeInt(s.id);
        out.writeChar(std::clamp(s.level, 0, 127));
    }
    tx.commit();
}

} // namespace

void registerSkillCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 13, SessionFields::kSession, "skill list", skillList});
}

} // namespace kav::server
