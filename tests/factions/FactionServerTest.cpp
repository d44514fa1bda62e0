// The faction commands of the stand-in game server over loopback HTTP with the client's packet
// code: founding, the list, applications, members, the leader's rights and the faction's level.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

// A decoded answer to command 25. When the status isn't 0, nothing past it is read and the other
// fields keep their defaults, so a test must check the status before it trusts a zero or an empty
// string.
struct Hall {
    int status = 0;
    int id = 0;
    std::string name, leaderId, leaderName;
    int level = 0, skills = 0;
    std::string notice;
    int power = 0, members = 0, limit = 0;
};

// Helpers shared by the tests below. Most send one command as a given player and hand back its
// status or decoded body; sql and gold go to the database file instead, to set up or check what no
// command here offers.
class Factions : public ServerFixture {
protected:
    // A fresh login with one character, in no faction yet. Each call registers anew, so players in
    // one test don't share a session.
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // The session fields go first, then the command's own. A normal answer carries the command
    // plus 1000, so 21 is answered by 1021; command 0 is the refusal of a malformed request. That
    // case becomes -1, which keeps it apart from the statuses the tests expect.
    int status(const Login& who, int command, std::vector<Field> fields = {}) {
        auto a = send(Target::Game, command, sessionFields(who, std::move(fields)));
        EXPECT_TRUE(a->GetCommand() == command + 1000 || a->GetCommand() == 0) << command;
        return a->GetCommand() == 0 ? -1 : a->GetStatus();
    }
    int found(const Login& who, const std::string& name) { return status(who, 21, {str(name)}); }
    int apply(const Login& who, int id) { return status(who, 22, {i32(id)}); }
    // The applicant is named by user id, and the byte after it is 1 to accept or 0 to refuse.
    int decide(const Login& leader, const Login& who, bool accept) {
        return status(leader, 24, {str(who.qelId), chr(accept ? 1 : 0)});
    }
    int expel(const Login& leader, const std::string& userId) { return status(leader, 27, {str(userId)}); }
    // With id 0 the answer is about the player's own faction; any other id asks for that faction
    // by number, whoever is asking.
    Hall hall(const Login& who, int id = 0) {
        auto a = send(Target::Game, 25, sessionFields(who, {i32(id)}));
        Hall h;
        h.status = a->GetStatus();
        if (h.status != 0) return h;
        // The reads follow the wire order and widths: members and limit are shorts, the other
        // numbers ints. Reordering them would shift each later field.
        ReadBuffer& in = *a->GetBuffer();
        h.id = in.GetInt();
        h.name = in.GetString();
        h.leaderId = in.GetString();
        h.leaderName = in.GetString();
        h.level = in.GetInt();
        h.skills = in.GetInt();
        h.notice = in.GetString();
        h.power = in.GetInt();
        h.members = in.GetShort();
        h.limit = in.GetShort();
        // Together these pin the layout. A field too few makes a read fail, and a field too many
        // leaves bytes over.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return h;
    }
    // The user ids of a members page, as the answer lists them.
    std::vector<std::string> members(const Login& who, int id, int offset = 0, int* total = nullptr,
                                     int* st = nullptr) {
        // Asks for a page of ten rows from the offset. The status is stored before the early
        // return, so a refused request can be told from an empty page; total is written only on
        // success.
        auto a = send(Target::Game, 28, sessionFields(who, {i32(id), i32(offset), chr(10)}));
        if (st) *st = a->GetStatus();
        std::vector<std::string> ids;
        if (a->GetStatus() != 0) return ids;
        ReadBuffer& in = *a->GetBuffer();
        const int t = in.GetInt();
        if (total) *total = t;
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            // Only the user id is kept, but the rest of the row still has to be read to bring the
            // buffer to the next one.
            ids.push_back(in.GetString());
            in.GetString();
            in.GetChar();
            in.GetInt();
            in.GetChar();
        }
        EXPECT_FALSE(in.HasFailed());
        return ids;
    }
    std::vector<std::string> applications(const Login& leader, int* st = nullptr) {
        // Always the first page of ten, so a test with more applicants would see only part of
        // them.
        auto a = send(Target::Game, 23, sessionFields(leader, {i32(0), chr(10)}));
        if (st) *st = a->GetStatus();
        std::vector<std::string> ids;
        if (a->GetStatus() != 0) return ids;
        ReadBuffer& in = *a->GetBuffer();
        // A leading count of 0 ends the reading here: no row count is read after it.
        if (in.GetInt() == 0) return ids;
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            ids.push_back(in.GetString());
            in.GetString();
            in.GetInt();
            EXPECT_EQ(in.GetString().size(), 5u) << "the day applied, MM-DD";
        }
        EXPECT_FALSE(in.HasFailed());
        return ids;
    }
    // The statement must use ?1 for the character's id and ?2 for the new value, because they are
    // bound in that order. The change is committed before returning, so the server's next answer
    // can reflect it.
    void sql(const std::string& statement, const std::string& userId, int64_t value) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, userId, config.serverId);
        // A fatal assertion leaves only this helper, before the commit. The calling test goes on,
        // with the row unchanged.
        ASSERT_TRUE(c);
        db->query(statement).bind(1, c->id).bind(2, value).run();
        tx.commit();
    }
    // The stored amount, read straight from the database; -1 means the character was not found,
    // which no test expects as a balance.
    int64_t gold(const Login& who) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        return c ? c->gold : -1;
    }
    // A founds, B applies and is accepted; returns the faction's number.
    int factionOf(const Login& leader, const std::vector<const Login*>& members, const std::string& name) {
        // The checks here are EXPECT because gtest's ASSERT macros can't be used in a function
        // that returns a value. The leader must not be in a faction yet, and the members join in
        // the order given, which the members list later shows.
        EXPECT_EQ(found(leader, name), 0);
        const int id = hall(leader).id;
        for (const Login* m : members) {
            EXPECT_EQ(apply(*m, id), 0);
            EXPECT_EQ(decide(leader, *m, true), 0);
        }
        return id;
    }
};

