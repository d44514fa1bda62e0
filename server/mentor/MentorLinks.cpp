/*
 * Keeps each student's uncollected share in the `earned` column of his own link row, where
 * creditMentorShare adds to it and takeEarnedExperience sums and clears it for the mentor.
 */
#include "server/mentor/MentorLinks.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {

void creditMentorShare(Database& db, int64_t studentId, int64_t gained) {
    if (gained <= 0) return;
    // The division rounds down: a gain of 25 earns 2, while a gain of 5 gives 0 and is raised to
    // 1.
    const int64_t share = std::max<int64_t>(1, gained * kMentorSharePercent / 100);
    db.query("UPDATE mentor_links SET earned = earned + ?2 WHERE student_id = ?1")
        .bind(1, studentId)
        .bind(2, share)
        .run();
}

int64_t takeEarnedExperience(Database& db, int64_t mentorId) {
    Statement q = db.query("SELECT COALESCE(SUM(earned), 0) FROM mentor_links WHERE mentor_id = ?1");
    q.bind(1, mentorId);
    const int64_t earned = q.step() ? q.columnInt(0) : 0;
    q.run();
    // The sum and this reset need the same transaction, or a share credited between them would be
    // wiped unpaid.
    if (earned > 0) db.query("UPDATE mentor_links SET earned = 0 WHERE mentor_id = ?1").bind(1, mentorId).run();
    return earned;
}

std::vector<int64_t> studentsOf(Database& db, int64_t mentorId) {
    // expelStudent takes slot numbers as positions in this order, so student_id settles equal
    // times and keeps the slots steady.
    Statement q = db.query("SELECT student_id FROM mentor_links WHERE mentor_id = ?1 ORDER BY created_at, student_id");
    q.bind(1, mentorId);
    std::vector<int64_t> out;
    while (q.step()) out.push_back(q.columnInt(0));
    return out;
}

bool unlinkStudent(Database& db, int64_t mentorId, int64_t studentId) {
    Statement check = db.query("SELECT 1 FROM mentor_links WHERE mentor_id = ?1 AND student_id = ?2");
    check.bind(1, mentorId).bind(2, studentId);
    const bool linked = check.step();
    check.run();
    // Deleting the row also drops whatever it had earned and the mentor had not collected.
    if (linked) db.query("DELETE FROM mentor_links WHERE student_id = ?1").bind(1, studentId).run();
    return linked;
}

} // namespace kav::server
