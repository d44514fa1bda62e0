// Game server commands 18, 4, 5 and 113. Students are taken by the friends' command 112.
//
// Rules of ours:
// - A mentor has at most three students, a student one mentor (friends/Friendships.h).
// - Every experience a student gains in a fight earns his mentor a tenth of it (at least one
//   point). It waits until the mentor collects it; collecting pays it once and zeroes it in the
//   same transaction.
// - Expelling acts on the student's id; the slot number sent with it must be that student's (1 for
//   the first), else nothing changes.
// - Leaving the mentor is a fight against him for the usual stamina; a win ends the link, a
//   defeat changes nothing.
#include "server/mentor/MentorCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/characters/Stamina.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/fight/FightService.h"
#include "server/friends/Friendships.h"
#include "server/mentor/MentorLinks.h"
#include "server/role/RoleSheet.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

constexpr uint32_t kMaxUserIdField = 64;

std::optional<CharacterRecord> characterById(Database& db, int64_t id, int serverId) {
    Statement q = db.query("SELECT a.user_id FROM characters c JOIN accounts a ON a.id = c.account_id WHERE c.id = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    const std::string userId = q.columnText(0);
    q.run();
    return findCharacterByUserId(db, userId, serverId);
}

// One slot: string id; string name; char level; short defence; char head; short power;
// short agility; short speed; short vitality; int experience; int experience the level needs.
void writeMember(Reply& out, const CharacterRecord& c) {
    const RoleAttributes a = roleAttributes(c);
    out.writeString(c.userId);
    out.writeString(c.name);
    out.writeChar(c.level);
    out.writeShort(a.defence);
    out.writeChar(c.head);
    out.writeShort(a.power);
    out.writeShort(a.agility);
    out.writeShort(a.speed);
    out.writeShort(a.vitality);
    out.writeInt(c.experience);
    out.writeInt(experienceToNext(c.level));
}

// ---- 18 mentor and students ----
// Request: string qelId; string token.
// Answer 1018, status 0: the mentor's slot: string "0" when there is none, else the whole slot;
//   char n (at most 3); n student slots.
// Status 1: the player has no character here.
constexpr int kNoCharacter = 1;

void mentorAndStudents(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoCharacter);
    std::optional<CharacterRecord> mentor;
    if (std::optional<int64_t> id = mentorOf(db, player->id)) mentor = characterById(db, *id, serverId);
    if (mentor)
        writeMember(out, *mentor);
    else
        out.writeString("0");
    std::vector<CharacterRecord> students;
    for (int64_t id : studentsOf(db, player->id))
        if (std::optional<CharacterRecord> s = characterById(db, id, serverId);
            s && students.size() < size_t(kMaxStudents))
            students.push_back(*s);
    out.writeChar(int(students.size()));
    for (const CharacterRecord& s : students) writeMember(out, s);
    tx.commit();
}

// ---- 4 expel a student ----
// Request: string qelId; string token; string student's user id; char his slot (1 .. 3).
// Answer 1004, status 0: nothing more. Status 3: not a student of the player, or not in that slot.
constexpr int kNotYourStudent = 3;

void expelStudent(CommandContext& ctx, Request& in, Reply& out) {
    std::string studentId = in.readString(kMaxUserIdField);
    const int slot = in.readChar();
    if (in.failed()) return;
    if (slot < 1 || slot > kMaxStudents) return in.reject();
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoCharacter);
    std::optional<CharacterRecord> student = findCharacterByUserId(db, studentId, serverId);
    const std::vector<int64_t> students = studentsOf(db, player->id);
    if (!student || size_t(slot) > students.size() || students[size_t(slot) - 1] != student->id)
        return out.fail(kNotYourStudent);
    unlinkStudent(db, player->id, student->id);
    tx.commit();
}

// ---- 5 collect experience ----
// Request: string qelId; string token.
// Answer 1005, status 0: int experience collected (added to the player's). Status 2: none waits.
constexpr int kNothingEarned = 2;

void collectExperience(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kNoCharacter);
    const int64_t earned = takeEarnedExperience(db, player->id);
    if (earned <= 0) return out.fail(kNothingEarned);
    addExperience(player->level, player->experience, earned);
    saveCharacterProgress(db, *player);
    out.writeInt(earned);
    tx.commit();
}

// ---- 113 leave the mentor ----
// Request: string qelId; string token; string mentor's user id.
// Answer 1113, status 0: the fight script right after the header; the link ended when the player
//   won (the script's isLost is 0).
// Status 2: not enough stamina. Status 3: that player is not the player's mentor.
constexpr int kLeaveTooTired = 2;
constexpr int kNotYourMentor = 3;

void leaveMentor(CommandContext& ctx, Request& in, Reply& out) {
    std::string mentorId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kNoCharacter);
    std::optional<CharacterRecord> mentor = findCharacterByUserId(db, mentorId, serverId);
    if (!mentor || mentorOf(db, player->id) != mentor->id) return out.fail(kNotYourMentor);
    if (!spendStamina(db, player->id, challengeStaminaCost(*player), now)) return out.fail(kLeaveTooTired);
    FightResult result = fightCharacters(ctx.server, *player, *mentor);
    if (result.playerWon) unlinkStudent(db, mentor->id, player->id);
    out.writeEncoded(result.encoded);
    tx.commit();
}

} // namespace

void registerMentorCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 18, SessionFields::kSession, "mentor and students", mentorAndStudents});
    registry.add({Endpoint::Game, 4, SessionFields::kSession, "expel student", expelStudent});
    registry.add({Endpoint::Game, 5, SessionFields::kSession, "collect experience", collectExperience});
    registry.add({Endpoint::Game, 113, SessionFields::kSession, "leave mentor", leaveMentor});
}

} // namespace kav::server
