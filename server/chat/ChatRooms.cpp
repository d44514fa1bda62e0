// Chat rooms, members and messages in the database.
#include "server/chat/ChatRooms.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// The column order is the one readRoom expects, and the trailing space lets callers append their
// own WHERE or ORDER BY. Kicked members keep a row but are not counted. The left joins keep rooms
// without an owner in the result, with "0" as the owner's id.
const char* const kRoomSelect =
    "SELECT r.id, r.name, r.capacity, "
    "       (SELECT COUNT(*) FROM chat_members m WHERE m.room_id = r.id AND m.kicked = 0), "
    "       COALESCE(a.user_id, '0') "
    "FROM chat_rooms r LEFT JOIN characters c ON c.id = r.owner_character "
    "LEFT JOIN accounts a ON a.id = c.account_id ";

ChatRoom readRoom(Statement& q) {
    ChatRoom room;
    room.id = q.columnInt(0);
    room.name = q.columnText(1);
    room.capacity = int(q.columnInt(2));
    room.population = int(q.columnInt(3));
    room.ownerUserId = q.columnText(4);
    return room;
}

// Gives the id of the message that has exactly `skip` newer ones in the room, or 0 when the room
// holds too few. Callers use that 0 as "before every message".
int64_t newestMessageId(Database& db, int64_t roomId, int skip) {
    Statement q = db.query("SELECT id FROM chat_messages WHERE room_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2");
    q.bind(1, roomId).bind(2, skip);
    const int64_t id = q.step() ? q.columnInt(0) : 0;
    q.run();
    return id;
}

} // namespace

void expireIdleMembers(Database& db, int64_t now) {
    // The comparison is strict: a member whose last poll was exactly 60 seconds ago stays, one at
    // 61 goes. Rows of kicked members expire the same way.
    db.query("DELETE FROM chat_members WHERE last_poll_at < ?1").bind(1, now - kIdleSeconds).run();
}

std::vector<ChatRoom> chatRooms(Database& db) {
    std::vector<ChatRoom> out;
    Statement q = db.query(std::string(kRoomSelect) + "ORDER BY r.id");
    while (q.step()) out.push_back(readRoom(q));
    return out;
}

std::optional<ChatRoom> chatRoom(Database& db, int64_t roomId) {
    Statement q = db.query(std::string(kRoomSelect) + "WHERE r.id = ?1");
    q.bind(1, roomId);
    std::optional<ChatRoom> room;
    if (q.step()) room = readRoom(q);
    q.run();
    return room;
}

// Kicked members are returned too, so a caller that needs someone really present must also check
// `kicked`.
std::optional<ChatMember> chatMember(Database& db, int64_t characterId) {
    Statement q = db.query("SELECT room_id, kicked FROM chat_members WHERE character_id = ?1");
    q.bind(1, characterId);
    std::optional<ChatMember> member;
    if (q.step()) member = ChatMember{characterId, q.columnInt(0), q.columnInt(1) != 0};
    q.run();
    return member;
}

