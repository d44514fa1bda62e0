// Friend requests in the database.
#include "server/contests/FriendRequests.h"

#include "server/storage/Database.h"

namespace kav::server {

bool addFriendRequest(Database& db, int64_t fromCharacter, int64_t toCharacter, int64_t now) {
    db.query(
          "INSERT INTO friend_requests (from_character, to_character, created_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT DO NOTHING")
        .bind(1, fromCharacter)
        .bind(2, toCharacter)
        .bind(3, now)
        .run();
    return db.changes() == 1;
}

std::vector<int64_t> waitingFriendRequests(Database& db, int64_t toCharacter) {
    std::vector<int64_t> out;
    Statement q = db.query("SELECT from_character FROM friend_requests WHERE to_character = ?1 ORDER BY created_at, id");
    q.bind(1, toCharacter);
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

} // namespace kav::server