TEST_F(Factions, FoundingTakesThePriceOnceAndNeedsAFreeNameAndNoFaction) {
    Login a = player("Anna");
    EXPECT_EQ(hall(a).status, 2) << "no faction yet";
    // The starting gold is read, not assumed, so only the price of 10 is fixed here.
    const int64_t before = gold(a);
    ASSERT_EQ(found(a, "Iron"), 0);
    EXPECT_EQ(gold(a), before - 10);
    Hall h = hall(a);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(h.name, "Iron");
    EXPECT_EQ(h.leaderId, a.qelId);
    EXPECT_EQ(h.leaderName, "Anna");
    EXPECT_EQ(h.level, 1);
    EXPECT_EQ(h.skills, 1);
    EXPECT_EQ(h.members, 1);
    EXPECT_EQ(h.limit, 30);
    EXPECT_EQ(hall(a, h.id).id, h.id) << "by number as well";

    EXPECT_EQ(found(a, "Other"), 3) << "already in a faction";
    EXPECT_EQ(gold(a), before - 10) << "and nothing taken twice";

    Login b = player("Bert");
    // Names are compared without regard to case or surrounding spaces, so two rows clash with the
    // existing Iron. The others are empty, blank, seven letters long, or hold a control character
    // or bytes that aren't UTF-8. The valid name must come last: once Bert founds a faction, each
    // further try would give 3 whatever the name.
    const struct {
        std::string name;
        int status;
    } names[] = {{"iron", 4},    {" Iron ", 4}, {"", 4},         {"   ", 4},
                 {"Sevench", 4}, {"a\x01b", 4}, {"\xff\xfe", 4}, {"Jade", 0}};
    for (const auto& c : names) EXPECT_EQ(found(b, c.name), c.status) << c.name;

    Login poor = player("Poor");
    // One short of the price of 10. The refusal must leave both the gold and the player's lack of
    // a faction as they were.
    sql("UPDATE characters SET gold = ?2 WHERE id = ?1", poor.qelId, 9);
    EXPECT_EQ(found(poor, "Poor"), 6);
    EXPECT_EQ(gold(poor), 9);
    EXPECT_EQ(hall(poor).status, 2);
}

