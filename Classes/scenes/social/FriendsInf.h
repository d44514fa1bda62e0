// Reading the friend list answer (1002): the friends themselves are FriendsInf records, kept in
// the session's friend cache too.
#pragma once
#include "data/SocialRecords.h"

#include <vector>

class ReadBuffer;

// Reads byte n and up to n friends (friendId, friendName, level byte, challenged byte) into `out`,
// replacing it; false (and `out` untouched) when a field ran past the end of the answer.
bool ReadFriendsList(ReadBuffer& in, std::vector<FriendsInf>& out);
