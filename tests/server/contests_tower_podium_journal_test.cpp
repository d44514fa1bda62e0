// The hero tower (250 .. 253), the podium (200, 201) and the journal (42, 43) over loopback HTTP
// with the client's packet code: the entry price taken once and only when confirmed, floors of
// rising strength, a lost floor ending the climb, the reward paid once, awards left by new best
// floors and claimed once, journal entries of both sides of a challenge, and replays that play
// the recorded script of the caller's own fights only.
#include "FightScriptReader.h"
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/podium/Awards.h"
#include "server/storage/Database.h"
#include "server/tower/TowerRules.h"

namespace kav::server::testing {
namespace {

// Plays the tower, award and journal commands against a running server and checks each effect
// twice, in the answer and in the stored character. A test makes a player, sends commands with
// that login's session fields and reads the body in the order it was written. Entering a tower
// (251) has to come before fighting in it (252) or collecting from it (253), since both are
// refused with status 3 when no climb is running. State that play alone would reach slowly is
// written straight into the database, which the helpers open on their own for each use.
class TowerPodiumJournalServer : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // Opens the database anew for each read, so a test sees what is stored now and not a record
    // kept from before. It only reads, so nothing is committed. A missing character is noted as a
    // failure and the test goes on with a default record.
    CharacterRecord character(const Login& who) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        EXPECT_TRUE(c.has_value());
        return c.value_or(CharacterRecord{});
    }
    // The first number is bound to ?1 and the second to ?2, whatever their order in the SQL; the
    // callers put the character id in ?1 and the new value in ?2. The commit is what makes the
    // change visible to the server's next command.
    void exec(const std::string& sql, int64_t a, int64_t b = 0) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        db->query(sql).bind(1, a).bind(2, b).run();
        tx.commit();
    }
    int64_t giveAward(const Login& who, AwardPrize prize) {
        // The id is fetched first because character() runs a transaction of its own, which has
        // ended before this one begins.
        const int64_t id = character(who).id;
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        int64_t award = giveAwardWithPrize(*db, id, kAwardTournament, "Second place", prize, now);
        tx.commit();
        return award;
    }

    // Only one half is filled: floor, names and reward when the status is 0, the text otherwise.
    // The other half keeps its defaults, so the floor of a refused entry reads as 0.
    struct Inside {
        int status = -1;
        int floor = 0;
        std::string tower, guardian, level, text;
        int reward = 0;
    };
    // Sends 251 with the tower, the confirmation flag and a last byte that stays 0 here. The
    // answer's command is the request's plus 1000, and the body differs between success and
    // refusal, so the status must be read before the body.
    Inside enter(const Login& who, int tower, int confirmed) {
        auto answer = send(Target::Game, 251, sessionFields(who, {i32(tower), chr(confirmed), chr(0)}));
        EXPECT_EQ(answer->GetCommand(), 1251);
        Inside in;
        in.status = answer->GetStatus();
        ReadBuffer& b = *answer->GetBuffer();
        if (in.status == 0) {
            in.floor = b.GetInt();
            in.tower = b.GetString();
            in.guardian = b.GetString();
            in.level = b.GetString();
            in.reward = b.GetInt();
        } else {
            in.text = b.GetString();
        }
        // The two checks work as a pair: HasFailed catches a body shorter than the layout read
        // above, and the remaining count catches a longer one.
        EXPECT_FALSE(b.HasFailed());
        EXPECT_EQ(b.GetRemaining(), 0u);
        return in;
    }
    // Fights the floor; the decoded fight (status 0 required).
    DecodedFight fightFloor(const Login& who, int tower) {
        auto answer = send(Target::Game, 252, sessionFields(who, {i32(tower)}));
        EXPECT_EQ(answer->GetStatus(), 0);
        return readFightScript(*answer->GetBuffer());
    }
    // Keeps the status and drops the body, for commands whose effect is then looked up through
    // character().
    int status(const Login& who, int command, const std::vector<Field>& more) {
        return send(Target::Game, command, sessionFields(who, more))->GetStatus();
    }
    // Fights floors of the free tower, entering again after each loss, until one is won.
    void winAFloor(const Login& who) {
        // A lost fight ends the climb, so each attempt has to enter again or 252 would be refused.
        // It returns right after the first win, which leaves the climb running and not collected.
        // The ASSERT and FAIL leave only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (int attempt = 0; attempt < 30; ++attempt) {
            ASSERT_EQ(enter(who, 1, 0).status, 0);
            if (!fightFloor(who, 1).isLost) return;
        }
        FAIL() << "no floor won in 30 fights";
    }

    // The id stays text because replay (43) takes it back as a string, exactly as the list gave
    // it.
    struct JournalLine {
        std::string id, text, time;
        int kind = 0;
    };
    std::vector<JournalLine> journal(const Login& who) {
        auto answer = send(Target::Game, 42, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& b = *answer->GetBuffer();
        std::vector<JournalLine> out;
        // One byte holds the number of entries; each entry is then three strings and a kind byte,
        // with the newest entry first.
        const int n = b.GetChar();
        for (int i = 0; i < n; ++i) {
            JournalLine l;
            l.id = b.GetString();
            l.text = b.GetString();
            l.time = b.GetString();
            l.kind = b.GetChar();
            out.push_back(l);
        }
        EXPECT_FALSE(b.HasFailed());
        return out;
    }

    void SetUp() override {
        // The seed is put into config before the base SetUp runs, so a server started there
        // already has it.
        config.fightSeed = 7;
        ServerFixture::SetUp();
    }
};

