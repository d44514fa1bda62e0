// What mentors and students share beyond the link itself (friends/Friendships.h makes the link):
// the experience a student earns for his mentor, collected once, and the order of the students.
// Call inside a Transaction.
#pragma once
#include <cstdint>
#include <vector>

namespace kav::server {

class Database;

// A mentor earns this share (in percent, at least 1 point) of every experience his student gains.
inline constexpr int kMentorSharePercent = 10;

// Credits the student's mentor, if he has one, with his share of `gained`.
void creditMentorShare(Database& db, int64_t studentId, int64_t gained);
// The experience all students earned for the mentor, zeroed in the same step; 0 when none.
int64_t takeEarnedExperience(Database& db, int64_t mentorId);
// The mentor's students in the order they were taken.
std::vector<int64_t> studentsOf(Database& db, int64_t mentorId);
// Ends the link; false when the student was not the mentor's.
bool unlinkStudent(Database& db, int64_t mentorId, int64_t studentId);

} // namespace kav::server