TEST_F(Factions, ApplyAcceptAndTheApplicationIsGoneEverywhere) {
    Login a = player("Anna"), b = player("Bert"), c = player("Cara");
    ASSERT_EQ(found(a, "Iron"), 0);
    ASSERT_EQ(found(c, "Jade"), 0);
    const int iron = hall(a).id, jade = hall(c).id;
    EXPECT_EQ(apply(b, 999), 2) << "no such faction";
    EXPECT_EQ(apply(b, iron), 0);
    // Status 3 covers a pending application to the same faction as well as a player who already
    // belongs to one. The leader's list further down confirms that Bert is in it once.
    EXPECT_EQ(apply(b, iron), 3) << "a repeat is not a second application";
    EXPECT_EQ(apply(b, jade), 0);
    EXPECT_EQ(apply(a, jade), 3) << "a leader is in a faction";
    EXPECT_EQ(applications(a), std::vector<std::string>{b.qelId});

    EXPECT_EQ(decide(a, b, true), 0);
    EXPECT_EQ(hall(b).id, iron);
    EXPECT_EQ(hall(a).members, 2);
    EXPECT_TRUE(applications(a).empty());
    EXPECT_TRUE(applications(c).empty()) << "his other applications are dropped";
    EXPECT_EQ(decide(a, b, true), 2) << "a repeated accept finds nothing";
    // Cara's application from Bert went when Anna accepted him, so her accept finds as little as
    // Anna's second one does.
    EXPECT_EQ(decide(c, b, true), 2);
    EXPECT_EQ(apply(b, jade), 3);

    // A player accepted elsewhere meanwhile: refused, and the application is dropped.
    Login d = player("Dora");
    ASSERT_EQ(apply(d, iron), 0);
    ASSERT_EQ(apply(d, jade), 0);
    // Jade accepts first: Iron's copy of his application went with it.
    ASSERT_EQ(decide(c, d, true), 0);
    // The 2 comes from the missing application, as with a repeated accept. What matters is the
    // next check: the late accept must not move him out of Jade.
    EXPECT_EQ(decide(a, d, true), 2);
    EXPECT_EQ(hall(d).id, jade);

    Login e = player("Emil");
    ASSERT_EQ(apply(e, iron), 0);
    // A refusal also uses up the application, but leaves the player without a faction.
    EXPECT_EQ(decide(a, e, false), 0);
    EXPECT_EQ(hall(e).status, 2);
    EXPECT_TRUE(applications(a).empty());
}

