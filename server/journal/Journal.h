// Each character's journal: the recent happenings the journal screen lists, newest first. Fight
// entries point at the recorded fight so that a replay plays exactly that fight; the hill's
// records are journal entries too, so one entry id names either. Every function runs inside the
// caller's Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

// The kinds of entries; the client titles an entry with text 185 + kind.
enum JournalKind : int {
    kJournalChallenge = 0,  // a challenge fought or suffered (replayable)
    kJournalReward = 5,     // an award claimed on the podium
    kJournalTournament = 7, // a tournament fight (replayable)
    kJournalHill = 10,      // a hill fight (replayable)
    kJournalTower = 11,     // a tower floor fought
};

// Whether entries of this kind carry a fight that can be replayed.
bool isReplayableKind(int kind);

// The most entries one journal answer carries (its count is one byte).
inline constexpr int kJournalAnswerLimit = 50;

struct JournalEntry {
    int64_t id = 0;
    int kind = 0;
    std::string text;
    int64_t fightId = 0; // 0: none
    int64_t createdAt = 0;
};

// Writes an entry for the character; `fightId` 0 for entries without a fight. Returns its id.
int64_t addJournalEntry(Database& db, int64_t characterId, int kind, std::string_view text, int64_t fightId,
                        int64_t now);
// The character's newest entries, newest first, at most `limit`; only `kind` when it is not -1.
std::vector<JournalEntry> journalOf(Database& db, int64_t characterId, int limit, int kind = -1);
// The script of the fight behind the character's own replayable entry `entryId` (the text the
// client sent back); nothing for an id that is not a number, not his, or not a fight of his.
std::optional<std::vector<uint8_t>> replayScript(Database& db, int64_t characterId, std::string_view entryId);

// "2026-12-25 12:30" (UTC) for a time in seconds since the epoch.
std::string journalTimeText(int64_t seconds);

} // namespace kav::server
