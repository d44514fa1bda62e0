// The faction commands. Who may do what is decided here, from the session alone (never from a
// field of the request):
// - anyone with a character may read any faction's hall (25) and the list (20);
// - a player in no faction may found one (21) or apply to one (22); founding costs 10 gold, taken
//   in the same step as the faction is made, and needs a name no faction on the server has;
// - only the leader writes the notice (180), reads and decides the applications (23, 24), expels
//   (27) and dismisses (181); a member who is not the leader may quit (26), the leader may not
//   (he dismisses instead);
// - the member list (28) is shown to the faction's own members only;
// - dismissing removes the members and applications with the faction: its members are free again;
// - accepting a player who joined another faction meanwhile refuses, and drops his application;
//   a player who joins a faction has his other applications dropped;
// - every change is one transaction, and a repeated request finds nothing left to do and changes
//   nothing twice.
#include "server/factions/FactionCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Wallet.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/factions/FactionStore.h"
#include "server/storage/Database.h"
#include "server/text/PlainText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kav::server {
namespace {

constexpr int64_t kFoundingGold = 10;
constexpr int kMaxNameCharacters = 6;
constexpr int kMaxNoticeCharacters = 50;
constexpr int kPageRows = 10;
// Request fields: a name or a notice in UTF-8 is at most 4 bytes a character; ids are short.
constexpr uint32_t kMaxNameField = 4 * kMaxNameCharacters;
constexpr uint32_t kMaxNoticeField = 4 * kMaxNoticeCharacters;
constexpr uint32_t kMaxUserIdField = 64;

// Reads the page fields (int offset, char rows); a negative offset or a row count outside 1 .. 10
// marks the request malformed.
bool readPage(Request& in, int64_t& offset, int& rows) {
    offset = in.readInt();
    rows = in.readChar();
    if (in.failed()) return false;
    if (offset < 0 || rows < 1 || rows > kPageRows) {
        in.reject();
        return false;
    }
    return true;
}

// Spaces around a name are not part of it ("Iron " is "Iron").
std::string withoutSurroundingSpaces(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::optional<CharacterRecord> caller(CommandContext& ctx) {
    return findCharacter(ctx.server.db(), ctx.player().accountId, ctx.server.config().serverId);
}

// "MM-DD" of the day (UTC) an application was made: the note the leader sees beside it.
std::string appliedNote(int64_t at) {
    const std::time_t t = std::time_t(at);
    std::tm day{};
    gmtime_r(&t, &day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d", day.tm_mon + 1, day.tm_mday);
    return text;
}

// ---- 25 faction information ----
// Request: string qelId; string token; int faction number (0: the caller's own faction).
// Answer 1025, status 0: int number; string name; string leader's user id; string leader's name;
//   int level; int faction skills open; string notice; int power; short members; short limit.
// Status 1: the caller has no character here. Status 2: number 0 and the caller is in no faction.
// Status 3: no faction has that number (or it was dismissed).
constexpr int kNoCharacter = 1;
constexpr int kNotInFaction = 2;
constexpr int kNoSuchFaction = 3;

void factionInfo(CommandContext& ctx, Request& in, Reply& out) {
    const int id = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kNoCharacter);
    std::optional<Faction> f =
        id == 0 ? factionOfCharacter(db, me->id) : findFaction(db, id, ctx.server.config().serverId);
    if (!f) return out.fail(id == 0 ? kNotInFaction : kNoSuchFaction);
    out.writeInt(f->id);
    out.writeString(f->name);
    out.writeString(f->leaderUserId);
    out.writeString(f->leaderName);
    out.writeInt(f->level);
    out.writeInt(factionSkillCount(f->level));
    out.writeString(f->notice);
    out.writeInt(f->power);
    out.writeShort(f->memberCount);
    out.writeShort(kFactionMemberLimit);
    tx.commit();
}

// ---- 20 faction list page ----
// Request: string qelId; string token; int offset (>= 0); char rows (1 .. 10).
// Answer 1020, status 0: int factions on the server; char n; n times: int number; string name;
//   char level; int members. Status 1: no character here.
void factionList(CommandContext& ctx, Request& in, Reply& out) {
    int64_t offset = 0;
    int rows = 0;
    if (!readPage(in, offset, rows)) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    if (!caller(ctx)) return out.fail(kNoCharacter);
    const int serverId = ctx.server.config().serverId;
    const std::vector<Faction> page = factionPage(db, serverId, offset, rows);
    out.writeInt(factionCount(db, serverId));
    out.writeChar(int(page.size()));
    for (const Faction& f : page) {
        out.writeInt(f.id);
        out.writeString(f.name);
        out.writeChar(f.level);
        out.writeInt(f.memberCount);
    }
    tx.commit();
}

// ---- 21 found a faction ----
// Request: string qelId; string token; string name.
// Answer 1021, status 0: no fields. Status 1: no character here. Status 3: the caller is in a
//   faction already. Status 4: the name (without the spaces around it) is taken, or is not 1 to 6
//   characters of plain text.
//   Status 6: fewer than 10 gold.
constexpr int kAlreadyInFaction = 3;
constexpr int kBadName = 4;
constexpr int kNotEnoughGold = 6;

void foundFactionCommand(CommandContext& ctx, Request& in, Reply& out) {
    const std::string name = withoutSurroundingSpaces(in.readString(kMaxNameField));
    if (in.failed()) return;
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kNoCharacter);
    if (factionOfCharacter(db, me->id)) return out.fail(kAlreadyInFaction);
    const int length = plainTextCharacters(name);
    if (length < 1 || length > kMaxNameCharacters) return out.fail(kBadName);
    if (factionNameTaken(db, serverId, name)) return out.fail(kBadName);
    if (!spend(db, me->id, Currency::Gold, kFoundingGold)) return out.fail(kNotEnoughGold);
    foundFaction(db, serverId, name, me->id, ctx.server.now());
    tx.commit();
}

// ---- 180 faction notice ----
// Request: string qelId; string token; string notice.
// Answer 1180, status 0: no fields. Status 1: no character here. Status 3: the caller does not
//   lead a faction. Status 6: the notice is not 1 to 50 characters of plain text.
constexpr int kNotLeader = 3;
constexpr int kBadNotice = 6;

void factionNotice(CommandContext& ctx, Request& in, Reply& out) {
    const std::string notice = in.readString(kMaxNoticeField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kNoCharacter);
    std::optional<Faction> f = factionOfCharacter(db, me->id);
    if (!f || f->leaderCharacter != me->id) return out.fail(kNotLeader);
    const int length = plainTextCharacters(notice);
    if (length < 1 || length > kMaxNoticeCharacters) return out.fail(kBadNotice);
    setFactionNotice(db, f->id, notice);
    tx.commit();
}

// ---- 22 ask to join ----
// Request: string qelId; string token; int faction number.
// Answer 1022, status 0: no fields (the application waits for the leader).
// Status 1: no character here. Status 2: no such faction. Status 3: the caller is in a faction,
//   or has asked this faction already. Status 4: the faction is full.
constexpr int kApplyNoFaction = 2;
constexpr int kApplyRepeated = 3;
constexpr int kFactionFull = 4;

void applyToFaction(CommandContext& ctx, Request& in, Reply& out) {
    const int id = in.readInt();
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kNoCharacter);
    std::optional<Faction> f = findFaction(db, id, ctx.server.config().serverId);
    if (!f) return out.fail(kApplyNoFaction);
    if (factionOfCharacter(db, me->id) || hasApplication(db, f->id, me->id)) return out.fail(kApplyRepeated);
    if (f->memberCount >= kFactionMemberLimit) return out.fail(kFactionFull);
    addApplication(db, f->id, me->id, ctx.server.now());
    tx.commit();
}

