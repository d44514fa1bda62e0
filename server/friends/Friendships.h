// Friendships between characters (always both ways), the friend fights of the day, and the links
// between mentors and their students. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::server {

class Database;

// A character may have this many friends.
inline constexpr int kMaxFriends = 50;
// A mentor may have this many students.
inline constexpr int kMaxStudents = 3;

struct FriendRow {
    int64_t characterId = 0;
    std::string userId;
    std::string name;
    int level = 0;
    bool challengedToday = false;
};

bool areFriends(Database& db, int64_t a, int64_t b);
int friendCount(Database& db, int64_t characterId);
// Makes the two characters friends of each other (nothing when they already are).
void makeFriends(Database& db, int64_t a, int64_t b, int64_t now);
// Ends the friendship both ways; false when there was none.
bool endFriendship(Database& db, int64_t a, int64_t b);
// The character's friends by name, from `offset`, at most `limit`.
std::vector<FriendRow> friendsOf(Database& db, int64_t characterId, int64_t now, int offset, int limit);

// True when the character already fought that friend today (the friend list's "challenged" mark).
bool foughtFriendToday(Database& db, int64_t characterId, int64_t friendId, int64_t now);
void countFriendFight(Database& db, int64_t characterId, int64_t friendId, int64_t now);

// The student's mentor, if he has one.
std::optional<int64_t> mentorOf(Database& db, int64_t studentId);
int studentCount(Database& db, int64_t mentorId);
void linkMentor(Database& db, int64_t mentorId, int64_t studentId, int64_t now);

} // namespace kav::server
