// The support server's chat rooms: who is in which room, the messages of each room with a bounded
// history, what each member has already been given, kicks and the bans that follow them, and the
// players who stopped polling. Call inside a Transaction.
//
// Rules of ours:
// - A player is in one room at most; entering another room leaves the first.
// - A room's owner is the first player to enter it while it has none; an owner who has not been in
//   the room for a week loses it to the next player who enters.
// - A member who has not polled for kIdleSeconds (on the server's clock) has left the room.
// - A room keeps its newest kHistory messages; a newcomer is given the newest kNewcomerHistory.
// - A private message (channel 2) is given only to its sender and its target; news (channel 0)
//   comes from the room itself (sender "0").
// - A member sent out by the owner is told so on his next poll and may not come back for
//   kBanSeconds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::server {

class Database;

inline constexpr int64_t kIdleSeconds = 60;
inline constexpr int64_t kOwnerLapseSeconds = 7 * 24 * 3600;
inline constexpr int64_t kBanSeconds = 10 * 60;
inline constexpr int kHistory = 100;
inline constexpr int kNewcomerHistory = 20;
// Messages in one answer: the client reads a signed count byte.
inline constexpr int kMaxMessagesPerPoll = 127;

inline constexpr int kChannelNews = 0;
inline constexpr int kChannelRoom = 1;
inline constexpr int kChannelPrivate = 2;

struct ChatRoom {
    int64_t id = 0;
    std::string name;
    int capacity = 0;
    int population = 0;
    std::string ownerUserId; // "0": nobody
};

struct ChatMember {
    int64_t characterId = 0;
    int64_t roomId = 0;
    bool kicked = false;
};

struct ChatLine {
    int channel = 0;
    std::string senderId; // "0": the room itself
    std::string nickname;
    int sex = 0;
    bool vip = false;
    std::string text;
};

// Removes the members who stopped polling.
void expireIdleMembers(Database& db, int64_t now);
std::vector<ChatRoom> chatRooms(Database& db);
std::optional<ChatRoom> chatRoom(Database& db, int64_t roomId);
std::optional<ChatMember> chatMember(Database& db, int64_t characterId);

enum class EnterOutcome { kEntered, kNoRoom, kFull, kBanned };
// Puts the character into the room (leaving any other); `name` signs the news of his coming.
EnterOutcome enterChatRoom(Database& db, int64_t characterId, const std::string& name, int64_t roomId, int64_t now);
// Takes the character out of his room, if any.
void leaveChatRoom(Database& db, int64_t characterId);

// Stores a message of the member's room (target 0 for public ones) and trims the history.
void addChatMessage(Database& db, int64_t roomId, int channel, int64_t sender, int64_t target, const std::string& text,
                    int64_t now);
// Counts one message against the sender's allowance; false when he speaks too fast.
bool allowSpeech(Database& db, int64_t characterId, int64_t now);

// The messages of the member's room he has not been given yet and may see, oldest first (at
// most kMaxMessagesPerPoll), marking them given; also keeps him in the room and his ownership fresh.
std::vector<ChatLine> pollChatMessages(Database& db, const ChatMember& member, int64_t now);

// Sends the member out of his room: he is told on his next poll and banned for a while.
void kickChatMember(Database& db, int64_t roomId, int64_t characterId, int64_t now);

} // namespace kav::server