TEST_F(TowerPodiumJournalServer, TheTowerListHasTwoTowersAndTheBestFloorOfThePlayer) {
    Login who = player("Climber");
    auto answer = send(Target::Game, 250, sessionFields(who));
    ASSERT_EQ(answer->GetStatus(), 0);
    ReadBuffer& b = *answer->GetBuffer();
    ASSERT_EQ(b.GetChar(), 2);
    // Tower 1 is free and asks nothing; tower 2 costs 30 and wants a confirmation.
    struct Expected {
        int id, price, ask;
    } expected[] = {{1, 0, 0}, {2, 30, 1}};
    for (const Expected& e : expected) {
        EXPECT_EQ(b.GetInt(), e.id);
        // The strings are read only to move past them; without these reads the next GetInt would
        // start inside a string.
        b.GetString();
        EXPECT_EQ(b.GetInt(), e.price);
        b.GetString();
        EXPECT_EQ(b.GetInt(), 0) << "no floor beaten yet";
        EXPECT_EQ(b.GetChar(), e.ask);
    }
    EXPECT_EQ(b.GetRemaining(), 0u);
}

TEST_F(TowerPodiumJournalServer, APricedTowerChargesOnceAndOnlyAfterTheConfirmation) {
    Login who = player("Payer");
    exec("UPDATE characters SET gold = ?2 WHERE id = ?1", character(who).id, 100);
    const int64_t gold = 100;
    // Without the confirmation the answer is status 1 with a text to show, and the 100 gold stay.
    // Only the confirmed entry brings them to 70, where they remain through two further entries.
    Inside refused = enter(who, 2, 0);
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(refused.text.empty());
    EXPECT_EQ(character(who).gold, gold) << "no silent charge";
    ASSERT_EQ(enter(who, 2, 1).status, 0);
    EXPECT_EQ(character(who).gold, gold - 30);
    // Entering again or refreshing while the climb runs costs nothing.
    EXPECT_EQ(enter(who, 2, 1).status, 0);
    EXPECT_EQ(enter(who, 2, 0).status, 0);
    EXPECT_EQ(character(who).gold, gold - 30);
}

TEST_F(TowerPodiumJournalServer, ATowerEntryWithoutEnoughGoldTakesNothing) {
    Login who = player("Poor");
    // 29 is one below the price of 30, the largest amount that must still be refused.
    exec("UPDATE characters SET gold = ?2 WHERE id = ?1", character(who).id, 29);
    Inside in = enter(who, 2, 1);
    EXPECT_EQ(in.status, 2);
    EXPECT_EQ(character(who).gold, 29);
    EXPECT_EQ(status(who, 252, {i32(2)}), 3) << "no climb started";
}

TEST_F(TowerPodiumJournalServer, UnknownTowersAndFightsOutsideAClimbAreRefused) {
    Login who = player("Lost");
    // Towers 1 and 2 exist, so 3 is the first unknown id. A negative id, further down, gets the
    // same status 3 as a tower without a climb.
    EXPECT_EQ(enter(who, 3, 0).status, 1);
    EXPECT_EQ(status(who, 252, {i32(1)}), 3);
    EXPECT_EQ(status(who, 253, {i32(1)}), 3);
    EXPECT_EQ(status(who, 252, {i32(-1)}), 3);
}

