// Friend requests in the database.
#include "server/contests/FriendRequests.h"

#include "server/friends/Friendships.h"
#include "server/mail/Mailbox.h"
#include "server/storage/Database.h"

namespace kav::server {

// Stores one-way friend requests and turns two opposite ones into a friendship. requestFriendship
// first rules out existing friends and full lists, then searches the requests waiting for the
// asker; a match makes the friendship, otherwise addFriendRequest stores a new request. The steps
// read and write the same rows, so they belong in one transaction.
bool addFriendRequest(Database& db, int64_t fromCharacter, int64_t toCharacter, int64_t now) {
    db.query(
          "INSERT INTO friend_requests (from_character, to_character, created_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT DO NOTHING")
        .bind(1, fromCharacter)
        .bind(2, toCharacter)
        .bind(3, now)
        .run();
    // A request that already waits hits the conflict and changes 0 rows. Read this before another
    // statement changes the count.
    return db.changes() == 1;
}

std::vector<int64_t> waitingFriendRequests(Database& db, int64_t toCharacter) {
    std::vector<int64_t> out;
    Statement q =
        db.query("SELECT from_character FROM friend_requests WHERE to_character = ?1 ORDER BY created_at, id");
    q.bind(1, toCharacter);
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

FriendRequestOutcome requestFriendship(Database& db, int64_t fromCharacter, const std::string& fromName,
                                       int64_t toCharacter, int64_t now) {
    if (areFriends(db, fromCharacter, toCharacter)) return FriendRequestOutcome::kAlreadyFriends;
    if (friendCount(db, fromCharacter) >= kMaxFriends || friendCount(db, toCharacter) >= kMaxFriends)
        return FriendRequestOutcome::kListFull;
    bool askedFirst = false;
    for (int64_t from : waitingFriendRequests(db, fromCharacter)) askedFirst = askedFirst || from == toCharacter;
    if (askedFirst) {
        makeFriends(db, fromCharacter, toCharacter, now);
        // Both directions go, so that no leftover request can turn a later one into a friendship
        // at once.
        db.query(
              "DELETE FROM friend_requests WHERE (from_character = ?1 AND to_character = ?2) "
              "OR (from_character = ?2 AND to_character = ?1)")
            .bind(1, fromCharacter)
            .bind(2, toCharacter)
            .run();
        postMail(db, toCharacter, fromCharacter, "New friend", fromName + " is your friend now.", now);
        return FriendRequestOutcome::kBecameFriends;
    }
    // A repeated request returns here, before the letter, so asking again does not fill the other
    // player's inbox.
    if (!addFriendRequest(db, fromCharacter, toCharacter, now)) return FriendRequestOutcome::kAlreadyWaiting;
    postMail(db, toCharacter, fromCharacter, "Friend request",
             fromName + " asks to be your friend. Add back to accept.", now);
    return FriendRequestOutcome::kWaiting;
}

} // namespace kav::server
