// Support server commands 301 (enter the hall), 302 (leave it), 303 (enter a room), 304 (leave
// it), 305 (speak), 306 (get messages) and 307 (kick), and game server command 500 (challenge a
// player from a chat room). The rules of rooms, owners, history and idle members are in
// ChatRooms.h; those of speaking and kicking are here:
// - Only a member of a room speaks in it, on channel 1 (the room) or 2 (private). A private
//   message needs a target who is in the same room and is not the speaker.
// - A message is 1 to 30 characters of plain text (valid UTF-8 without control characters),
//   stored and relayed exactly as written; its sender's name, sex and VIP mark are the server's.
// - A player says at most 5 messages in 10 seconds.
// - Only the room's owner kicks, only a member of his room, never himself.
// - A challenge from a room is a friendly fight: it costs stamina, takes no coins from the loser,
//   and a win leaves the usual amount to be claimed at the settlement.
#include "server/chat/ChatCommands.h"

#include "server/ServerContext.h"
#include "server/character/Stamina.h"
#include "server/characters/CharacterStore.h"
#include "server/chat/ChatRooms.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/contests/ChallengeRules.h"
#include "server/fight/FightScript.h"
#include "server/fight/FightService.h"
#include "server/storage/Database.h"
#include "server/text/PlainText.h"

#include <algorithm>