TEST_F(TowerPodiumJournalServer, GuardiansGrowStrongerFloorByFloor) {
    const Tower* hero = findTower(1);
    const Tower* warlord = findTower(2);
    ASSERT_TRUE(hero && warlord);
    // Stops one floor before the top because each step compares a floor with the one above it. The
    // last argument is held at 1 so that only the floor changes.
    for (int floor = 1; floor < hero->floors; ++floor)
        EXPECT_LT(towerGuardian(*hero, floor, 1).level, towerGuardian(*hero, floor + 1, 1).level) << floor;
    EXPECT_GT(towerGuardian(*warlord, 1, 1).level, towerGuardian(*hero, 1, 1).level);
}

TEST_F(TowerPodiumJournalServer, AWonFloorLeadsUpAndTheRewardIsPaidOnceThenTheClimbEnds) {
    Login who = player("Winner");
    ASSERT_NO_FATAL_FAILURE(winAFloor(who));
    // The climb from winAFloor is still running, so this entry resumes it at floor 2 instead of
    // starting over.
    Inside in = enter(who, 1, 0);
    ASSERT_EQ(in.floor, 2);
    EXPECT_EQ(in.reward, 20);
    // Read after the win, so the difference of 20 below comes from collecting alone. Collecting
    // also ends the climb, hence status 3 for the second try and floor 1 on the next entry.
    const int64_t coins = character(who).coins;
    EXPECT_EQ(status(who, 253, {i32(1)}), 0);
    EXPECT_EQ(character(who).coins, coins + 20);
    EXPECT_EQ(status(who, 253, {i32(1)}), 3) << "the reward is paid once";
    EXPECT_EQ(character(who).coins, coins + 20);
    EXPECT_EQ(enter(who, 1, 0).floor, 1) << "a new climb starts at the bottom";
}

TEST_F(TowerPodiumJournalServer, ALostFloorEndsTheClimbAndItsReward) {
    Login who = player("Loser");
    // A newcomer against the guardian of floor 30 loses.
    ASSERT_EQ(enter(who, 1, 0).status, 0);
    // The entry above has to come first, because this changes the climb's existing row. The 500
    // coins waiting there give the later 253 something it could wrongly pay out.
    exec("UPDATE tower_climbs SET floor = 30, reward_coins = ?2 WHERE character_id = ?1", character(who).id, 500);
    DecodedFight f = fightFloor(who, 1);
    EXPECT_TRUE(f.isLost);
    EXPECT_EQ(status(who, 253, {i32(1)}), 3) << "nothing left to collect";
    EXPECT_EQ(status(who, 252, {i32(1)}), 3) << "out of the tower";
}

TEST_F(TowerPodiumJournalServer, TheFirstFloorBeatenLeavesAnAwardThatPaysOnce) {
    Login who = player("Awarded");
    Login other = player("Other");
    ASSERT_NO_FATAL_FAILURE(winAFloor(who));
    auto list = send(Target::Game, 200, sessionFields(who));
    ASSERT_EQ(list->GetStatus(), 0);
    ReadBuffer& b = *list->GetBuffer();
    ASSERT_EQ(b.GetChar(), 1);
    const std::string id = b.GetString();
    EXPECT_FALSE(b.GetString().empty());
    // Read only to reach the date; this string is not checked.
    b.GetString();
    EXPECT_FALSE(b.GetString().empty()) << "a date";
    EXPECT_EQ(b.GetChar(), kAwardChallenge);

    // The other player tries while the award is still unclaimed, so the refusal is about the
    // owner: an award already claimed answers 2, not 4.
    EXPECT_EQ(status(other, 201, {str(id)}), 4) << "another player's award";
    const int64_t coins = character(who).coins;
    EXPECT_EQ(status(who, 201, {str(id)}), 0);
    EXPECT_EQ(character(who).coins, coins + 50);
    EXPECT_EQ(status(who, 201, {str(id)}), 2) << "claimed once";
    EXPECT_EQ(character(who).coins, coins + 50);
    EXPECT_EQ(send(Target::Game, 200, sessionFields(who))->GetBuffer()->GetChar(), 0);
}

