// Letters between players (and from the game itself) and the players' suggestions to the game's
// operators. Every text is stored and sent as plain text. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::server {

class Database;

// A player keeps at most this many letters; a new one pushes out the oldest.
inline constexpr int kMaxLetters = 100;

struct Letter {
    std::string senderId; // the sender's user id, "0" for a letter from the game
    std::string head;     // the subject
    std::string body;
    std::string tail; // when it was written (UTC)
};

// Leaves a letter for `toCharacter` headed `subject`; `fromCharacter` 0 means the game itself.
void postMail(Database& db, int64_t toCharacter, int64_t fromCharacter, const std::string& subject,
              const std::string& body, int64_t now);
// The character's letters, newest first.
std::vector<Letter> lettersFor(Database& db, int64_t characterId);
// Letters the character wrote since `since` (seconds).
int lettersFromSince(Database& db, int64_t characterId, int64_t since);
// Keeps a suggestion.
void addSuggestion(Database& db, int64_t characterId, const std::string& text, int64_t now);

} // namespace kav::server
