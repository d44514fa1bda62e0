// Game server commands 250 (towers), 251 (enter or refresh), 252 (fight the floor) and 253
// (collect). The rules are ours:
// - two towers: the hero tower (30 floors, free) and the warlord tower (50 floors, 30 gold a climb);
// - the entry price is paid when a climb starts, and only after the player confirmed it (the
//   list asks for confirmation of every priced tower); entering a tower whose climb runs, or
//   refreshing from inside, never pays again;
// - the guardian of floor f is a fighter of level (first level + f − 1); tower fights cost no
//   stamina and bring the usual experience;
// - each floor beaten adds its coins (and on the warlord tower's tenth floors gold) to the climb's
//   reward and leads to the next floor; beating the top floor ends the fighting, the reward waits;
// - a lost floor ends the climb and its reward is gone;
// - collecting pays the reward once and ends the climb (an empty reward cannot be collected);
// - a floor beaten for the first time that is the first or a multiple of five leaves an award on
//   the podium; every floor fought writes a journal entry.
#include "server/tower/TowerCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/fight/FightService.h"
#include "server/journal/Journal.h"
#include "server/podium/Awards.h"
#include "server/storage/Database.h"
#include "server/tower/TowerRules.h"

namespace kav::server {
namespace {

// Statuses 1 .. 6 of these commands carry a text the client shows as it is.
constexpr int kRefused = 1;
constexpr int kNoGold = 2;
constexpr int kNotClimbing = 3;
constexpr int kTopReached = 4;
constexpr int kNothingToCollect = 5;

void failWith(Reply& out, int status, const std::string& text) {
    out.fail(status);
    out.writeString(text);
}

std::optional<CharacterRecord> caller(CommandContext& ctx) {
    return findCharacter(ctx.server.db(), ctx.player().accountId, ctx.server.config().serverId);
}

// The inside screen's five fields: int floor; string tower; string guardian; string its level;
// int the reward so far (coins).
void writeInside(Reply& out, const Tower& tower, const TowerClimb& climb, int serverId) {
    out.writeInt(climb.floor);
    out.writeString(tower.name);
    if (climb.floor > tower.floors) {
        out.writeString("The top is yours");
        out.writeString("-");
    } else {
        CharacterRecord guardian = towerGuardian(tower, climb.floor, serverId);
        out.writeString(guardian.name);
        out.writeString("Level " + std::to_string(guardian.level));
    }
    out.writeInt(climb.rewardCoins);
}

// ---- 250 towers ----
// Request: string qelId; string token.
// Answer 1250, status 0: char count (2); count times: int tower id; string name; int entry price;
//   string description; int the player's best floor there; char 1 when entering asks to confirm
//   the price. Status 1: no character (with a text).
void towerList(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return failWith(out, kRefused, "Create your fighter first.");
    int count = 0;
    const Tower* list = towers(&count);
    out.writeChar(count);
    for (int i = 0; i < count; ++i) {
        const Tower& t = list[i];
        out.writeInt(t.id);
        out.writeString(t.name);
        out.writeInt(t.entryGold);
        out.writeString(t.description);
        out.writeInt(loadClimb(db, player->id, t.id).bestFloor);
        out.writeChar(t.entryGold > 0 ? 1 : 0);
    }
    tx.commit();
}

// ---- 251 enter / refresh ----
// Request: string qelId; string token; int tower id; char confirmed (1 after the price was
//   confirmed); char 0.
// Answer 1251, status 0: the inside screen's five fields (see writeInside).
// Status 1 (text): no character, no such tower, or a priced climb not confirmed.
// Status 2 (text): not enough gold for the entry price.
void enterTower(CommandContext& ctx, Request& in, Reply& out) {
    const int towerId = in.readInt();
    const int confirmed = in.readChar();
    in.readChar();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    const Tower* tower = findTower(towerId);
    if (!player) return failWith(out, kRefused, "Create your fighter first.");
    if (!tower) return failWith(out, kRefused, "There is no such tower.");
    TowerClimb climb = loadClimb(db, player->id, tower->id);
    if (!climb.climbing) {
        if (tower->entryGold > 0) {
            if (confirmed != 1)
                return failWith(out, kRefused, "Entering costs " + std::to_string(tower->entryGold) + " gold.");
            if (!spend(db, player->id, Currency::Gold, tower->entryGold))
                return failWith(out, kNoGold, "You need " + std::to_string(tower->entryGold) + " gold to enter.");
        }
        climb.climbing = true;
        climb.floor = 1;
        climb.rewardCoins = 0;
        climb.rewardGold = 0;
        saveClimb(db, player->id, tower->id, climb);
    }
    writeInside(out, *tower, climb, serverId);
    tx.commit();
}

// ---- 252 fight the floor ----
// Request: string qelId; string token; int tower id.
// Answer 1252, status 0: the fight script (see FightScript.h).
// Status 3 (text): no climb runs in that tower. Status 4 (text): the top floor is beaten already.
void fightFloor(CommandContext& ctx, Request& in, Reply& out) {
    const int towerId = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    const Tower* tower = findTower(towerId);
    if (!player || !tower) return failWith(out, kNotClimbing, "You are not inside this tower.");
    TowerClimb climb = loadClimb(db, player->id, tower->id);
    if (!climb.climbing) return failWith(out, kNotClimbing, "You are not inside this tower.");
    if (climb.floor > tower->floors)
        return failWith(out, kTopReached, "You have beaten every floor. Collect your reward!");

    const int floor = climb.floor;
    CharacterRecord guardian = towerGuardian(*tower, floor, serverId);
    FightResult result = fightCharacters(ctx.server, *player, guardian);
    std::string line = tower->name + " floor " + std::to_string(floor) + ": ";
    if (result.playerWon) {
        climb.rewardCoins += floorCoins(*tower, floor);
        climb.rewardGold += floorGold(*tower, floor);
        climb.floor = floor + 1;
        if (floor > climb.bestFloor) {
            climb.bestFloor = floor;
            if (floorEarnsAward(floor))
                giveAwardWithPrize(db, player->id, kAwardChallenge,
                                   tower->name + ": floor " + std::to_string(floor) + " beaten!",
                                   {50 * int64_t(floor) * tower->id, 0}, now);
        }
        line += "you beat " + guardian.name + ".";
    } else {
        climb = TowerClimb{false, 1, 0, 0, climb.bestFloor};
        line += guardian.name + " threw you out of the tower.";
    }
    saveClimb(db, player->id, tower->id, climb);
    addJournalEntry(db, player->id, kJournalTower, line, result.fightId, now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

// ---- 253 collect ----
// Request: string qelId; string token; int tower id.
// Answer 1253, status 0: the reward was paid and the climb ended (no body).
// Status 3 (text): no climb runs in that tower. Status 5 (text): the climb has earned nothing yet.
void collect(CommandContext& ctx, Request& in, Reply& out) {
    const int towerId = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    const Tower* tower = findTower(towerId);
    if (!player || !tower) return failWith(out, kNotClimbing, "You are not inside this tower.");
    TowerClimb climb = loadClimb(db, player->id, tower->id);
    if (!climb.climbing) return failWith(out, kNotClimbing, "You are not inside this tower.");
    if (climb.rewardCoins <= 0 && climb.rewardGold <= 0)
        return failWith(out, kNothingToCollect, "Beat a floor first: there is nothing to collect yet.");
    earn(db, player->id, Currency::Coins, climb.rewardCoins);
    earn(db, player->id, Currency::Gold, climb.rewardGold);
    saveClimb(db, player->id, tower->id, TowerClimb{false, 1, 0, 0, climb.bestFloor});
    tx.commit();
}

} // namespace

void registerTowerCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 250, SessionFields::kSession, "towers", towerList});
    registry.add({Endpoint::Game, 251, SessionFields::kSession, "enter tower", enterTower});
    registry.add({Endpoint::Game, 252, SessionFields::kSession, "tower fight", fightFloor});
    registry.add({Endpoint::Game, 253, SessionFields::kSession, "tower reward", collect});
}

} // namespace kav::server
