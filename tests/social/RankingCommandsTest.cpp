// The rankings command (47) over loopback HTTP: the orders with their ties, pages of twenty and
// the end of a ranking, the empty faction ranking, and the requests the server refuses.
#include "ServerTestSupport.h"

#include <algorithm>

#include "server/ServerContext.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

// A row of any kind. In the faction ranking the name is the faction's and userId its leader's;
// value is the level, the wins or the power, depending on the kind asked for.
struct Ranked {
    std::string userId, name;
    int value = 0;
};

// The total starts at -1, which keeps a page that was never read apart from an empty ranking with
// total 0.
struct Page {
    int total = -1;
    std::vector<Ranked> rows;
};

class RankingServer : public ServerFixture {
protected:
    // Characters straight into the store: `n` players named R0 .. with the given level and wins.
    void addPlayers(int n, int level, int wins) {
        // A connection of its own to the server's database file. The rows go in as one
        // transaction, so a half-made group is never ranked.
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        for (int i = 0; i < n; ++i) {
            // The counter runs on between calls: after two players the next call starts at r2. The
            // tag is user id and name alike, and the order of insertion is what the tests expect
            // between equals.
            const std::string tag = "r" + std::to_string(made_++);
            db->query("INSERT INTO accounts (user_id, user_name, password_hash, created_at) VALUES (?1, ?1, 'x', 0)")
                .bind(1, tag)
                .run();
            db->query(
                  "INSERT INTO characters (account_id, server_id, name, sex, head, level, experience, life, coins, "
                  "gold, wins, fights, created_at) VALUES ((SELECT id FROM accounts WHERE user_id = ?1), 1, ?1, 1, "
                  "0, ?2, 0, 100, 0, 0, ?3, ?3, 0)")
                .bind(1, tag)
                .bind(2, level)
                .bind(3, wins)
                .run();
        }
        tx.commit();
    }
    // Expects an accepted request. Tests of refusals have to call send themselves.
    Page page(const Login& who, int kind, int number) {
        auto answer = send(Target::Game, 47, sessionFields(who, {chr(kind), chr(number)}));
        EXPECT_EQ(answer->GetCommand(), 1047);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        Page p;
        p.total = in.GetChar();
        // The row count is present only if the total is not 0. A page past the end has a total and
        // a count of 0, so the two cases are read differently.
        const int n = p.total ? in.GetChar() : 0;
        for (int i = 0; i < n; ++i) {
            Ranked r;
            // Faction rows start with an id, which is skipped here, and give the name before the
            // user id; player rows give the user id first.
            if (kind == 3) {
                in.GetInt();
                r.name = in.GetString();
                r.userId = in.GetString();
                r.value = in.GetInt();
            } else {
                r.userId = in.GetString();
                r.name = in.GetString();
                r.value = in.GetInt();
            }
            p.rows.push_back(r);
        }
        EXPECT_FALSE(in.HasFailed());
        return p;
    }
    int made_ = 0;
};

TEST_F(RankingServer, PlayersAreRankedByLevelAndByWinsWithTiesInTheOrderTheyCame) {
    Login me = quickRegister();
    createCharacter(me, "Viewer");
    addPlayers(2, 30, 1); // r0, r1
    addPlayers(1, 40, 0); // r2
    addPlayers(1, 30, 9); // r3
    const Page level = page(me, 1, 1);
    EXPECT_EQ(level.total, 5);
    ASSERT_EQ(level.rows.size(), 5u);
    std::vector<std::string> order;
    for (const Ranked& r : level.rows) order.push_back(r.name);
    // Level 40 comes first, then the three of level 30 in the order they were made: r3's nine wins
    // do not lift him above r0 and r1. Viewer was made before them but has a lower level.
    EXPECT_EQ(order, (std::vector<std::string>{"r2", "r0", "r1", "r3", "Viewer"}));
    EXPECT_EQ(level.rows[0].value, 40);
    EXPECT_EQ(level.rows[0].userId, "r2");

    const Page wins = page(me, 2, 1);
    ASSERT_EQ(wins.rows.size(), 5u);
    // By wins r3 leads with 9, and r0 and r1 share 1 in the order they were made. The last two
    // places are not checked.
    EXPECT_EQ(wins.rows[0].name, "r3");
    EXPECT_EQ(wins.rows[0].value, 9);
    EXPECT_EQ(wins.rows[1].name, "r0");
    EXPECT_EQ(wins.rows[2].name, "r1");
}

