// Game server commands 2 (friend list), 12 (remove a friend), 110 (fight a friend) and 112 (take a
// friend as a student by a fight). Friends are made by command 46 (contests/ChallengeCommands.cpp).
//
// Rules of ours:
// - Friendship is mutual: removing a friend ends it for both.
// - A friend may be fought once a day (the list's "challenged" mark), for the usual stamina. The
//   fight costs no coins; a win leaves the challenge's win amount to be claimed at the settlement.
// - Taking a student: the friend must have no mentor, must not be the player's own mentor, must
//   be of a lower level than the player, and a mentor has at most three students. The fight
//   decides: a win makes the friend a student, a defeat changes nothing. It costs stamina too.
#include "server/friends/FriendCommands.h"

#include "server/ServerContext.h"
#include "server/character/Stamina.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/contests/ChallengeRules.h"
#include "server/fight/FightScript.h"
#include "server/fight/FightService.h"
#include "server/friends/Friendships.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

constexpr uint32_t kMaxUserIdField = 64;
// Friends in one answer: the client reads a signed count byte.
constexpr int kMaxFriendsPerAnswer = 127;

// ---- 2 friend list ----
// Request: string qelId; string token; int offset; char count wanted (the client's low 8 bits).
// Answer 1002, status 0: int total friends; char n; n times: string user id; string name;
//   char level; char 1 when fought today, else 0. n is at most the count wanted and 127.
// Status 2: the player has no character here.
constexpr int kListNoCharacter = 2;

void friendList(CommandContext& ctx, Request& in, Reply& out) {
    const int offset = in.readInt();
    const int wanted = in.readChar() & 0xFF;
    if (in.failed()) return;
    if (offset < 0) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kListNoCharacter);
    const int total = friendCount(db, player->id);
    std::vector<FriendRow> rows =
        friendsOf(db, player->id, ctx.server.now(), offset, std::min(wanted, kMaxFriendsPerAnswer));
    out.writeInt(total);
    out.writeChar(int(rows.size()));
    for (const FriendRow& row : rows) {
        out.writeString(row.userId);
        out.writeString(row.name);
        out.writeChar(std::min(row.level, 127));
        out.writeChar(row.challengedToday ? 1 : 0);
    }
    tx.commit();
}

// ---- 12 remove a friend ----
// Request: string qelId; string token; string friend's user id.
// Answer 1012, status 0: nothing more. Status 3: a string saying why (not a friend).
constexpr int kRemoveRefused = 3;

void removeFriend(CommandContext& ctx, Request& in, Reply& out) {
    std::string friendId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> other = findCharacterByUserId(db, friendId, serverId);
    if (!player || !other || !endFriendship(db, player->id, other->id)) {
        out.fail(kRemoveRefused);
        out.writeString("That player is not your friend.");
        return;
    }
    tx.commit();
}

// ---- 110 fight a friend ----
// Request: string qelId; string token; string friend's user id; char 0.
// Answer 1110, status 0: the fight script right after the header. Status 2: not enough stamina.
// Status 3: that friend was fought today already. Status 4: no such friend (the client shows
// nothing: its list is asked again whenever it fights).
constexpr int kTooTired = 2;
constexpr int kFoughtToday = 3;
constexpr int kNotAFriend = 4;

void fightFriend(CommandContext& ctx, Request& in, Reply& out) {
    std::string friendId = in.readString(kMaxUserIdField);
    const int mode = in.readChar();
    if (in.failed()) return;
    if (mode != 0) return in.reject();
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> other = findCharacterByUserId(db, friendId, serverId);
    if (!player || !other || !areFriends(db, player->id, other->id)) return out.fail(kNotAFriend);
    if (foughtFriendToday(db, player->id, other->id, now)) return out.fail(kFoughtToday);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kTooTired);

    FightResult result = fightCharacters(ctx.server, *player, *other);
    countFriendFight(db, player->id, other->id, now);
    // A friendly fight takes no coins from the loser.
    result.script.loseAmount = 0;
    if (!result.playerWon) result.script.winAmount = 0;
    result.encoded = encodeFightScript(result.script);
    db.query("UPDATE fights SET script = ?2 WHERE id = ?1").bind(1, result.fightId).bindBlob(2, result.encoded).run();
    addWaitingReward(db, player->id, kRewardKindFight, result.fightId, result.playerWon ? result.script.winAmount : 0,
                     now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

// ---- 112 take a friend as a student ----
// Request: string qelId; string token; string friend's user id; char 1.
// Answer 1112, status 0: the fight script right after the header; the friend became a student
//   when the player won (the script's isLost is 0).
// Status 2: not enough stamina. Status 3: the player's level is not above the friend's.
// Status 4: the player has three students already. Status 5: the friend already has a mentor.
// Status 8: not a friend, or the player's own mentor.
constexpr int kStudentTooTired = 2;
constexpr int kLevelTooLow = 3;
constexpr int kNoStudentPlace = 4;
constexpr int kHasMentor = 5;
constexpr int kCannotTake = 8;

void takeStudent(CommandContext& ctx, Request& in, Reply& out) {
    std::string friendId = in.readString(kMaxUserIdField);
    const int mode = in.readChar();
    if (in.failed()) return;
    if (mode != 1) return in.reject();
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> other = findCharacterByUserId(db, friendId, serverId);
    if (!player || !other || !areFriends(db, player->id, other->id)) return out.fail(kCannotTake);
    if (mentorOf(db, player->id) == other->id) return out.fail(kCannotTake);
    if (mentorOf(db, other->id)) return out.fail(kHasMentor);
    if (other->level >= player->level) return out.fail(kLevelTooLow);
    if (studentCount(db, player->id) >= kMaxStudents) return out.fail(kNoStudentPlace);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kStudentTooTired);

    FightResult result = fightCharacters(ctx.server, *player, *other);
    if (result.playerWon) linkMentor(db, player->id, other->id, now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

} // namespace

void registerFriendCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 2, SessionFields::kSession, "friend list", friendList});
    registry.add({Endpoint::Game, 12, SessionFields::kSession, "remove friend", removeFriend});
    registry.add({Endpoint::Game, 110, SessionFields::kSession, "fight friend", fightFriend});
    registry.add({Endpoint::Game, 112, SessionFields::kSession, "take student", takeStudent});
}

} // namespace kav::server
