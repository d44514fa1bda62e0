// Reading the friend list.
#include "scenes/social/FriendsInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// Parses the friend list record by record, in wire order, into a local vector that replaces the
// caller's only once no read has failed, so a truncated answer cannot leave half a list.
FriendsInf ReadOne(ReadBuffer& in) {
    FriendsInf info;
    info.friendId = in.GetString();
    info.friendName = in.GetString();
    info.level = in.GetChar();
    info.challenged = in.GetChar() != 0;
    return info;
}

} // namespace

bool ReadFriendsList(ReadBuffer& in, std::vector<FriendsInf>& out) {
    const int count = in.GetChar();
    if (in.HasFailed()) return false;
    std::vector<FriendsInf> friends;
    ReadRecords(in, count, friends, ReadOne);
    if (in.HasFailed()) return false;
    out = std::move(friends);
    return true;
}
