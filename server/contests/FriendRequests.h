// Friend requests: one player asks another to be his friend. The request waits until the other
// asks him back (from the chat, the rankings, a settlement...), which makes them friends of each
// other; the player asked learns of it from a letter in his inbox, from the one who asked, so he
// can answer it too. Call inside a Transaction.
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

enum class FriendRequestOutcome {
    kWaiting,        // recorded; the other player has a letter about it
    kAlreadyWaiting, // the same request already waits
    kBecameFriends,  // the other had asked first: both are friends now, both requests gone
    kAlreadyFriends, // nothing to do
    kListFull,       // one of the two has as many friends as allowed
};

// One character asks another to be his friend (the rules above). `fromName` signs the letter.
FriendRequestOutcome requestFriendship(Database& db, int64_t fromCharacter, const std::string& fromName,
                                       int64_t toCharacter, int64_t now);

} // namespace kav::server
