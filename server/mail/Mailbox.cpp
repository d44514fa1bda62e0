// Letters and suggestions in the database.
#include "server/mail/Mailbox.h"

#include "server/storage/Database.h"

#include <ctime>
#include <optional>

namespace kav::server {
namespace {

std::string dateText(int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

} // namespace

// Inserts first and trims afterwards, so the new letter counts towards kMaxLetters: with 100
// letters kept, the 101st goes in and the one with the lowest id goes out. The caller's
// Transaction makes both steps one.
void postMail(Database& db, int64_t toCharacter, int64_t fromCharacter, const std::string& subject,
              const std::string& body, int64_t now) {
    Statement insert = db.query(
        "INSERT INTO mail (to_character, from_character, head, body, tail, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, toCharacter);
    if (fromCharacter)
        insert.bind(2, fromCharacter);
    else
        insert.bindNull(2);
    // The time is kept twice: as text, which lettersFor hands out unchanged as the tail, and as
    // seconds, which lettersFromSince compares.
    insert.bind(3, subject).bind(4, body).bind(5, dateText(now)).bind(6, now).run();
    db.query(
          "DELETE FROM mail WHERE to_character = ?1 AND id NOT IN "
          "(SELECT id FROM mail WHERE to_character = ?1 ORDER BY id DESC LIMIT ?2)")
        .bind(1, toCharacter)
        .bind(2, kMaxLetters)
        .run();
}

std::vector<Letter> lettersFor(Database& db, int64_t characterId) {
    std::vector<Letter> out;
    // The LEFT JOINs keep letters that have no sender: a NULL from_character matches no character
    // and no account, and COALESCE then gives "0" as the sender's id. An inner join would drop the
    // game's own letters.
    Statement q = db.query(
        "SELECT COALESCE(a.user_id, '0'), m.head, m.body, m.tail FROM mail m "
        "LEFT JOIN characters c ON c.id = m.from_character LEFT JOIN accounts a ON a.id = c.account_id "
        "WHERE m.to_character = ?1 ORDER BY m.id DESC LIMIT ?2");
    q.bind(1, characterId).bind(2, kMaxLetters);
    while (q.step()) out.push_back(Letter{q.columnText(0), q.columnText(1), q.columnText(2), q.columnText(3)});
    return out;
}

// Counts over all recipients, and `since` itself is included: with now - 60, a letter written
// exactly 60 seconds ago still counts.
int lettersFromSince(Database& db, int64_t characterId, int64_t since) {
    Statement q = db.query("SELECT COUNT(*) FROM mail WHERE from_character = ?1 AND created_at >= ?2");
    q.bind(1, characterId).bind(2, since);
    const int count = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return count;
}

void addSuggestion(Database& db, int64_t characterId, const std::string& text, int64_t now) {
    db.query("INSERT INTO suggestions (character_id, text, created_at) VALUES (?1, ?2, ?3)")
        .bind(1, characterId)
        .bind(2, text)
        .bind(3, now)
        .run();
}

} // namespace kav::server