namespace kav::server {
namespace {

constexpr uint32_t kMaxUserIdField = 64;
constexpr int kMaxMessageCharacters = 30;

constexpr int kBusy = 1; // text 28; also: no character on this server

// The caller's character, or nothing (the handler then answers kBusy).
std::optional<CharacterRecord> caller(CommandContext& ctx) {
    return findCharacter(ctx.server.db(), ctx.player().accountId, ctx.server.config().serverId);
}

// ---- 301 enter the hall ----
// Request: string qelId; string token.
// Answer 1301, status 0: short players in all rooms; short n; n times: short room id; short
//   capacity; short population; string name; string owner's user id ("0": none).
void enterHall(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    if (!caller(ctx)) return out.fail(kBusy);
    expireIdleMembers(db, ctx.server.now());
    std::vector<ChatRoom> rooms = chatRooms(db);
    int players = 0;
    for (const ChatRoom& r : rooms) players += r.population;
    out.writeShort(players);
    out.writeShort(int(rooms.size()));
    for (const ChatRoom& r : rooms) {
        out.writeShort(int(r.id));
        out.writeShort(r.capacity);
        out.writeShort(r.population);
        out.writeString(r.name);
        out.writeString(r.ownerUserId);
    }
    tx.commit();
}

// ---- 302 leave the hall ----
// Request: string qelId; string token. Answer 1302, status 0. (The hall keeps nobody.)
void leaveHall(CommandContext&, Request&, Reply&) {}

// ---- 303 enter a room ----
// Request: string qelId; string token; short room id.
// Answer 1303, status 0. Status 2: no such room. Status 3: the room is full. Status 4: sent out
//   of it by its owner a short while ago.
constexpr int kNoRoom = 2;
constexpr int kRoomFull = 3;
constexpr int kBanned = 4;

void enterRoom(CommandContext& ctx, Request& in, Reply& out) {
    const int roomId = in.readShort();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    expireIdleMembers(db, now);
    switch (enterChatRoom(db, player->id, player->name, roomId, now)) {
    case EnterOutcome::kEntered: break;
    case EnterOutcome::kNoRoom: return out.fail(kNoRoom);
    case EnterOutcome::kFull: return out.fail(kRoomFull);
    case EnterOutcome::kBanned: return out.fail(kBanned);
    }
    tx.commit();
}

// ---- 304 leave the room ----
// Request: string qelId; string token. Answer 1304, status 0 (also when he was in no room any
//   more: leaving twice changes nothing).
void leaveRoom(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    leaveChatRoom(db, player->id);
    tx.commit();
}

// ---- 305 speak ----
// Request: string qelId; string token; char channel (1 room, 2 private); string target's user id
//   ("0": nobody); string text.
// Answer 1305, status 0. Status 2: not in a room. Status 3: speaking too fast. Status 4: empty,
//   too long or not plain text. Status 5: the target is not in the room. Status 6: no such
//   channel. Status 7: a private message without a target (or to oneself).
constexpr int kNotInRoom = 2;
constexpr int kTooFast = 3;
constexpr int kBadText = 4;
constexpr int kTargetAway = 5;
constexpr int kBadChannel = 6;
constexpr int kNoTarget = 7;

void speak(CommandContext& ctx, Request& in, Reply& out) {
    const int channel = in.readChar();
    std::string targetId = in.readString(kMaxUserIdField);
    std::string text = in.readString();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    expireIdleMembers(db, now);
    std::optional<ChatMember> member = chatMember(db, player->id);
    if (!member || member->kicked) return out.fail(kNotInRoom);
    if (channel != kChannelRoom && channel != kChannelPrivate) return out.fail(kBadChannel);
    const int characters = plainTextCharacters(text);
    if (characters < 1 || characters > kMaxMessageCharacters) return out.fail(kBadText);
    int64_t target = 0;
    if (channel == kChannelPrivate) {
        if (targetId == "0" || targetId == player->userId) return out.fail(kNoTarget);
        std::optional<CharacterRecord> other = findCharacterByUserId(db, targetId, serverId);
        std::optional<ChatMember> there = other ? chatMember(db, other->id) : std::nullopt;
        if (!there || there->kicked || there->roomId != member->roomId) return out.fail(kTargetAway);
        target = other->id;
    }
    if (!allowSpeech(db, player->id, now)) {
        tx.commit(); // the allowance is spent either way
        return out.fail(kTooFast);
    }
    addChatMessage(db, member->roomId, channel, player->id, target, text, now);
    tx.commit();
}

// ---- 306 get messages ----
// Request: string qelId; string token; char 10 (not used).
// Answer 1306, status 0: char n; char population of the room; n times: char channel; string
//   sender's user id ("0": the room itself); string nickname; char sex; char 1 when VIP; char
//   badge (0: none); string text. Status 2: not in a room (any more). Status 3: sent out of it by
//   its owner.
constexpr int kGone = 2;
constexpr int kKicked = 3;

void getMessages(CommandContext& ctx, Request& in, Reply& out) {
    in.readChar();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    expireIdleMembers(db, now);
    std::optional<ChatMember> member = chatMember(db, player->id);
    if (!member) return out.fail(kGone);
    if (member->kicked) {
        leaveChatRoom(db, player->id);
        tx.commit();
        return out.fail(kKicked);
    }
    std::vector<ChatLine> lines = pollChatMessages(db, *member, now);
    std::optional<ChatRoom> room = chatRoom(db, member->roomId);
    out.writeChar(int(lines.size()));
    out.writeChar(room ? std::min(room->population, 127) : 0);
    for (const ChatLine& line : lines) {
        out.writeChar(line.channel);
        out.writeString(line.senderId);
        out.writeString(line.nickname);
        out.writeChar(line.sex);
        out.writeChar(line.vip ? 1 : 0);
        out.writeChar(0);
        out.writeString(line.text);
    }
    tx.commit();
}

// ---- 307 kick ----
// Request: string qelId; string token; short room id; string target's user id.
// Answer 1307, status 0. Status 2: the caller is not that room's owner (or not in it). Status 3:
//   the target is not in the room. Status 4: the target is the caller.
constexpr int kNotOwner = 2;
constexpr int kTargetLeft = 3;
constexpr int kSelf = 4;

void kick(CommandContext& ctx, Request& in, Reply& out) {
    const int roomId = in.readShort();
    std::string targetId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = caller(ctx);
    if (!player) return out.fail(kBusy);
    expireIdleMembers(db, now);
    std::optional<ChatRoom> room = chatRoom(db, roomId);
    std::optional<ChatMember> member = chatMember(db, player->id);
    if (!room || room->ownerUserId != player->userId || !member || member->roomId != roomId) return out.fail(kNotOwner);
    if (targetId == player->userId) return out.fail(kSelf);
    std::optional<CharacterRecord> other = findCharacterByUserId(db, targetId, ctx.server.config().serverId);
    std::optional<ChatMember> there = other ? chatMember(db, other->id) : std::nullopt;
    if (!there || there->kicked || there->roomId != roomId) return out.fail(kTargetLeft);
    kickChatMember(db, roomId, other->id, now);
    addChatMessage(db, roomId, kChannelNews, 0, 0, other->name + " was sent out of the room.", now);
    tx.commit();
}

// ---- 500 challenge from a chat room (game server) ----
// Request: string qelId; string token; string user id of the player challenged.
// Answer 1500, status 0: the fight script right after the header. Status 1: no such player (or
//   oneself, or no character here). Status 2: not enough stamina.
constexpr int kNoOpponent = 1;
constexpr int kTooTired = 2;

void chatChallenge(CommandContext& ctx, Request& in, Reply& out) {
    std::string opponentId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    std::optional<CharacterRecord> opponent = findCharacterByUserId(db, opponentId, serverId);
    if (!player || !opponent || opponent->id == player->id) return out.fail(kNoOpponent);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kTooTired);
    FightResult result = fightCharacters(ctx.server, *player, *opponent);
    result.script.loseAmount = 0;
    if (!result.playerWon) result.script.winAmount = 0;
    result.encoded = encodeFightScript(result.script);
    db.query("UPDATE fights SET script = ?2 WHERE id = ?1").bind(1, result.fightId).bindBlob(2, result.encoded).run();
    addWaitingReward(db, player->id, kRewardKindFight, result.fightId, result.script.winAmount, now);
    out.writeEncoded(result.encoded);
    tx.commit();
}

} // namespace

void registerChatCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Support, 301, SessionFields::kSession, "enter hall", enterHall});
    registry.add({Endpoint::Support, 302, SessionFields::kSession, "leave hall", leaveHall});
    registry.add({Endpoint::Support, 303, SessionFields::kSession, "enter room", enterRoom});
    registry.add({Endpoint::Support, 304, SessionFields::kSession, "leave room", leaveRoom});
    registry.add({Endpoint::Support, 305, SessionFields::kSession, "speak", speak});
    registry.add({Endpoint::Support, 306, SessionFields::kSession, "get messages", getMessages});
    registry.add({Endpoint::Support, 307, SessionFields::kSession, "kick", kick});
    registry.add({Endpoint::Game, 500, SessionFields::kSession, "chat challenge", chatChallenge});
}

} // namespace kav::server