TEST_F(Factions, OnlyTheLeaderHasTheLeadersRights) {
    Login a = player("Anna"), b = player("Bert"), c = player("Cara"), out = player("Olga"), q = player("Quin");
    // Anna leads, Bert and Cara are members, Olga is outside, and Quin's application stays open so
    // that there is something for a forged decision to act on.
    const int iron = factionOf(a, {&b, &c}, "Iron");
    ASSERT_EQ(apply(q, iron), 0);

    // A member's requests, forged or not, change nothing.
    EXPECT_EQ(status(b, 180, {str("Ours now")}), 3);
    // The refusal status differs by command: 3 for the notice, 4 for an expulsion, and 1 for the
    // applications, a decision, dismissing and quitting.
    int st = 0;
    applications(b, &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(decide(b, q, true), 1);
    EXPECT_EQ(expel(b, c.qelId), 4) << "a member's forged expel";
    EXPECT_EQ(expel(b, a.qelId), 4);
    EXPECT_EQ(status(b, 181), 1);
    // An outsider's.
    EXPECT_EQ(status(out, 180, {str("Hi")}), 3);
    EXPECT_EQ(expel(out, b.qelId), 4);
    EXPECT_EQ(status(out, 181), 1);
    EXPECT_EQ(status(out, 26), 1);
    members(out, iron, 0, nullptr, &st);
    EXPECT_EQ(st, 1) << "another faction's members are not shown";
    // The leader himself cannot quit or expel himself.
    EXPECT_EQ(status(a, 26), 1);
    EXPECT_EQ(expel(a, a.qelId), 4);

    // The statuses alone don't prove that nothing happened, so the state is checked too: three
    // members, no notice, and Quin still waiting.
    Hall h = hall(a);
    EXPECT_EQ(h.members, 3);
    EXPECT_EQ(h.notice, "");
    EXPECT_EQ(applications(a), std::vector<std::string>{q.qelId});

    // The leader's notice: plain text of 1 to 50 characters.
    EXPECT_EQ(status(a, 180, {str(std::string(51, 'n'))}), 6);
    EXPECT_EQ(status(a, 180, {str("bad\x07")}), 6);
    // The %s must come back as typed, which shows that the notice isn't used as a format string on
    // its way through.
    EXPECT_EQ(status(a, 180, {str("Meet at %s dawn")}), 0);
    EXPECT_EQ(hall(b).notice, "Meet at %s dawn");
}

TEST_F(Factions, ExpelQuitAndDismissSetMembersFree) {
    Login a = player("Anna"), b = player("Bert"), c = player("Cara");
    const int iron = factionOf(a, {&b, &c}, "Iron");
    EXPECT_EQ(members(a, iron), (std::vector<std::string>{a.qelId, b.qelId, c.qelId})) << "leader first";
    EXPECT_EQ(members(b, iron).size(), 3u);

    EXPECT_EQ(expel(a, b.qelId), 0);
    EXPECT_EQ(expel(a, b.qelId), 4) << "a repeat finds no member";
    EXPECT_EQ(hall(b).status, 2);
    EXPECT_EQ(status(c, 26), 0);
    // Once out, a second quit gets the same 1 as an outsider's.
    EXPECT_EQ(status(c, 26), 1);
    EXPECT_EQ(hall(a).members, 1);

    // Bert is a member again while Cara has only applied, so dismissing is tried with both a
    // member and an open application.
    ASSERT_EQ(apply(b, iron), 0);
    ASSERT_EQ(decide(a, b, true), 0);
    ASSERT_EQ(apply(c, iron), 0);
    EXPECT_EQ(status(a, 181), 0);
    EXPECT_EQ(hall(a).status, 2);
    EXPECT_EQ(hall(b).status, 2) << "members are free again";
    // Status 3 is for a number that names no faction, while 2 means that the asker has none of his
    // own.
    EXPECT_EQ(hall(c, iron).status, 3) << "the number names no faction any more";
    EXPECT_EQ(apply(c, iron), 2);
    EXPECT_EQ(found(b, "Iron"), 0) << "the name is free and so is Bert";
    EXPECT_NE(hall(b).id, iron) << "numbers are never given out twice";
}

TEST_F(Factions, TheListPagesInNumberOrder) {
    std::vector<Login> leaders;
    // Twelve factions, two more than fit on a page of ten, so the second page is a short one.
    for (int i = 0; i < 12; ++i) {
        leaders.push_back(player("Lead" + std::to_string(i)));
        ASSERT_EQ(found(leaders.back(), "F" + std::to_string(i)), 0);
    }
    // On an answer other than 1020 the list is empty and total keeps its old value.
    auto page = [&](int offset, int rows, int* total) {
        auto a = send(Target::Game, 20, sessionFields(leaders[0], {i32(offset), chr(rows)}));
        std::vector<std::string> names;
        if (a->GetCommand() != 1020) return names;
        ReadBuffer& in = *a->GetBuffer();
        *total = in.GetInt();
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            in.GetInt();
            names.push_back(in.GetString());
            EXPECT_EQ(in.GetChar(), 1);
            EXPECT_EQ(in.GetInt(), 1);
        }
        EXPECT_FALSE(in.HasFailed());
        return names;
    };
    int total = 0;
    std::vector<std::string> first = page(0, 10, &total);
    EXPECT_EQ(total, 12);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[0], "F0");
    // The offset counts rows, not pages. Number order puts F10 and F11 last; sorting by name would
    // have put them right after F1.
    EXPECT_EQ(page(10, 10, &total), (std::vector<std::string>{"F10", "F11"}));
    // The bounds of a request: a negative offset, one row too many and no rows at all. Each is
    // answered with command 0, not with a status.
    for (auto [offset, rows] : {std::pair{-1, 10}, std::pair{0, 11}, std::pair{0, 0}}) {
        auto a = send(Target::Game, 20, sessionFields(leaders[0], {i32(offset), chr(rows)}));
        EXPECT_EQ(a->GetCommand(), 0) << offset << " " << rows << ": malformed";
    }
}

