// Friendships, friend fights and mentor links in the database.
#include "server/friends/Friendships.h"

#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Keeps a friendship as two rows, one per direction, so a lookup or count for one character only
// has to match character_id. Friend fights are stored one way, under a day number made by dividing
// the seconds in `now` by 86400; a new day needs no reset, because its number matches no older
// row. friendsOf reads the same day's fights to mark its list. The limits on friends and students
// are not enforced here: a caller has to compare friendCount and studentCount with them before
// adding a row, within the same transaction.
int64_t dayOf(int64_t now) { return now / 86400; }

} // namespace

bool areFriends(Database& db, int64_t a, int64_t b) {
    Statement q = db.query("SELECT 1 FROM friendships WHERE character_id = ?1 AND friend_id = ?2");
    q.bind(1, a).bind(2, b);
    const bool found = q.step();
    q.run();
    return found;
}

int friendCount(Database& db, int64_t characterId) {
    Statement q = db.query("SELECT COUNT(*) FROM friendships WHERE character_id = ?1");
    q.bind(1, characterId);
    const int count = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return count;
}

void makeFriends(Database& db, int64_t a, int64_t b, int64_t now) {
    // Writes a to b, then b to a. A direction that is already there is skipped and keeps its first
    // created_at, so the call also completes a friendship of which only one half exists.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        db.query(
              "INSERT INTO friendships (character_id, friend_id, created_at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING")
            .bind(1, from)
            .bind(2, to)
            .bind(3, now)
            .run();
    }
}

bool endFriendship(Database& db, int64_t a, int64_t b) {
    db.query(
          "DELETE FROM friendships WHERE (character_id = ?1 AND friend_id = ?2) OR (character_id = ?2 AND friend_id = ?1)")
        .bind(1, a)
        .bind(2, b)
        .run();
    // Normally two rows go, but one is enough for true, so a half friendship also counts as ended.
    return db.changes() > 0;
}

std::vector<FriendRow> friendsOf(Database& db, int64_t characterId, int64_t now, int offset, int limit) {
    std::vector<FriendRow> out;
    if (limit <= 0) return out;
    // EXISTS gives the fight mark without adding rows, so a friend cannot appear twice because of
    // his fights. Ordering by id after the name fixes the order of namesakes, which paging relies
    // on: with limit 10, offset 10 starts at the eleventh friend.
    Statement q = db.query(
        "SELECT c.id, a.user_id, c.name, c.level, "
        "       EXISTS (SELECT 1 FROM friend_fights ff WHERE ff.character_id = ?1 AND ff.friend_id = c.id AND ff.day = ?2) "
        "FROM friendships f JOIN characters c ON c.id = f.friend_id JOIN accounts a ON a.id = c.account_id "
        "WHERE f.character_id = ?1 ORDER BY c.name, c.id LIMIT ?3 OFFSET ?4");
    q.bind(1, characterId).bind(2, dayOf(now)).bind(3, limit).bind(4, offset < 0 ? 0 : offset);
    while (q.step()) {
        FriendRow row;
        row.characterId = q.columnInt(0);
        row.userId = q.columnText(1);
        row.name = q.columnText(2);
        row.level = int(q.columnInt(3));
        row.challengedToday = q.columnInt(4) != 0;
        out.push_back(std::move(row));
    }
    return out;
}

bool foughtFriendToday(Database& db, int64_t characterId, int64_t friendId, int64_t now) {
    Statement q = db.query("SELECT 1 FROM friend_fights WHERE character_id = ?1 AND friend_id = ?2 AND day = ?3");
    q.bind(1, characterId).bind(2, friendId).bind(3, dayOf(now));
    const bool found = q.step();
    q.run();
    return found;
}

void countFriendFight(Database& db, int64_t characterId, int64_t friendId, int64_t now) {
    db.query("INSERT INTO friend_fights (character_id, friend_id, day) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING")
        .bind(1, characterId)
        .bind(2, friendId)
        .bind(3, dayOf(now))
        .run();
}

std::optional<int64_t> mentorOf(Database& db, int64_t studentId) {
    Statement q = db.query("SELECT mentor_id FROM mentor_links WHERE student_id = ?1");
    q.bind(1, studentId);
    std::optional<int64_t> mentor;
    if (q.step()) mentor = q.columnInt(0);
    q.run();
    return mentor;
}

int studentCount(Database& db, int64_t mentorId) {
    Statement q = db.query("SELECT COUNT(*) FROM mentor_links WHERE mentor_id = ?1");
    q.bind(1, mentorId);
    const int count = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return count;
}

void linkMentor(Database& db, int64_t mentorId, int64_t studentId, int64_t now) {
    // Unlike the other inserts here, this one has no ON CONFLICT clause, so a clash is not passed
    // over quietly. Check mentorOf first.
    db.query("INSERT INTO mentor_links (student_id, mentor_id, created_at) VALUES (?1, ?2, ?3)")
        .bind(1, studentId)
        .bind(2, mentorId)
        .bind(3, now)
        .run();
}

} // namespace kav::server