TEST_F(TowerPodiumJournalServer, ClaimsOfIdsThatNameNoAwardPayNothing) {
    Login who = player("Claimer");
    // The prize is coins first, then gold, as the last two checks show.
    const int64_t award = giveAward(who, {100, 5});
    // Some of these hold the real number in another spelling: for award 1 they are "01" and "1 "
    // with a space. A lenient conversion to a number would accept both, so the id has to match as
    // text.
    for (const std::string& id : {std::string(""), std::string("0"), "0" + std::to_string(award), std::string("x"),
                                  std::to_string(award) + " ", std::string("99999")})
        EXPECT_EQ(status(who, 201, {str(id)}), 4) << "'" << id << "'";
    // Taken after the refused ids, so the differences measure the one accepted claim.
    const CharacterRecord before = character(who);
    EXPECT_EQ(status(who, 201, {str(std::to_string(award))}), 0);
    const CharacterRecord after = character(who);
    EXPECT_EQ(after.coins, before.coins + 100);
    EXPECT_EQ(after.gold, before.gold + 5);
}

TEST_F(TowerPodiumJournalServer, AChallengeEntersBothJournalsAndEitherSideReplaysTheSameScript) {
    Login a = player("Alpha");
    Login b = player("Beta");
    auto fought = send(Target::Game, 114, sessionFields(a, {str(b.qelId)}));
    ASSERT_EQ(fought->GetStatus(), 0);
    const uint32_t length = fought->GetBuffer()->GetRemaining();
    // Copied before anything is read from the buffer, so the replays are compared byte for byte
    // with the whole body.
    const std::vector<uint8_t> script(fought->GetBuffer()->GetCurAddr(), fought->GetBuffer()->GetCurAddr() + length);

    std::vector<JournalLine> mine = journal(a), theirs = journal(b);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(mine[0].kind, 0);
    EXPECT_NE(theirs[0].text.find("Alpha"), std::string::npos);
    // Each side asks with the id from its own journal; the same fight has a separate entry per
    // player.
    for (const auto& [who, id] : {std::pair{a, mine[0].id}, std::pair{b, theirs[0].id}}) {
        auto replay = send(Target::Game, 43, sessionFields(who, {str(id)}));
        ASSERT_EQ(replay->GetStatus(), 0);
        ReadBuffer& r = *replay->GetBuffer();
        EXPECT_EQ(std::vector<uint8_t>(r.GetCurAddr(), r.GetCurAddr() + r.GetRemaining()), script);
    }
    // Nobody replays another player's entry, and entries without a fight replay nothing.
    EXPECT_EQ(status(b, 43, {str(mine[0].id)}), 1);
    EXPECT_EQ(status(a, 43, {str("abc")}), 1);
    // Winning may take several fights, so only a lower bound on the number of entries is checked
    // afterwards.
    ASSERT_NO_FATAL_FAILURE(winAFloor(a));
    std::vector<JournalLine> after = journal(a);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.front().kind, 11) << "newest first: the tower floor";
    EXPECT_EQ(status(a, 43, {str(after.front().id)}), 1) << "tower entries are not replayed";
}

TEST_F(TowerPodiumJournalServer, EveryContestCommandWantsASession) {
    Login who = player("Session");
    Login stale = who;
    // Only the token is changed and the account is real, so the refusal can come from nothing but
    // the session.
    stale.token = "not-a-token";
    for (int command : {42, 43, 200, 201, 250, 251, 252, 253}) {
        // The same extra fields go to every command, whether they suit it or not, because the
        // session is refused first. Such a refusal carries command 0 and not the request's number
        // plus 1000.
        auto answer = send(Target::Game, command, sessionFields(stale, {str("1"), i32(1), chr(0), chr(0)}));
        EXPECT_EQ(answer->GetCommand(), 0) << command;
        EXPECT_EQ(answer->GetStatus(), 2) << command;
    }
}

TEST_F(TowerPodiumJournalServer, ClimbsAndAwardsSurviveARestart) {
    Login who = player("Stayer");
    ASSERT_NO_FATAL_FAILURE(winAFloor(who));
    // Floor 2 and the one award must then come from storage, as nothing held in the stopped
    // servers' memory is left.
    stopServers();
    startServers();
    EXPECT_EQ(enter(who, 1, 0).floor, 2);
    EXPECT_EQ(send(Target::Game, 200, sessionFields(who))->GetBuffer()->GetChar(), 1);
}

} // namespace
} // namespace kav::server::testing
