// One chat message (answer 1306), the reading of the messages answer, and the room's two bounded
// lists of messages: all of them, and the private ones.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct ChatData {
    int channel = 0;      // 0 news, 1 the room, 2 private
    std::string senderId; // "0": not from a player
    std::string nickname;
    int sex = 0; // 1 man, 2 woman, else other
    bool vip = false;
    int badge = 0; // 0 none, n > 0 the frame "qian00<n>.png"
    std::string text;
};

// What answer 1306 carries.
struct ChatMessagesAnswer {
    int population = 0;
    std::vector<ChatData> messages;
};

// Reads byte count, byte population and up to count messages; false when a field ran past the end.
bool ReadChatMessages(ReadBuffer& in, ChatMessagesAnswer& out);

// The messages a room has received: every message, and those of channel 2 besides; each list
// keeps its newest kLimit, the oldest going first.
class ChatHistory {
public:
    static constexpr size_t kLimit = 100;

    void append(const ChatData& message);
    const std::vector<ChatData>& all() const { return m_all; }
    const std::vector<ChatData>& privateOnes() const { return m_private; }

private:
    std::vector<ChatData> m_all;
    std::vector<ChatData> m_private;
};
