// One game server as the account server lists it, and the reader of the list that the login and
// quick-registration answers carry.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

// A server's state: whether it can be chosen.
enum ServerState : int {
    kServerStateNormal = 0,
    kServerStateNew = 1,          // marked "NEW", chosen like a normal one
    kServerStateFull = 2,         // not available (toast 287)
    kServerStateMaintenance = -1, // not available (toast 288)
};

struct ServerListInfo {
    int id = 0; // becomes UserInfo::serverId; 0 in entry 0 means there is no last server
    std::string name;
    std::string ip; // becomes UserInfo::serverIP
    int port = 0;   // becomes UserInfo::serverPost in decimal
    int state = kServerStateNormal;
    bool operator==(const ServerListInfo&) const = default;
};

// Reads the list at the buffer's read position: entry 0 is the last-used server (an empty record
// when the account has none), then every server. The count in the bytes is only an upper bound:
// reading stops where the bytes end, and a server cut short is left out.
std::vector<ServerListInfo> ReadServerList(ReadBuffer& buffer);
