// The chat's request packets and its two addresses.
#include "scenes/social/ChatRequests.h"

#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/SendPackage.h"

void PointTransportAtSupportServer() { Singleton<HttpConnect>::getInstance()->setHttpUrl(SupportServerURL()); }

void PointTransportAtGameServer() { Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL()); }

SendPackage* NewChatRequest(short command, size_t extra) {
    // The packet grows when the fields need more; the capacity only avoids growing.
    auto* package = new SendPackage(static_cast<uint32_t>(64 + extra), kEndianBig);
    package->SetCommand(command);
    WriteSessionFields(package->GetBuffer());
    return package;
}

SendPackage* EnterRoomRequest(short roomId) {
    SendPackage* p = NewChatRequest(kChatEnterRoom);
    p->GetBuffer()->Write(roomId);
    return p;
}

SendPackage* SpeakRequest(int channel, const std::string& targetId, const std::string& text) {
    SendPackage* p = NewChatRequest(kChatSpeak, text.size() + 128);
    p->GetBuffer()->Write(static_cast<char>(channel));
    p->GetBuffer()->Write(targetId.c_str());
    p->GetBuffer()->Write(text.c_str());
    return p;
}

SendPackage* GetMessagesRequest(int constant) {
    SendPackage* p = NewChatRequest(kChatGetMessages);
    p->GetBuffer()->Write(static_cast<char>(constant));
    return p;
}

SendPackage* KickRequest(short roomId, const std::string& targetId) {
    SendPackage* p = NewChatRequest(kChatKick, 128);
    p->GetBuffer()->Write(roomId);
    p->GetBuffer()->Write(targetId.c_str());
    return p;
}

SendPackage* ChallengeRequest(const std::string& targetId) {
    SendPackage* p = NewChatRequest(kChatChallenge);
    p->GetBuffer()->Write(targetId.c_str());
    return p;
}