// ---- 26 quit ----
// Request: string qelId; string token.
// Answer 1026, status 0: no fields. Status 1: the caller is in no faction, or leads it.
constexpr int kCannotQuit = 1;

void quitFaction(CommandContext& ctx, Request& in, Reply& out) {
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kCannotQuit);
    std::optional<Faction> f = factionOfCharacter(db, me->id);
    if (!f || f->leaderCharacter == me->id) return out.fail(kCannotQuit);
    removeFactionMember(db, f->id, me->id);
    tx.commit();
}

// ---- 181 dismiss ----
// Request: string qelId; string token.
// Answer 1181, status 0: no fields. Status 1: the caller does not lead a faction.
constexpr int kCannotDismiss = 1;

void dismissFactionCommand(CommandContext& ctx, Request& in, Reply& out) {
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    if (!me) return out.fail(kCannotDismiss);
    std::optional<Faction> f = factionOfCharacter(db, me->id);
    if (!f || f->leaderCharacter != me->id) return out.fail(kCannotDismiss);
    dismissFaction(db, f->id);
    tx.commit();
}

// The faction the caller leads, if he leads one.
std::optional<Faction> ledFaction(CommandContext& ctx, const CharacterRecord& me) {
    std::optional<Faction> f = factionOfCharacter(ctx.server.db(), me.id);
    if (!f || f->leaderCharacter != me.id) return std::nullopt;
    return f;
}

// ---- 23 applications page ----
// Request: string qelId; string token; int offset (>= 0); char rows (1 .. 10).
// Answer 1023, status 0: int applications; when not 0, char n and n times: string user id;
//   string name; int level; string note (the day applied, "MM-DD").
// Status 1: the caller does not lead a faction.
constexpr int kLeaderOnly = 1;

void applicationList(CommandContext& ctx, Request& in, Reply& out) {
    int64_t offset = 0;
    int rows = 0;
    if (!readPage(in, offset, rows)) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    std::optional<Faction> f = me ? ledFaction(ctx, *me) : std::nullopt;
    if (!f) return out.fail(kLeaderOnly);
    const int64_t total = applicationCount(db, f->id);
    out.writeInt(total);
    if (total != 0) {
        const std::vector<FactionApplication> page = factionApplications(db, f->id, offset, rows);
        out.writeChar(int(page.size()));
        for (const FactionApplication& p : page) {
            out.writeString(p.userId);
            out.writeString(p.name);
            out.writeInt(p.level);
            out.writeString(appliedNote(p.appliedAt));
        }
    }
    tx.commit();
}