EnterOutcome enterChatRoom(Database& db, int64_t characterId, const std::string& name, int64_t roomId, int64_t now) {
    std::optional<ChatRoom> room = chatRoom(db, roomId);
    if (!room) return EnterOutcome::kNoRoom;
    std::optional<ChatMember> member = chatMember(db, characterId);
    // Entering the room he is already in only renews his poll time. This comes before the ban and
    // capacity tests, so a full room does not refuse its own member, and no second arrival is
    // announced.
    if (member && member->roomId == roomId && !member->kicked) {
        db.query("UPDATE chat_members SET last_poll_at = ?2 WHERE character_id = ?1")
            .bind(1, characterId)
            .bind(2, now)
            .run();
        return EnterOutcome::kEntered;
    }
    {
        Statement ban = db.query("SELECT 1 FROM chat_bans WHERE room_id = ?1 AND character_id = ?2 AND until > ?3");
        ban.bind(1, roomId).bind(2, characterId).bind(3, now);
        const bool banned = ban.step();
        ban.run();
        if (banned) return EnterOutcome::kBanned;
    }
    if (room->population >= room->capacity) return EnterOutcome::kFull;
    // Every refusal has returned by now, so a failed attempt leaves him in his former room. The
    // delete also clears a kicked row, which keeps one row per character.
    leaveChatRoom(db, characterId);
    // A newcomer is given the newest messages of the room as well.
    const int64_t seen = newestMessageId(db, roomId, kNewcomerHistory);
    // The stored id is the last message counted as given. In a room with ids 1 to 50, skipping 20
    // yields 30, so his first poll starts at 31; with 20 messages or fewer it is 0 and he gets
    // them all.
    db.query(
          "INSERT INTO chat_members (character_id, room_id, joined_at, last_poll_at, last_message_id) "
          "VALUES (?1, ?2, ?3, ?3, ?4)")
        .bind(1, characterId)
        .bind(2, roomId)
        .bind(3, now)
        .bind(4, seen)
        .run();
    // Ownership is taken in the UPDATE's own condition: a room whose owner was seen within the
    // week matches no row and stays as it is. The owner's polls renew that time.
    db.query(
          "UPDATE chat_rooms SET owner_character = ?2, owner_seen_at = ?3 "
          "WHERE id = ?1 AND (owner_character IS NULL OR owner_seen_at < ?4)")
        .bind(1, roomId)
        .bind(2, characterId)
        .bind(3, now)
        .bind(4, now - kOwnerLapseSeconds)
        .run();
    // Added after his starting point was read, so he receives the news of his own arrival as well.
    addChatMessage(db, roomId, kChannelNews, 0, 0, name + " came in.", now);
    return EnterOutcome::kEntered;
}

void leaveChatRoom(Database& db, int64_t characterId) {
    db.query("DELETE FROM chat_members WHERE character_id = ?1").bind(1, characterId).run();
}

