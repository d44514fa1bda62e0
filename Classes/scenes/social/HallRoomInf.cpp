// Reading the chat hall.
#include "scenes/social/HallRoomInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// Reads the chat hall's rooms from an answer, ReadHallRooms taking the count and ReadOne the
// fields of one room in the order they arrive.
HallRoomInf ReadOne(ReadBuffer& in) {
    HallRoomInf room;
    room.roomId = in.GetShort();
    room.spare = in.GetShort();
    room.population = in.GetShort();
    room.roomName = in.GetString();
    room.ownerId = in.GetString();
    return room;
}

} // namespace

bool ReadHallRooms(ReadBuffer& in, std::vector<HallRoomInf>& out) {
    in.GetShort();
    const int count = in.GetShort();
    if (in.HasFailed()) return false;
    // Filled apart from `out`, which is replaced after the second failure check.
    std::vector<HallRoomInf> rooms;
    ReadRecords(in, count, rooms, ReadOne);
    if (in.HasFailed()) return false;
    out = std::move(rooms);
    return true;
}
