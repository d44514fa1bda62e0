// The hub's news over loopback HTTP: the notice (19) and the broadcast (6) with its lines, the
// award flag and the tournament champion, read with the client's own packet code.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/hub/HubNews.h"
#include "server/storage/Database.h"

#include <functional>

namespace kav::server::testing {
namespace {

// Puts notices, broadcast lines, awards and champions straight into the database of running
// servers, then asks the game server for them as a player would. withDatabase() commits before it
// returns, so the next notice() or broadcast() sees the change. Times are relative to the
// fixture's `now`, which some tests move by hand to decide what is newest. The text "0" stands for
// nothing to show, in the notice as in the broadcast.
class HubNews : public ServerFixture {
protected:
    // Runs `work` on a connection of its own to the servers' database, in one transaction.
    void withDatabase(const std::function<void(Database&)>& work) {
        // `tx` is declared after `db` and is therefore destroyed before the connection it uses. If
        // `work` throws, commit() is not reached.
        std::unique_ptr<Database> db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        work(*db);
        tx.commit();
    }
    std::string notice(const Login& who) {
        auto answer = send(Target::Game, 19, sessionFields(who));
        // The answer's command is the request's plus 1000. EXPECT is used because gtest's ASSERT
        // macros need a function that returns void.
        EXPECT_EQ(answer->GetCommand(), 1019);
        EXPECT_EQ(answer->GetStatus(), 0);
        std::string text = answer->GetBuffer()->GetString();
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
        return text;
    }
    struct Broadcast {
        std::vector<std::string> lines;
        // Neither 0 nor 1, so a flag that was not read cannot pass for an answer.
        int award = -1;
        std::string winnerId, winnerName;
    };
    Broadcast broadcast(const Login& who) {
        auto answer = send(Target::Game, 6, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1006);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        Broadcast b;
        // The reads follow the order in the packet: the count, that many lines, the award flag,
        // then the champion's user id and name. The checks after them catch an answer that is too
        // short or has bytes left over.
        int count = in.GetChar();
        for (int i = 0; i < count; ++i) b.lines.push_back(in.GetString());
        b.award = in.GetChar();
        b.winnerId = in.GetString();
        b.winnerName = in.GetString();
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return b;
    }
};

TEST_F(HubNews, AFreshServerGreetsWithItsWelcomeNotice) {
    Login me = quickRegister();
    std::string text = notice(me);
    EXPECT_NE(text, "0");
    EXPECT_NE(text.find("Welcome"), std::string::npos) << text;
}

// The cases build on each other, so their order matters. "Double experience!" from now - 5 beats
// the general notice from now - 10, then holds against three later ones: one for another server,
// one still in the future, and one that ran from now - 2 to now - 1 and is over. Server id 0
// addresses every server.
TEST_F(HubNews, TheNewestNoticeInForceForThisServerIsSent) {
    Login me = quickRegister();
    struct Case {
        const char* what;
        std::function<void(Database&)> post;
        std::string expected;
    } cases[] = {
        {"a newer notice for every server", [&](Database& db) { postNotice(db, 0, "Maintenance tonight.", now - 10); },
         "Maintenance tonight."},
        {"a newer one for this server",
         [&](Database& db) { postNotice(db, config.serverId, "Double experience!", now - 5); }, "Double experience!"},
        {"one for another server is not ours",
         [&](Database& db) { postNotice(db, config.serverId + 1, "Elsewhere.", now - 1); }, "Double experience!"},
        {"one not yet posted waits", [&](Database& db) { postNotice(db, 0, "Tomorrow.", now + 3600); },
         "Double experience!"},
        {"an expired one is over", [&](Database& db) { postNotice(db, 0, "Short sale.", now - 2, now - 1); },
         "Double experience!"},
        {"no notice at all is \"0\"", [&](Database& db) { clearNotices(db); }, "0"},
    };
    for (const Case& c : cases) {
        withDatabase(c.post);
        EXPECT_EQ(notice(me), c.expected) << c.what;
    }
}

TEST_F(HubNews, ABroadcastWithNothingToSayHasEmptySlotsNoAwardAndNoChampion) {
    Login me = quickRegister();
    createCharacter(me, "Quiet");
    Broadcast b = broadcast(me);
    EXPECT_EQ(b.lines, std::vector<std::string>(kBroadcastSlots, "0"));
    EXPECT_EQ(b.award, 0);
    EXPECT_EQ(b.winnerId, "0");
    EXPECT_EQ(b.winnerName, "0");
}

TEST_F(HubNews, BroadcastLinesAreTheNewestOfTheLastDayAndIncludeFightResults) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "Alpha");
    createCharacter(other, "Beta");
    // One line is just past the lifetime and one belongs to another server, so a single line
    // remains and the other two slots hold "0".
    withDatabase([&](Database& db) {
        postBroadcast(db, config.serverId, "Too old to tell.", now - kBroadcastLifetime - 1);
        postBroadcast(db, config.serverId, "The tower opened its fiftieth floor.", now - 300);
        postBroadcast(db, config.serverId + 1, "Another server's news.", now - 1);
    });
    Broadcast first = broadcast(me);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"The tower opened its fiftieth floor.", "0", "0"}));

    now += 10;
    auto fight = send(Target::Game, 114, sessionFields(me, {str(other.qelId)}));
    ASSERT_EQ(fight->GetStatus(), 0);
    Broadcast second = broadcast(other);
    ASSERT_EQ(second.lines.size(), size_t(kBroadcastSlots));
    // Either player may win, so both sentences are accepted.
    EXPECT_TRUE(second.lines[0] == "Alpha won a fight against Beta!" ||
                second.lines[0] == "Beta won a fight against Alpha!")
        << second.lines[0];
    EXPECT_EQ(second.lines[1], "The tower opened its fiftieth floor.");

    // The clock moves so that these lines are newer than the fight. All four share one time, so
    // the one posted last comes first; with three slots, "One." and the older news drop out.
    now += 10;
    withDatabase([&](Database& db) {
        for (const char* line : {"One.", "Two.", "Three.", "Four."}) postBroadcast(db, config.serverId, line, now);
    });
    EXPECT_EQ(broadcast(me).lines, (std::vector<std::string>{"Four.", "Three.", "Two."}));
}

