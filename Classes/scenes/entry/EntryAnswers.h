// The bodies of the entry flow's answers, read field by field in the order the servers write them.
// Each reader starts at the first body field and survives any bytes: fields missing at the end
// read as 0 or "" (the buffer stays at its end).
#pragma once
#include <string>
#include <vector>

#include "scenes/entry/ServerListInfo.h"

class ReadBuffer;

// Answer 12, status 0: the update check.
struct UpdateCheckAnswer {
    int newestVersion = 0;
    std::string firstText;  // handed to the host second
    std::string secondText; // handed to the host first
};
UpdateCheckAnswer ReadUpdateCheckAnswer(ReadBuffer& buffer);

// Answer 2, status 0: the quick registration's new account and the server list.
struct QuickRegistrationAnswer {
    std::string qelId;
    std::string userName;
    std::string password;
    std::string token;
    std::vector<ServerListInfo> servers;
};
QuickRegistrationAnswer ReadQuickRegistrationAnswer(ReadBuffer& buffer);

// Answer 4, status 0: the login's session and the server list.
struct LoginAnswer {
    std::string qelId;
    std::string token;
    int modifyNum = 0;
    std::vector<ServerListInfo> servers;
};
LoginAnswer ReadLoginAnswer(ReadBuffer& buffer);

// Answer 1120, status 0: whether the account has a character on this game server.
struct VerifyAnswer {
    int hasCharacter = 0;
    int vipLevel = 0;
    int supportPort = 0;
};
VerifyAnswer ReadVerifyAnswer(ReadBuffer& buffer);

// Answer 1121, status 0: the support server's port.
int ReadCreateCharacterAnswer(ReadBuffer& buffer);

// Answer 1122, status 0: the proposed character name.
std::string ReadProposedName(ReadBuffer& buffer);
