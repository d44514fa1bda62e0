// The chat's requests: the two servers it talks to and the packets of commands 301 .. 307 and 500.
// The chat is the one feature on the support server; its challenge, friend and role requests go
// to the game server, so each request says where it goes.
#pragma once
#include <cstddef>
#include <string>

class SendPackage;

// Chat commands (answers: + 1000).
enum ChatCommand : short {
    kChatEnterHall = 301,
    kChatLeaveHall = 302,
    kChatEnterRoom = 303,
    kChatLeaveRoom = 304,
    kChatSpeak = 305,
    kChatGetMessages = 306,
    kChatKick = 307,
    kChatChallenge = 500, // on the game server
};

// Points the transport at the support server / the game server.
void PointTransportAtSupportServer();
void PointTransportAtGameServer();

// A request packet of `command` with the session strings written, sized for `extra` more bytes.
SendPackage* NewChatRequest(short command, size_t extra = 0);
// 303: short room id.
SendPackage* EnterRoomRequest(short roomId);
// 305: byte channel, string target user id ("0": nobody), string text.
SendPackage* SpeakRequest(int channel, const std::string& targetId, const std::string& text);
// 306: the byte 10.
SendPackage* GetMessagesRequest(int constant);
// 307: short room id, string target user id.
SendPackage* KickRequest(short roomId, const std::string& targetId);
// 500: string target user id.
SendPackage* ChallengeRequest(const std::string& targetId);
