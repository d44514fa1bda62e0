// The chat's request packets and its two addresses.
#include "scenes/social/ChatRequests.h"

#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "hexrig/protocol/SendPackage.h"

// Switches the shared transport between the support and game servers and builds the chat's request
// packets. Each builder starts from NewChatRequest, which writes the session fields, and then
// appends its own fields in a fixed order. The address is separate from the packet, so the caller
// must choose it before sending.
void PointTransportAtSupportServer() { Singleton<HttpConnect>::getInstance()->setHttpUrl(SupportServerURL()); }

void PointTransportAtGameServer() { Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL()); }

SendPackage* NewChatRequest(short command, size_t extra) {
    // The size is set here, so extra must equal the bytes the caller writes afterwards.
    auto* package = NewRequest(command, SessionFieldsBytes() + extra);
    WriteSessionFields(package->GetBuffer());
    return package;
}

SendPackage* EnterRoomRequest(short roomId) {
    SendPackage* p = NewChatRequest(kChatEnterRoom, sizeof roomId);
    p->GetBuffer()->Write(roomId);
    return p;
}

SendPackage* SpeakRequest(int channel, const std::string& targetId, const std::string& text) {
    // One byte for the channel, then the two strings; the sum must follow the writes below.
    SendPackage* p = NewChatRequest(kChatSpeak, 1 + StringFieldBytes(targetId) + StringFieldBytes(text));
    p->GetBuffer()->Write(static_cast<char>(channel));
    p->GetBuffer()->Write(targetId.c_str());
    p->GetBuffer()->Write(text.c_str());
    return p;
}

SendPackage* GetMessagesRequest(int constant) {
    SendPackage* p = NewChatRequest(kChatGetMessages, 1);
    p->GetBuffer()->Write(static_cast<char>(constant));
    return p;
}

SendPackage* KickRequest(short roomId, const std::string& targetId) {
    SendPackage* p = NewChatRequest(kChatKick, sizeof roomId + StringFieldBytes(targetId));
    p->GetBuffer()->Write(roomId);
    p->GetBuffer()->Write(targetId.c_str());
    return p;
}

SendPackage* ChallengeRequest(const std::string& targetId) {
    SendPackage* p = NewChatRequest(kChatChallenge, StringFieldBytes(targetId));
    p->GetBuffer()->Write(targetId.c_str());
    return p;
}
