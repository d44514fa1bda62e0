// Reading chat messages and keeping the room's lists.
#include "scenes/social/ChatData.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// Each read moves the buffer on, so the statements must keep the order of the fields in the
// answer.
ChatData ReadOne(ReadBuffer& in) {
    ChatData m;
    m.channel = static_cast<unsigned char>(in.GetChar());
    m.senderId = in.GetString();
    m.nickname = in.GetString();
    m.sex = in.GetChar();
    m.vip = in.GetChar() != 0;
    m.badge = in.GetChar();
    m.text = in.GetString();
    return m;
}

constexpr int kPrivateChannel = 2;

} // namespace

bool ReadChatMessages(ReadBuffer& in, ChatMessagesAnswer& out) {
    const int count = in.GetChar();
    const int population = static_cast<unsigned char>(in.GetChar());
    if (in.HasFailed()) return false;
    // Filled aside and moved out only at the end, so a message cut short leaves the caller's out
    // untouched.
    ChatMessagesAnswer answer;
    answer.population = population;
    ReadRecords(in, count, answer.messages, ReadOne);
    if (in.HasFailed()) return false;
    out = std::move(answer);
    return true;
}

void ChatHistory::append(const ChatData& message) {
    m_all.push_back(message);
    if (message.channel == kPrivateChannel) m_private.push_back(message);
    // One message is added per call, so removing the oldest one is enough to keep the limit. The
    // private list is limited separately, so a private message can outlast its copy in m_all.
    if (m_all.size() > kLimit) m_all.erase(m_all.begin());
    if (m_private.size() > kLimit) m_private.erase(m_private.begin());
}