void addChatMessage(Database& db, int64_t roomId, int channel, int64_t sender, int64_t target, const std::string& text,
                    int64_t now) {
    Statement insert = db.query(
        "INSERT INTO chat_messages (room_id, channel, sender_character, target_character, text, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, roomId).bind(2, channel);
    // A NULL sender finds no character in the poll's join, which is how news comes out with id "0"
    // and an empty name.
    if (sender)
        insert.bind(3, sender);
    else
        insert.bindNull(3);
    if (target)
        insert.bind(4, target);
    else
        insert.bindNull(4);
    insert.bind(5, text).bind(6, now).run();
    // Skipping 99 finds the hundredth newest message, and everything older goes: with ids 1 to 101
    // it is 2, so 1 is deleted. In a shorter history it is 0 and nothing is deleted. Private
    // messages count towards the hundred.
    const int64_t oldestKept = newestMessageId(db, roomId, kHistory - 1);
    db.query("DELETE FROM chat_messages WHERE room_id = ?1 AND id < ?2").bind(1, roomId).bind(2, oldestKept).run();
}

bool allowSpeech(Database& db, int64_t characterId, int64_t now) {
    // At most kBurst messages in any window of kWindow seconds that starts with a message.
    constexpr int64_t kWindow = 10;
    constexpr int kBurst = 5;
    Statement q = db.query("SELECT spoke_at, burst FROM chat_speech WHERE character_id = ?1");
    q.bind(1, characterId);
    int64_t windowStart = now;
    int burst = 0;
    if (q.step()) {
        windowStart = q.columnInt(0);
        burst = int(q.columnInt(1));
    }
    q.run();
    // The window is fixed from its first message, not sliding: five messages at seconds 0 to 4 use
    // it up, a sixth at 9 is refused, and one at 10 opens a new window.
    if (now - windowStart >= kWindow) {
        windowStart = now;
        burst = 0;
    }
    // A refusal writes nothing, so repeated tries do not lengthen the wait.
    if (burst >= kBurst) return false;
    db.query(
          "INSERT INTO chat_speech (character_id, spoke_at, burst) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (character_id) DO UPDATE SET spoke_at = ?2, burst = ?3")
        .bind(1, characterId)
        .bind(2, windowStart)
        .bind(3, burst + 1)
        .run();
    return true;
}

std::vector<ChatLine> pollChatMessages(Database& db, const ChatMember& member, int64_t now) {
    std::vector<ChatLine> out;
    int64_t last = 0;
    {
        Statement q = db.query("SELECT last_message_id FROM chat_members WHERE character_id = ?1");
        q.bind(1, member.characterId);
        if (q.step()) last = q.columnInt(0);
        q.run();
    }
    // Other people's private messages are filtered out here, before the LIMIT, so they take no
    // place in the answer.
    Statement q = db.query(
        "SELECT m.id, m.channel, COALESCE(a.user_id, '0'), COALESCE(c.name, ''), COALESCE(c.sex, 0), "
        "       COALESCE(a.vip_level, 0), m.text "
        "FROM chat_messages m LEFT JOIN characters c ON c.id = m.sender_character "
        "LEFT JOIN accounts a ON a.id = c.account_id "
        "WHERE m.room_id = ?1 AND m.id > ?2 "
        "  AND (m.channel <> 2 OR m.sender_character = ?3 OR m.target_character = ?3) "
        "ORDER BY m.id LIMIT ?4");
    q.bind(1, member.roomId).bind(2, last).bind(3, member.characterId).bind(4, kMaxMessagesPerPoll);
    // Starts at the old mark so that an empty poll cannot move it back. A full answer leaves the
    // mark at the last line given, and the rest follows on the next poll; a shorter one has given
    // all he may see, so the mark can jump to the room's newest message.
    int64_t newest = last;
    while (q.step()) {
        newest = q.columnInt(0);
        ChatLine line;
        line.channel = int(q.columnInt(1));
        line.senderId = q.columnText(2);
        line.nickname = q.columnText(3);
        line.sex = int(q.columnInt(4));
        line.vip = q.columnInt(5) > 0;
        line.text = q.columnText(6);
        out.push_back(std::move(line));
    }
    // Private messages of others are skipped for good: nothing of them is ever given to him.
    if (out.size() < size_t(kMaxMessagesPerPoll)) newest = std::max(newest, newestMessageId(db, member.roomId, 0));
    // The new poll time is what protects him from expireIdleMembers.
    db.query("UPDATE chat_members SET last_poll_at = ?2, last_message_id = ?3 WHERE character_id = ?1")
        .bind(1, member.characterId)
        .bind(2, now)
        .bind(3, newest)
        .run();
    // Matches only when he owns this room; for other members it changes nothing.
    db.query("UPDATE chat_rooms SET owner_seen_at = ?2 WHERE id = ?1 AND owner_character = ?3")
        .bind(1, member.roomId)
        .bind(2, now)
        .bind(3, member.characterId)
        .run();
    return out;
}

void kickChatMember(Database& db, int64_t roomId, int64_t characterId, int64_t now) {
    // The row is marked, not deleted, because his next poll must still find it to tell him he was
    // sent out.
    db.query("UPDATE chat_members SET kicked = 1 WHERE character_id = ?1 AND room_id = ?2")
        .bind(1, characterId)
        .bind(2, roomId)
        .run();
    // A repeated kick restarts the ban from now instead of adding to it. Kicked at 1000, he is
    // refused through 1599 and may enter at 1600.
    db.query(
          "INSERT INTO chat_bans (room_id, character_id, until) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (room_id, character_id) DO UPDATE SET until = ?3")
        .bind(1, roomId)
        .bind(2, characterId)
        .bind(3, now + kBanSeconds)
        .run();
}

} // namespace kav::server
