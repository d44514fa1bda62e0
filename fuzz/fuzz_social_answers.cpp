// Any bytes as the social screens' answers: the friend list (1002), the chat hall (1301), the
// room's messages (1306) kept in the room's bounded lists, and the inbox (1061), each read the way
// its screen reads it. A reader that fails leaves its list as it was.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "scenes/social/ChatData.h"
#include "scenes/social/FriendsInf.h"
#include "scenes/social/HallRoomInf.h"
#include "scenes/social/MessageInf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void Quiet(const char*, const char*, const char*, int) {}

// Smallest record of each list on the wire: a string field takes at least one byte.
constexpr size_t kFriendBytes = 4, kRoomBytes = 8, kMessageBytes = 7, kLetterBytes = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<FriendsInf> friends(1);
        if (!ReadFriendsList(*package.GetBuffer(), friends) && friends.size() != 1) __builtin_trap();
        if (friends.size() > 127 || friends.size() > size / kFriendBytes + 1) __builtin_trap();
    }
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<HallRoomInf> rooms(1);
        if (!ReadHallRooms(*package.GetBuffer(), rooms) && rooms.size() != 1) __builtin_trap();
        if (rooms.size() > size / kRoomBytes + 1) __builtin_trap();
    }
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        ChatMessagesAnswer answer;
        ChatHistory history;
        if (ReadChatMessages(*package.GetBuffer(), answer)) {
            if (answer.messages.size() > 127 || answer.messages.size() > size / kMessageBytes + 1) __builtin_trap();
            if (answer.population < 0 || answer.population > 255) __builtin_trap();
            for (int round = 0; round < 3; ++round)
                for (const ChatData& m : answer.messages) history.append(m);
            if (history.all().size() > ChatHistory::kLimit || history.privateOnes().size() > ChatHistory::kLimit)
                __builtin_trap();
            for (const ChatData& m : history.privateOnes())
                if (m.channel != 2) __builtin_trap();
        }
    }
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<MessageInf> letters(1);
        if (!ReadInbox(*package.GetBuffer(), letters) && letters.size() != 1) __builtin_trap();
        if (letters.size() > 127 || letters.size() > size / kLetterBytes + 1) __builtin_trap();
    }
    return 0;
}