TEST_F(RankingServer, PagesHoldTwentyRowsAndNeverOverlap) {
    Login me = quickRegister();
    createCharacter(me, "Viewer");
    addPlayers(44, 10, 0); // all tied with each other
    std::vector<std::string> seen;
    // Viewer and the 44 make 45 rows: 20, 20, 5 and then none. A page past the end is accepted,
    // with the full total and no rows.
    const size_t sizes[] = {20, 20, 5, 0};
    for (int number = 1; number <= 4; ++number) {
        const Page p = page(me, 1, number);
        EXPECT_EQ(p.total, 45);
        EXPECT_EQ(p.rows.size(), sizes[number - 1]) << number;
        for (const Ranked& r : p.rows) seen.push_back(r.name);
    }
    // std::unique finds only neighbouring duplicates, so a copy is sorted. The original keeps the
    // order of the pages, which the comparison with seen[20], the first row of page 2, needs.
    std::vector<std::string> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "no row twice";
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(page(me, 1, 2).rows.front().name, seen[20]) << "the same order when asked again";
}

TEST_F(RankingServer, ARankingStopsAt127Rows) {
    Login me = quickRegister();
    createCharacter(me, "Viewer");
    addPlayers(140, 5, 0);
    // There are 141 characters, but the total is read as a signed byte, whose largest value is
    // 127. Six full pages hold 120 rows, so page 7 has the last 7 and page 8 none.
    EXPECT_EQ(page(me, 1, 7).total, 127);
    EXPECT_EQ(page(me, 1, 7).rows.size(), 7u);
    EXPECT_TRUE(page(me, 1, 8).rows.empty());
}

TEST_F(RankingServer, FactionsAreRankedByPowerWithTheirLeader) {
    Login me = quickRegister();
    createCharacter(me, "Viewer");
    addPlayers(3, 10, 0); // r0, r1, r2
    {
        // The block closes the transaction and the connection before the ranking is asked for.
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        // Membership and leadership refer to characters by row id, which is looked up by name
        // here. A missing name gives 0.
        auto id = [&](const char* name) {
            Statement q = db->query("SELECT id FROM characters WHERE name = ?1");
            q.bind(1, std::string(name));
            const int64_t v = q.step() ? q.columnInt(0) : 0;
            q.run();
            return v;
        };
        const int64_t r0 = id("r0"), r1 = id("r1"), r2 = id("r2");
        // Small is inserted first, so an answer in the order of insertion would fail the test. A
        // leader is listed among the members as well.
        struct F {
            const char* name;
            int64_t leader;
            std::vector<int64_t> members;
        } factions[] = {{"Small", r0, {r0}}, {"Big", r1, {r1, r2}}};
        for (const F& f : factions) {
            db->query("INSERT INTO factions (server_id, name, leader_character, created_at) VALUES (1, ?1, ?2, 0)")
                .bind(1, std::string(f.name))
                .bind(2, f.leader)
                .run();
            // Has to be read before the members are inserted, since each insert changes the last
            // id.
            const int64_t fid = db->lastInsertId();
            for (int64_t m : f.members)
                db->query("INSERT INTO faction_members (character_id, faction_id, joined_at) VALUES (?1, ?2, 0)")
                    .bind(1, m)
                    .bind(2, fid)
                    .run();
        }
        tx.commit();
    }
    const Page p = page(me, 3, 1);
    EXPECT_EQ(p.total, 2);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].name, "Big");
    EXPECT_EQ(p.rows[0].userId, "r1") << "the leader's id";
    // The three characters were made alike, so two members give 200 and one gives 100.
    EXPECT_EQ(p.rows[0].value, 200);
    EXPECT_EQ(p.rows[1].name, "Small");
    EXPECT_EQ(p.rows[1].value, 100);
}

TEST_F(RankingServer, TheFactionRankingIsEmptyWithoutFactionsAndBadRequestsAreRefused) {
    Login me = quickRegister();
    createCharacter(me, "Viewer");
    const Page factions = page(me, 3, 1);
    EXPECT_EQ(factions.total, 0);
    EXPECT_TRUE(factions.rows.empty());
    struct Case {
        int kind, page;
    } bad[] = {{0, 1}, {4, 1}, {1, 0}, {2, -1}};
    for (const Case& c : bad) {
        auto answer = send(Target::Game, 47, sessionFields(me, {chr(c.kind), chr(c.page)}));
        EXPECT_EQ(answer->GetCommand(), 0) << c.kind << "/" << c.page;
        EXPECT_EQ(answer->GetStatus(), 1);
    }
    // A real user id with a wrong token: the session is refused with status 2, whereas bad fields
    // give 1.
    Login stranger = me;
    stranger.token = "forged";
    auto answer = send(Target::Game, 47, sessionFields(stranger, {chr(1), chr(1)}));
    EXPECT_EQ(answer->GetCommand(), 0);
    EXPECT_EQ(answer->GetStatus(), 2);
    // The session is valid here, but the account has no character yet.
    Login noCharacter = quickRegister();
    EXPECT_EQ(send(Target::Game, 47, sessionFields(noCharacter, {chr(1), chr(1)}))->GetStatus(), 1);
}

} // namespace
} // namespace kav::server::testing
