// One room of the chat hall (answer 1301) and the reading of the hall answer.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct HallRoomInf {
    short roomId = 0;     // sent in commands 303 and 307
    short spare = 0;      // kept, never used
    short population = 0; // how many are in the room
    std::string roomName;
    std::string ownerId; // the owner's user id; only the owner sees the kick button
};

// Skips a short, reads short n and up to n rooms into `out`, replacing it; false (and `out`
// untouched) when a field ran past the end of the answer.
bool ReadHallRooms(ReadBuffer& in, std::vector<HallRoomInf>& out);
