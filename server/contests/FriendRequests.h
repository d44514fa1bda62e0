// Friend requests: one player asks another to be his friend; the request waits until the other
// answers it on his friends screen. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kav::server {

class Database;

// Records the request from one character to another; false when that request already waits.
bool addFriendRequest(Database& db, int64_t fromCharacter, int64_t toCharacter, int64_t now);
// The characters whose requests wait for `toCharacter`, oldest first.
std::vector<int64_t> waitingFriendRequests(Database& db, int64_t toCharacter);

} // namespace kav::server