TEST_F(Factions, SkillsAndTheBossFollowTheFactionsLevel) {
    Login a = player("Anna"), b = player("Bert"), out = player("Olga");
    const int iron = factionOf(a, {&b}, "Iron");
    // Keeps only the ids from 24 up, which are the faction skills, out of the player's whole skill
    // list.
    auto factionSkills = [&](const Login& who) {
        auto s = send(Target::Game, 13, sessionFields(who));
        ReadBuffer& in = *s->GetBuffer();
        std::vector<int> ids;
        const int count = in.GetInt();
        for (int i = 0; i < count; ++i) {
            const int id = in.GetInt();
            in.GetChar();
            if (id >= 24) ids.push_back(id);
        }
        return ids;
    };
    // The 1 sent after the place is the faction flag. Of the five values in a row only the third,
    // the level, is kept.
    auto bossLevels = [&](const Login& who, int place, int* st) {
        auto s = send(Target::Game, 3, sessionFields(who, {chr(place), i32(1)}));
        *st = s->GetStatus();
        std::vector<int> levels;
        if (*st != 0) return levels;
        ReadBuffer& in = *s->GetBuffer();
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            in.GetString();
            in.GetString();
            levels.push_back(in.GetChar());
            in.GetChar();
            in.GetChar();
        }
        return levels;
    };
    EXPECT_EQ(factionSkills(b), std::vector<int>{24});
    EXPECT_TRUE(factionSkills(out).empty());
    EXPECT_EQ(status(out, 30, {i32(24), chr(1)}), 1) << "no faction, no faction skill";
    int st = 0;
    // Kept from when the faction is at level 1, to compare with the same place after it has grown.
    const std::vector<int> low = bossLevels(b, 0, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(low.size(), 6u);
    bossLevels(out, 0, &st);
    EXPECT_EQ(st, 1);
    bossLevels(b, 2, &st);
    EXPECT_EQ(st, 1) << "the faction flag goes with place 0 only";
    // The last byte is the same faction flag for this command: Olga, who has no faction, is
    // refused, and Bert is let through.
    EXPECT_EQ(send(Target::Game, 111, sessionFields(out, {str("0-0"), chr(1)}))->GetStatus(), 1);
    EXPECT_EQ(send(Target::Game, 111, sessionFields(b, {str("0-0"), chr(1)}))->GetStatus(), 0);

    // Members grow: power 10 × level + wins each; level 1 + power / 200.
    sql("UPDATE characters SET level = ?2 WHERE id = ?1", a.qelId, 60);
    sql("UPDATE characters SET level = ?2 WHERE id = ?1", b.qelId, 40);
    Hall h = hall(out, iron);
    EXPECT_EQ(h.power, hall(a).power) << "the same for every viewer";
    EXPECT_GE(h.power, 1000);
    EXPECT_EQ(h.level, 1 + h.power / 200);
    // Five skills, ids 24 to 28, although the level has reached 6 or more: the two numbers match
    // at level 1 but not here.
    EXPECT_EQ(h.skills, 5);
    EXPECT_EQ(factionSkills(b), (std::vector<int>{24, 25, 26, 27, 28}));
    const std::vector<int> high = bossLevels(b, 0, &st);
    ASSERT_EQ(high.size(), 6u);
    EXPECT_GT(high[0], low[0]);
    // Plenty of coins, so that the price can't be what decides whether the skill is raised.
    sql("UPDATE characters SET coins = ?2 WHERE id = ?1", b.qelId, 100000);
    EXPECT_EQ(status(b, 30, {i32(28), chr(1)}), 0) << "an open faction skill can be raised";
    // Builds the fighter from the stored character through the server's own fighterFor, so it
    // checks what he would take into a fight and not just what the skill list shows.
    auto fightsWith28 = [&] {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, b.qelId, config.serverId);
        if (!c) return false;
        for (const FightSkill& s : fighterFor(*db, *c).skills)
            if (s.id == 28) return true;
        return false;
    };
    EXPECT_TRUE(fightsWith28());

    // The role sheet names the faction; after leaving, the skills close again.
    auto roleFaction = [&] {
        // This request carries only the user id and token, not the usual session fields. The
        // faction's name is the string after one string and twelve ints, so a change to the
        // sheet's layout has to be followed here.
        auto role = send(Target::Game, 10, {str(b.qelId), str(b.token)});
        ReadBuffer& in = *role->GetBuffer();
        in.GetString();
        for (int i = 0; i < 12; ++i) in.GetInt();
        return in.GetString();
    };
    EXPECT_EQ(roleFaction(), "Iron");
    EXPECT_EQ(status(b, 26), 0);
    EXPECT_TRUE(factionSkills(b).empty());
    // He raised skill 28 before leaving, so this checks that a skill already paid for stops
    // counting too.
    EXPECT_FALSE(fightsWith28()) << "nor does he fight with it";
    // The same refusal that Olga got for having no faction.
    EXPECT_EQ(status(b, 30, {i32(28), chr(2)}), 1);
    EXPECT_EQ(roleFaction(), "None");
}

} // namespace
} // namespace kav::server::testing
