// Rows of the lists that screens keep in the session for showing again without asking the server:
// friends, nearby players and rankings.
#pragma once
#include <string>

// One friend, in wire order.
struct FriendsInf {
    std::string friendId;
    std::string friendName;
    int level = 0;
    bool challenged = false;
};

// One nearby player.
struct NearUserInfo {
    std::string userId;
    std::string name;
    int level = 0;
    int head = 0; // head picture number (the wire byte + 1)
    int attribute1 = 0;
    int attribute4 = 0;
    int attribute5 = 0;
    int attribute6 = 0;
    int currentValue = 0;
    int baseValue = 0;
    std::string factionName;
};

// One ranking row; kinds 1 and 2 rank players, kind 3 factions.
struct RankInf {
    int total = 0; // rows in the whole ranking
    int count = 0; // rows in the answer that brought this row
    std::string userId;
    std::string userName;
    int rankValue = 0;
    int factionId = 0;
    std::string factionName;
    std::string leaderId;
    int factionValue = 0;
};