// ---- 24 decide an application ----
// Request: string qelId; string token; string applicant's user id; char 1 accept / 0 refuse.
// Answer 1024, status 0: no fields. Status 1: the caller does not lead a faction.
// Status 2: that player has no application waiting here. Status 3: he joined another faction
//   meanwhile (his application is dropped). Status 4: the faction is full.
constexpr int kNoApplication = 2;
constexpr int kJoinedElsewhere = 3;
constexpr int kDecideFull = 4;

void decideApplication(CommandContext& ctx, Request& in, Reply& out) {
    const std::string applicantId = in.readString(kMaxUserIdField);
    const int accept = in.readChar();
    if (in.failed()) return;
    if (accept != 0 && accept != 1) return in.reject();
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    std::optional<Faction> f = me ? ledFaction(ctx, *me) : std::nullopt;
    if (!f) return out.fail(kLeaderOnly);
    std::optional<CharacterRecord> applicant = findCharacterByUserId(db, applicantId, ctx.server.config().serverId);
    if (!applicant || !hasApplication(db, f->id, applicant->id)) return out.fail(kNoApplication);
    if (accept == 0) {
        removeApplication(db, f->id, applicant->id);
    } else if (factionOfCharacter(db, applicant->id)) {
        removeApplication(db, f->id, applicant->id);
        tx.commit();
        return out.fail(kJoinedElsewhere);
    } else if (f->memberCount >= kFactionMemberLimit) {
        return out.fail(kDecideFull);
    } else {
        addFactionMember(db, f->id, applicant->id, ctx.server.now());
        removeApplicationsOf(db, applicant->id);
    }
    tx.commit();
}

// ---- 27 expel a member ----
// Request: string qelId; string token; string member's user id.
// Answer 1027, status 0: no fields. Status 4: the caller does not lead a faction, or the player
//   named is not one of its members, or is the leader himself.
constexpr int kNotAllowed = 4;

void expelMember(CommandContext& ctx, Request& in, Reply& out) {
    const std::string memberId = in.readString(kMaxUserIdField);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    std::optional<Faction> f = me ? ledFaction(ctx, *me) : std::nullopt;
    if (!f) return out.fail(kNotAllowed);
    std::optional<CharacterRecord> member = findCharacterByUserId(db, memberId, ctx.server.config().serverId);
    if (!member || member->id == f->leaderCharacter) return out.fail(kNotAllowed);
    if (!removeFactionMember(db, f->id, member->id)) return out.fail(kNotAllowed);
    tx.commit();
}

// ---- 28 members page ----
// Request: string qelId; string token; int faction number; int offset (>= 0); char rows (1 .. 10).
// Answer 1028, status 0: int members; char n; n times: string user id; string name; char level;
//   int power; char 1 for the leader, else 0.
// Status 1: the caller is not a member of that faction.
constexpr int kNotMember = 1;

void memberList(CommandContext& ctx, Request& in, Reply& out) {
    const int id = in.readInt();
    int64_t offset = 0;
    int rows = 0;
    if (!readPage(in, offset, rows)) return;
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = caller(ctx);
    std::optional<Faction> f = me ? factionOfCharacter(db, me->id) : std::nullopt;
    if (!f || f->id != id) return out.fail(kNotMember);
    const std::vector<FactionMember> page = factionMembers(db, f->id, offset, rows);
    out.writeInt(f->memberCount);
    out.writeChar(int(page.size()));
    for (const FactionMember& m : page) {
        out.writeString(m.userId);
        out.writeString(m.name);
        out.writeChar(std::clamp(m.level, 0, 127));
        out.writeInt(m.power);
        out.writeChar(m.leader ? 1 : 0);
    }
    tx.commit();
}

} // namespace

void registerFactionCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 25, SessionFields::kSession, "faction information", factionInfo});
    registry.add({Endpoint::Game, 20, SessionFields::kSession, "faction list", factionList});
    registry.add({Endpoint::Game, 21, SessionFields::kSession, "found faction", foundFactionCommand});
    registry.add({Endpoint::Game, 180, SessionFields::kSession, "faction notice", factionNotice});
    registry.add({Endpoint::Game, 22, SessionFields::kSession, "ask to join", applyToFaction});
    registry.add({Endpoint::Game, 26, SessionFields::kSession, "quit faction", quitFaction});
    registry.add({Endpoint::Game, 181, SessionFields::kSession, "dismiss faction", dismissFactionCommand});
    registry.add({Endpoint::Game, 23, SessionFields::kSession, "faction applications", applicationList});
    registry.add({Endpoint::Game, 24, SessionFields::kSession, "decide application", decideApplication});
    registry.add({Endpoint::Game, 27, SessionFields::kSession, "expel member", expelMember});
    registry.add({Endpoint::Game, 28, SessionFields::kSession, "faction members", memberList});
}

} // namespace kav::server
