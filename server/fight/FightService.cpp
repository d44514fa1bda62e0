// Fights between characters and their consequences.
#include "server/fight/FightService.h"

#include "server/ServerContext.h"
#include "server/characters/Progression.h"
#include "server/fight/FightSimulator.h"
#include "server/mentor/MentorLinks.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// Runs a fight and settles its consequences: both characters become fighters, the simulator
// decides, and experience, the fight record and the script follow from its outcome. The fighters
// are built before experience is added, so the script shows the level and life the player fought
// with, not those he has afterwards. The encoded script is stored as a row whose id goes back in
// the result, which lets a caller replace the stored bytes later.
FightScriptSide sideOf(const FighterSpec& f) { return FightScriptSide{f.userId, f.name, f.level, f.head, f.life}; }

} // namespace

// Only a stronger opponent brings the last term: level 10 beating level 12 earns 10 + 24 + 6 = 40,
// while level 12 beating level 10 earns 10 + 20 + 0 = 30.
int64_t experienceForWin(int playerLevel, int opponentLevel) {
    return 10 + 2 * int64_t(opponentLevel) + 3 * std::max(0, opponentLevel - playerLevel);
}

int64_t experienceForLoss(int opponentLevel) { return 3 + opponentLevel / 2; }

std::string levelUpText(int level) { return "Level up! You are now level " + std::to_string(level) + "."; }

void recordFightOfBoth(Database& db, CharacterRecord& player, const CharacterRecord& opponent, bool playerWon) {
    // Counted in place, so that a copy of the defender read earlier never overwrites his record.
    auto count = [&db](int64_t characterId, bool won) {
        db.query("UPDATE characters SET fights = fights + 1, wins = wins + ?2 WHERE id = ?1")
            .bind(1, characterId)
            .bind(2, won ? 1 : 0)
            .run();
    };
    count(player.id, playerWon);
    player.fights += 1;
    if (playerWon) player.wins += 1;
    // A boss has no row of its own (id 0): only stored characters keep a record.
    if (opponent.id != 0 && opponent.id != player.id) count(opponent.id, !playerWon);
}

FightResult fightCharacters(ServerContext& server, CharacterRecord& player, const CharacterRecord& opponent,
                            bool bossFight) {
    Database& db = server.db();
    FighterSpec left = fighterFor(db, player);
    FighterSpec right = fighterFor(db, opponent);
    FightOutcome outcome = simulateFight(left, right, server.nextFightSeed());

    FightResult result;
    result.playerWon = outcome.leftWon;
    // Must come before addExperience: a level gained there would change the difference the win is
    // paid for.
    result.experienceGained =
        outcome.leftWon ? experienceForWin(player.level, opponent.level) : experienceForLoss(opponent.level);
    result.levelsGained = addExperience(player.level, player.experience, result.experienceGained);
    creditMentorShare(db, player.id, result.experienceGained);
    // Taken from the level after any gain; the life lost in the fight is not carried over.
    player.life = lifeForLevel(player.level);
    saveCharacterProgress(db, player);
    recordFightOfBoth(db, player, opponent, outcome.leftWon);

    FightScript& script = result.script;
    script.left = sideOf(left);
    script.right = sideOf(right);
    script.isLost = !outcome.leftWon;
    // The cap fits the script's one-byte field and touches only what is shown: a gain of 160
    // appears as 127, but the player was credited all 160 above.
    script.winAmount = outcome.leftWon ? int(std::min<int64_t>(result.experienceGained, 127)) : 0;
    script.loseAmount = outcome.leftWon ? 0 : int(std::min<int64_t>(result.experienceGained, 127));
    script.messages = std::move(outcome.messages);
    if (result.levelsGained > 0) script.levelUpText = levelUpText(player.level);
    script.bossFight = bossFight;

    result.encoded = encodeFightScript(script);
    db.query(
          "INSERT INTO fights (server_id, left_character, right_character, left_won, script, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, player.serverId)
        .bind(2, player.id)
        .bind(3, opponent.id)
        .bind(4, outcome.leftWon ? 1 : 0)
        .bindBlob(5, result.encoded)
        .bind(6, server.now())
        .run();
    // Read right after the insert, before another one on this connection can replace the id.
    result.fightId = db.lastInsertId();
    return result;
}

} // namespace kav::server