TEST_F(HubNews, TheAwardFlagFollowsTheAwardsWaitingForThePlayer) {
    Login me = quickRegister(), other = quickRegister(), nobody = quickRegister();
    createCharacter(me, "Winner");
    createCharacter(other, "Loser");
    int64_t mine = 0;
    withDatabase([&](Database& db) {
        // Awards belong to the character's id and not to the user id, so it is looked up here and
        // kept for the update below.
        mine = findCharacterByUserId(db, me.qelId, config.serverId)->id;
        giveAward(db, mine, 1, "Third place in the tournament", "", now);
    });
    EXPECT_EQ(broadcast(me).award, 1);
    EXPECT_EQ(broadcast(other).award, 0) << "another player's award";
    EXPECT_EQ(broadcast(nobody).award, 0) << "no character at all";
    withDatabase([&](Database& db) {
        db.query("UPDATE awards SET claimed_at = ?1 WHERE character_id = ?2").bind(1, now).bind(2, mine).run();
    });
    EXPECT_EQ(broadcast(me).award, 0) << "claimed";
}

TEST_F(HubNews, TheNewestTournamentChampionIsNamedWithHisUserId) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "OldChamp");
    createCharacter(other, "NewChamp");
    // Champions are recorded by character id but sent as user id and name. The player asking holds
    // the older title, which must give way to the newer.
    withDatabase([&](Database& db) {
        recordTournamentChampion(db, config.serverId, findCharacterByUserId(db, me.qelId, config.serverId)->id,
                                 now - 100);
        recordTournamentChampion(db, config.serverId, findCharacterByUserId(db, other.qelId, config.serverId)->id, now);
    });
    Broadcast b = broadcast(me);
    EXPECT_EQ(b.winnerId, other.qelId);
    EXPECT_EQ(b.winnerName, "NewChamp");
}

// The login from before the restart is used again, so its session fields must still be accepted,
// and the posted notice must come back rather than the welcome.
TEST_F(HubNews, NewsSurvivesARestart) {
    Login me = quickRegister();
    withDatabase([&](Database& db) { postNotice(db, 0, "Kept.", now); });
    stopServers();
    startServers();
    EXPECT_EQ(notice(me), "Kept.");
}

} // namespace
} // namespace kav::server::testing
