// The session of the logged-in account: the two session strings that begin nearly every request,
// the chosen server with its ports, and a few account values. Only the static members are used.
#pragma once
#include "shell/Singleton.h"

#include <string>

class UserInfo : public Singleton<UserInfo> {
public:
    static std::string qelId;          // session identifier, first field of nearly every request
    static std::string token;          // session token, second field
    static std::string loginurl;       // full address of the account server
    static int serverId;               // chosen game server (1 until one is chosen)
    static std::string serverIP;       // host of the game and support servers
    static std::string serverPost;     // game server port, decimal
    static std::string chatServerPost; // support server port, decimal
    static int VIPLevel;
    static int ModifyNum; // non-zero once the account has a password of its own
};
