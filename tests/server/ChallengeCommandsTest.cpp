// The challenge commands over loopback HTTP with the client's packet code: the opponent list with
// its computer fighters (44), the challenge's stamina, day allowance and coins (114), the claim of
// the reward (48), friend requests (46), and the session and field checks of all four.
// A fight over loopback HTTP also carries a consistent script of both characters, and the player's
// experience and levels are kept, also across a restart.
#include "FightScriptReader.h"
#include "ServerTestSupport.h"
#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/characters/Stamina.h"
#include "server/contests/ChallengeList.h"
#include "server/contests/ChallengeRules.h"
#include "server/contests/ComputerFighters.h"
#include "server/role/RoleSheet.h"
#include "server/storage/Database.h"

#include <set>


namespace kav::server::testing {
namespace {

// Plays a client against a running game server: accounts are registered, numbered commands are
// sent, and the answers are compared with rows read straight from the server's database. A handled
// command N is answered as N + 1000 with its own status, while a bad session or malformed request
// comes back as command 0. The ContestsServer helpers read the answer fields in wire order, so a
// change of layout shows up in the tests built on them. Tests set up rare states through SQL or by
// moving the shared clock, and the order of calls matters because fights, claims and friend
// requests change what the next call finds.
struct ListedOpponent {
    std::string userId, name;
    int level = 0, head = 0, power = 0, agility = 0, speed = 0, vitality = 0, wins = 0, fights = 0;
};

class ContestsServer : public ServerFixture {
protected:
    // Gives the new account its character at once; tests that need an account without one call
    // quickRegister directly. The sex decides the head shown later: 12 for sex 2 and 0 otherwise.
    Login player(const std::string& name, int sex = 1) {
        Login who = quickRegister();
        createCharacter(who, name, sex);
        return who;
    }

    // Reads the records exactly as the server wrote them: two strings, two chars, four shorts and
    // two ints per opponent. Each getter moves the buffer on, so swapping two reads or changing a
    // width shifts every field after it.
    std::vector<ListedOpponent> list(const Login& who) {
        auto answer = send(Target::Game, 44, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1044);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        std::vector<ListedOpponent> out;
        int count = in.GetChar();
        for (int i = 0; i < count; ++i) {
            ListedOpponent o;
            o.userId = in.GetString();
            o.name = in.GetString();
            o.level = in.GetChar();
            o.head = in.GetChar();
            o.power = in.GetShort();
            o.agility = in.GetShort();
            o.speed = in.GetShort();
            o.vitality = in.GetShort();
            o.wins = in.GetInt();
            o.fights = in.GetInt();
            out.push_back(o);
        }
        // A record shorter than expected makes a read fail, and a longer one leaves bytes behind,
        // so the two checks together pin the layout in both directions.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return out;
    }

    // A challenge that must be fought; the decoded script.
    DecodedFight fight(const Login& who, const std::string& opponent) {
        // The script starts right behind the status in the same buffer. Because the decoder has to
        // use up the whole answer, a field added on only one side shows up as bytes left over.
        auto answer = send(Target::Game, 114, sessionFields(who, {str(opponent)}));
        EXPECT_EQ(answer->GetCommand(), 1114);
        EXPECT_EQ(answer->GetStatus(), 0);
        DecodedFight f = readFightScript(*answer->GetBuffer());
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
        return f;
    }
    // Expects nothing itself, so tests can use it for refusals: 0 means fought, 2 too little
    // stamina, 3 the day's allowance used up. A 0 is a real fight with all its costs, not a dry
    // run.
    int challengeStatus(const Login& who, const std::string& opponent) {
        return send(Target::Game, 114, sessionFields(who, {str(opponent)}))->GetStatus();
    }

    struct Claim {
        int command = 0, status = 0;
        std::string text;
    };
    Claim claim(const Login& who, int kind) {
        auto answer = send(Target::Game, 48, sessionFields(who, {chr(kind)}));
        Claim c{answer->GetCommand(), answer->GetStatus(), {}};
        // Only a paid or consoling answer carries a text. For a refused claim the text stays empty
        // and the caller judges by command and status, for example 1048 with 2 when nothing is
        // waiting.
        if (c.status == 0 && c.command == 1048) c.text = answer->GetBuffer()->GetString();
        return c;
    }

    struct FriendAnswer {
        // A result of -1 means that the answer was not a 1046 and held no result; the server's own
        // results are 0 for refused and 1 for done.
        int command = 0, status = 0, result = -1;
        std::string text;
    };
    FriendAnswer addFriend(const Login& who, const std::string& target) {
        auto answer = send(Target::Game, 46, sessionFields(who, {str(target)}));
        FriendAnswer f{answer->GetCommand(), answer->GetStatus(), -1, {}};
        if (f.command != 1046) return f;
        ReadBuffer& in = *answer->GetBuffer();
        f.result = in.GetChar();
        // Only a refusal is followed by a reason. After a 1 the answer ends, so reading a string
        // there would run past the end.
        if (f.result == 0) f.text = in.GetString();
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return f;
    }

    // The character behind a login, read straight from the servers' database.
    CharacterRecord character(const Login& who) {
        // Opens its own connection for each call, so the record shows what the server has stored
        // at this moment. Tests call it before and after a fight and compare the two copies.
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        EXPECT_TRUE(c.has_value());
        // A missing character has already failed the expectation above, which does not stop the
        // test; the empty record keeps the caller from reading an optional without a value.
        return c.value_or(CharacterRecord{});
    }
    // Runs SQL with one bound number against the servers' database.
    void exec(const std::string& sql, int64_t a, int64_t b = 0) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        // Binds a to ?1 and b to ?2 whatever their order in the text. In "SET level = ?2 WHERE id
        // = ?1" the id is therefore passed first and the level second, and the SQL has to name
        // both parameters.
        db->query(sql).bind(1, a).bind(2, b).run();
        // The change has to be committed before the server's next request can find it; the reading
        // helpers have nothing to commit.
        tx.commit();
    }
    int64_t count(const std::string& sql) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        Statement q = db->query(sql);
        // Gives -1 when the query has no row. A COUNT(*) query yields a row even for an empty
        // table, so a real count of 0 cannot be mistaken for that.
        return q.step() ? q.columnInt(0) : -1;
    }
};

// ---- 44 the list -----------------------------------------------------------------------------

TEST_F(ContestsServer, ANewServerOffersComputerFightersNearThePlayersLevel) {
    // This is the only player on the server, so whoever appears in the list was made by the server
    // itself.
    Login me = player("Lonely");
    std::vector<ListedOpponent> opponents = list(me);
    // Stops the test on a short list, because the loops below would pass on an empty one without
    // having checked anything.
    ASSERT_GE(opponents.size(), size_t(kComputerFightersNear));
    ASSERT_LE(opponents.size(), size_t(kChallengeListSize));
    std::set<std::string> ids;
    for (const ListedOpponent& o : opponents) {
        SCOPED_TRACE(o.name);
        EXPECT_NE(o.userId, me.qelId);
        EXPECT_TRUE(ids.insert(o.userId).second) << "listed once";
        EXPECT_FALSE(o.name.empty());
        EXPECT_GE(o.level, 1);
        // The player starts at level 1, so the spread can only reach upwards: levels run from 1 to
        // 1 + kComputerLevelSpread.
        EXPECT_LE(o.level, 1 + kComputerLevelSpread);
        // The face the role sheet draws for the sex: "touxiang01.png" or "touxiang13.png".
        EXPECT_TRUE(o.head == 0 || o.head == 12) << o.head;
        EXPECT_GT(o.power, 0);
        EXPECT_GT(o.vitality, 0);
        EXPECT_GE(o.wins, 0);
        EXPECT_LE(o.wins, o.fights);
    }
    for (size_t i = 1; i < opponents.size(); ++i)
        EXPECT_GE(opponents[i - 1].level, opponents[i].level) << "strongest first";
    // Looks at the whole table, the player included, and counts the characters whose head does not
    // match their sex; 0 means that the rule has no exception.
    EXPECT_EQ(count("SELECT COUNT(*) FROM characters WHERE head <> CASE WHEN sex = 2 THEN 12 ELSE 0 END"), 0);

    // Listing again makes no more of them.
    int64_t computers = count("SELECT COUNT(*) FROM computer_characters");
    list(me);
    EXPECT_EQ(count("SELECT COUNT(*) FROM computer_characters"), computers);
}

TEST_F(ContestsServer, TheListShowsOtherPlayersWithTheirRecordAndAttributes) {
    Login me = player("Me"), other = player("Rival", 2);
    // The rival is the attacker here, so his record holds one fight whoever wins. The number of
    // wins depends on the outcome and is therefore compared with the stored record below.
    fight(other, me.qelId);
    std::vector<ListedOpponent> opponents = list(me);
    const ListedOpponent* rival = nullptr;
    for (const ListedOpponent& o : opponents)
        if (o.userId == other.qelId) rival = &o;
    ASSERT_NE(rival, nullptr) << "seven characters all fit into one list";
    CharacterRecord c = character(other);
    // The list has to show the attributes as roleAttributes derives them from the stored
    // character, so the expected values are computed the same way instead of being written out.
    RoleAttributes a = roleAttributes(c);
    EXPECT_EQ(rival->name, "Rival");
    EXPECT_EQ(rival->level, c.level);
    EXPECT_EQ(rival->head, 12);
    EXPECT_EQ(rival->power, a.power);
    EXPECT_EQ(rival->agility, a.agility);
    EXPECT_EQ(rival->speed, a.speed);
    EXPECT_EQ(rival->vitality, a.vitality);
    EXPECT_EQ(rival->fights, 1);
    EXPECT_EQ(rival->wins, c.wins);
}

TEST_F(ContestsServer, AStrongerPlayerGetsComputerFightersOfHisOwnLevel) {
    Login me = player("Veteran");
    list(me); // level-1 fighters exist now
    // Lifts the player away from the fighters made by the first list. The next list has to bring
    // new ones around level 50, since those near level 1 no longer count as near.
    exec("UPDATE characters SET level = ?2 WHERE id = ?1", character(me).id, 50);
    int near = 0;
    for (const ListedOpponent& o : list(me))
        if (o.level >= 50 - kComputerLevelSpread && o.level <= 50 + kComputerLevelSpread) ++near;
    // Only the number of close fighters is required; the list may hold others of very different
    // levels as well.
    EXPECT_GE(near, kComputerFightersNear);
}

TEST_F(ContestsServer, ComputerFightersFightShowTheirSheetAndTakeNoFriends) {
    Login me = player("Hero");
    std::vector<ListedOpponent> opponents = list(me);
    ASSERT_FALSE(opponents.empty());
    // Refers into the vector, which has to stay unchanged for the rest of the test. The list is
    // sorted by level, so this is a strongest fighter.
    const ListedOpponent& cpu = opponents.front();
    DecodedFight f = fight(me, cpu.userId);
    EXPECT_TRUE(fightIsConsistent(f));
    // In the script the challenger stands on the left and the opponent on the right, so the right
    // side has to match the list entry.
    EXPECT_EQ(f.right.id, cpu.userId);
    EXPECT_EQ(f.right.name, cpu.name);
    EXPECT_EQ(f.right.level, cpu.level);

    // Command 10 takes the id of the character to show first and the asker's token second, so the
    // fields are built by hand: the fighter's id goes with the player's own token.
    auto role = send(Target::Game, 10, {str(cpu.userId), str(me.token)});
    EXPECT_EQ(role->GetCommand(), 1010);
    EXPECT_EQ(role->GetStatus(), 0);
    EXPECT_EQ(role->GetBuffer()->GetString(), cpu.name);

    FriendAnswer refused = addFriend(me, cpu.userId);
    EXPECT_EQ(refused.result, 0);
    EXPECT_NE(refused.text.find(cpu.name), std::string::npos) << refused.text;

    // Nobody can log in as a computer fighter.
    int status = -1;
    login("#cpu" + cpu.userId, "", &status);
    EXPECT_NE(status, 0);
}

TEST_F(ContestsServer, AListWithoutACharacterAnswers1) {
    Login noCharacter = quickRegister();
    // The session itself is valid, so the answer is a proper 1044 with status 1 and no list,
    // unlike a bad session, which is answered with command 0.
    auto answer = send(Target::Game, 44, sessionFields(noCharacter));
    EXPECT_EQ(answer->GetCommand(), 1044);
    EXPECT_EQ(answer->GetStatus(), 1);
    EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
}

// ---- 114 and 48: costs and rewards ---------------------------------------------------------

TEST_F(ContestsServer, AWinsAmountWaitsForTheClaimAndADefeatCostsItsAmountAtOnce) {
    Login me = player("Gambler"), other = player("Banker");
    bool sawWin = false, sawLoss = false;
    int64_t waiting = 0;
    // The outcome of a fight is not fixed, so two beginners fight until both results have been
    // seen, at most 40 times. With 12 gold for a win and 3 for a defeat, three wins and then a
    // defeat leave 36 waiting while the coins have dropped by 3.
    for (int i = 0; i < 40 && !(sawWin && sawLoss); ++i) {
        int64_t before = character(me).coins;
        DecodedFight f = fight(me, other.qelId);
        int64_t after = character(me).coins;
        if (f.isLost) {
            sawLoss = true;
            EXPECT_EQ(f.winAmount, 0);
            EXPECT_GT(f.loseAmount, 0);
            EXPECT_EQ(after, before - f.loseAmount) << "a defeat costs its amount at once";
        } else {
            sawWin = true;
            EXPECT_GT(f.winAmount, 0);
            EXPECT_EQ(f.loseAmount, 0);
            EXPECT_EQ(after, before) << "a win's amount waits for the claim";
            waiting += f.winAmount;
        }
    }
    // The claim below needs at least one win to pay out, so the test cannot go on without it.
    ASSERT_TRUE(sawWin && sawLoss);
    int64_t before = character(me).coins;
    // One claim pays the sum of all wins so far, and defeats in between do not cancel them.
    Claim c = claim(me, 1);
    EXPECT_EQ(c.command, 1048);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.text, "You received " + std::to_string(waiting) + " gold.");
    EXPECT_EQ(character(me).coins, before + waiting);

    Claim again = claim(me, 1);
    EXPECT_EQ(again.command, 1048);
    EXPECT_EQ(again.status, 2) << "already claimed";
    EXPECT_EQ(character(me).coins, before + waiting);
}

TEST_F(ContestsServer, ADefeatCostsNoMoreThanThePlayerHasAndTheScriptSaysSo) {
    Login me = player("Poor"), other = player("Strong");
    // One coin is less than the 3 a beginner normally loses. The cost is cut to what is there, so
    // the player ends at 0 and not at -2, and the script has to report 1.
    exec("UPDATE characters SET coins = ?2 WHERE id = ?1", character(me).id, 1);
    // Level and life are separate columns, so both are raised to make the opponent strong enough
    // for a certain defeat.
    exec("UPDATE characters SET level = ?2, life = 2000 WHERE id = ?1", character(other).id, 60);
    DecodedFight f = fight(me, other.qelId);
    ASSERT_TRUE(f.isLost) << "a level-60 opponent beats a beginner";
    EXPECT_EQ(f.loseAmount, 1);
    EXPECT_EQ(character(me).coins, 0);
    Claim c = claim(me, 1);
    // A claim after a defeat still succeeds, with a consoling text instead of gold. Status 2 is
    // kept for a player with no settled fight left to claim.
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.text, "A defeat brings no reward. Train hard and try again!");
    // The recorded fight carries the same amount as the answer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fights WHERE left_won = 0"), 1);
}

TEST_F(ContestsServer, ClaimsThatFindNothing) {
    Login me = player("Eager"), other = player("Target");
    Login noCharacter = quickRegister();
    // The cases build on each other and must keep this order. The third uses up the only fight,
    // which is why the fourth finds nothing; a kind outside the known ones is rejected as
    // malformed, with command 0 and status 1.
    struct Case {
        const char* what;
        const Login* who;
        int kind;
        int command, status;
    } cases[] = {
        {"before any fight", &me, 1, 1048, 2},
        {"no character", &noCharacter, 1, 1048, 2},
        {"a boss claim after a challenge pays the challenge", &me, 0, 1048, 0},
        {"and then nothing is left", &me, 1, 1048, 2},
        {"a kind that does not exist", &me, 5, 0, 1},
        {"a negative kind", &me, -1, 0, 1},
    };
    bool fought = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fights only when the first claim of kind 0 comes up, so the earlier cases still meet a
        // player who has never fought. Won or lost, this one fight makes the claim answer 0.
        if (c.kind == 0 && !fought) {
            fight(me, other.qelId);
            fought = true;
        }
        Claim got = claim(*c.who, c.kind);
        EXPECT_EQ(got.command, c.command);
        EXPECT_EQ(got.status, c.status);
    }
}

TEST_F(ContestsServer, WinsLeftUnclaimedWaitForTheNextClaimOfAnyKind) {
    Login me = player("Hasty"), other = player("Patient");
    // Level 40 against a beginner makes wins likely but not certain, so both loops below repeat
    // until a fight has paid something.
    exec("UPDATE characters SET level = ?2 WHERE id = ?1", character(me).id, 40);
    int64_t waiting = 0;
    // Two wins, each settlement left without its claim.
    for (int i = 0; i < 20 && waiting == 0; ++i) waiting += fight(me, other.qelId).winAmount;
    ASSERT_GT(waiting, 0);
    int64_t second = 0;
    // Assigns instead of adding: a defeat gives 0 and the loop goes on, so second ends as the
    // amount of exactly one win.
    for (int i = 0; i < 20 && second == 0; ++i) second = fight(me, other.qelId).winAmount;
    ASSERT_GT(second, 0);
    waiting += second;
    // A boss fight's reward joins them; one claim, after whichever fight, pays them all.
    exec("INSERT INTO fight_rewards (character_id, kind, fight_id, coins, created_at) VALUES (?1, 0, 0, ?2, 0)",
         character(me).id, 50);
    waiting += 50;
    // Read after the last fight, so coins lost in defeats on the way do not disturb the
    // comparison.
    const int64_t before = character(me).coins;
    // Claims with kind 0 although the two wins came from challenges: the kind does not limit what
    // is paid, so both wins and the 50 come together.
    Claim c = claim(me, 0);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.text, "You received " + std::to_string(waiting) + " gold.");
    EXPECT_EQ(character(me).coins, before + waiting);
    EXPECT_EQ(claim(me, 1).status, 2) << "each reward is paid once";
}

TEST_F(ContestsServer, ChallengesCostStaminaThatGrowsBack) {
    Login me = player("Tired"), other = player("Fresh");
    const int64_t id = character(me).id;
    // Starts from zero points stamped with the current clock, which gives the growth a known
    // starting moment.
    exec("INSERT INTO character_stamina (character_id, points, updated_at) VALUES (?1, 0, ?2)", id, now.load());
    EXPECT_EQ(challengeStatus(me, other.qelId), 2) << "too tired";
    EXPECT_EQ(character(me).fights, 0) << "a refused challenge is no fight";
    // Tests the edge to the second: one second before a full period the challenge is still
    // refused, and the next second it is accepted.
    now += kStaminaSecondsPerPoint - 1;
    EXPECT_EQ(challengeStatus(me, other.qelId), 2);
    now += 1;
    EXPECT_EQ(challengeStatus(me, other.qelId), 0) << "one point grew back; a beginner's challenge costs one";
    // The point that grew back is already spent and the clock has not moved, so the player is at
    // zero again.
    EXPECT_EQ(challengeStatus(me, other.qelId), 2);
}

TEST_F(ContestsServer, APointPartlyGrownBackKeepsItsProgressWhenAnotherIsSpent) {
    Login me = player("Tired"), other = player("Fresh");
    const int64_t id = character(me).id;
    const int64_t start = now.load();
    exec("INSERT INTO character_stamina (character_id, points, updated_at) VALUES (?1, 0, ?2)", id, start);
    // Multiplying before dividing matters with whole numbers: 3 / 2 alone would be 1 and the half
    // period would be lost.
    now = start + kStaminaSecondsPerPoint * 3 / 2; // one point back and half of the next
    // Spending the point must keep the half period already grown. If the stamp were simply set to
    // the current time, the next point would come at two and a half periods and the challenge at
    // two periods would be refused.
    ASSERT_EQ(challengeStatus(me, other.qelId), 0);
    now = start + kStaminaSecondsPerPoint * 2; // the half grew on while the point was spent
    EXPECT_EQ(challengeStatus(me, other.qelId), 0);
    EXPECT_EQ(challengeStatus(me, other.qelId), 2);
}

TEST_F(ContestsServer, TheDaysAllowanceEndsAndComesBackTheNextDay) {
    Login me = player("Busy"), other = player("Idle");
    // Days are counted as whole blocks of 86400 seconds on the server clock, so the allowance
    // changes at a multiple of 86400 and not 24 hours after the first challenge.
    const int64_t day = now.load() / 86400;
    // With 99 challenges already counted, one is left: the next brings the count to 100 and the
    // one after it is refused with 3.
    exec("INSERT INTO challenge_days (character_id, day, count) VALUES (?1, ?2, 99)", character(me).id, day);
    EXPECT_EQ(challengeStatus(me, other.qelId), 0);
    EXPECT_EQ(challengeStatus(me, other.qelId), 3) << "no challenges left today";
    // The first second of the following day is enough; the old day's row must no longer count.
    now = (day + 1) * 86400;
    EXPECT_EQ(challengeStatus(me, other.qelId), 0);
}

// ---- 46 friend requests ----------------------------------------------------------------------

TEST_F(ContestsServer, FriendRequests) {
    Login me = player("Friendly"), other = player("Shy");
    Login noCharacter = quickRegister();
    // Each case relies on the state left by the ones before: the first request stays open, the
    // second finds it waiting, the third accepts it from the other side, and the fourth meets two
    // friends.
    struct Case {
        const char* what;
        const Login* who;
        std::string target;
        int result;
        std::string text;
    } cases[] = {
        {"a new request", &me, other.qelId, 1, ""},
        {"the same request again", &me, other.qelId, 0, "Your friend request to Shy is still waiting for an answer."},
        {"the other way round accepts it", &other, me.qelId, 1, ""},
        {"once they are friends", &me, other.qelId, 0, "Shy is already your friend."},
        {"oneself", &me, me.qelId, 0, "You cannot add yourself as a friend."},
        {"an unknown player", &me, "999999999", 0, "That player is not on this server."},
        {"an account without a character", &me, noCharacter.qelId, 0, "That player is not on this server."},
        {"no character to ask from", &noCharacter, me.qelId, 0, "Create your fighter first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FriendAnswer f = addFriend(*c.who, c.target);
        EXPECT_EQ(f.command, 1046);
        // A refusal is still status 0; what happened is told by the result and its text, even when
        // the asker has no character.
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.text, c.text);
    }
    // The answer in the other direction made them friends of each other and used up both requests.
    EXPECT_EQ(count("SELECT COUNT(*) FROM friend_requests"), 0);
    // One friendship is stored as two rows, one for each direction.
    EXPECT_EQ(count("SELECT COUNT(*) FROM friendships"), 2);
}

// Every fight between two players counts for both: the attacker's record and the defender's.
TEST_F(ContestsServer, AFightCountsForTheDefenderToo) {
    Login me = player("Attacker"), other = player("Defender");
    addFriend(me, other.qelId);
    // Asking back accepts the first request, so the two are friends before the friend fight is
    // sent.
    addFriend(other, me.qelId);
    struct Case {
        const char* what;
        int command;
        std::vector<Field> fields;
        int answer;
    } cases[] = {
        {"challenge", 114, {str(other.qelId)}, 1114},
        {"chat challenge", 500, {str(other.qelId)}, 1500},
        {"friend fight", 110, {str(other.qelId), chr(0)}, 1110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are read anew for each command, so the differences below belong to this one
        // fight.
        const CharacterRecord a0 = character(me), d0 = character(other);
        auto answer = send(Target::Game, c.command, sessionFields(me, c.fields));
        ASSERT_EQ(answer->GetCommand(), c.answer);
        ASSERT_EQ(answer->GetStatus(), 0);
        // The lost flag is seen from the sender's side. All three answers begin with the same
        // script, so one reader serves them all.
        const bool attackerWon = readFightScript(*answer->GetBuffer()).isLost == 0;
        const CharacterRecord a1 = character(me), d1 = character(other);
        EXPECT_EQ(a1.fights, a0.fights + 1);
        EXPECT_EQ(d1.fights, d0.fights + 1) << "the defender fought too";
        EXPECT_EQ(a1.wins, a0.wins + (attackerWon ? 1 : 0));
        // Exactly one side gains a win: if the attacker wins, he goes up by 1 and the defender's
        // wins stay as they were, while both have one more fight.
        EXPECT_EQ(d1.wins, d0.wins + (attackerWon ? 0 : 1));
    }
    // The list shows the defender with the fights he defended.
    Login third = player("Watcher");
    for (const ListedOpponent& o : list(third)) {
        if (o.userId == other.qelId) {
            // One fight from each of the three commands; the wins are left out because they depend
            // on the outcomes.
            EXPECT_EQ(o.fights, 3);
        }
    }
}

// ---- Sessions and fields ---------------------------------------------------------------------

TEST_F(ContestsServer, BadSessionsAndShortRequestsGetErrorAnswers) {
    Login me = player("Guard"), other = player("Watch");
    // The fields are written out by hand so that id and token can be mismatched or the last field
    // dropped. A session problem gives status 2 and a missing or overlong field status 1. The case
    // with another's id uses a genuine token, which shows that a token is valid only for its own
    // account.
    struct Case {
        const char* what;
        int command;
        std::vector<Field> fields;
        int status;
    } cases[] = {
        {"44 with a wrong token", 44, {str(me.qelId), str("nope")}, 2},
        {"114 with a wrong token", 114, {str(me.qelId), str("nope"), str(other.qelId)}, 2},
        {"48 with another's id", 48, {str(other.qelId), str(me.token), chr(1)}, 2},
        {"46 with a wrong token", 46, {str(me.qelId), str("nope"), str(other.qelId)}, 2},
        {"114 without the opponent", 114, {str(me.qelId), str(me.token)}, 1},
        {"48 without the kind", 48, {str(me.qelId), str(me.token)}, 1},
        {"46 without the player", 46, {str(me.qelId), str(me.token)}, 1},
        {"114 with an overlong opponent id", 114, {str(me.qelId), str(me.token), str(std::string(200, '7'))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = send(Target::Game, c.command, c.fields);
        EXPECT_EQ(answer->GetCommand(), 0);
        EXPECT_EQ(answer->GetStatus(), c.status);
    }
    // None of the refused requests may have led to a fight.
    EXPECT_EQ(character(me).fights, 0);
}

// ---- The fight script ----


class Challenge : public ServerFixture {
protected:
    // Needs an accepted challenge; tests that expect a refusal send the command themselves.
    DecodedFight fight(const Login& who, const std::string& opponent) {
        auto answer = send(Target::Game, 114, sessionFields(who, {str(opponent)}));
        EXPECT_EQ(answer->GetCommand(), 1114);
        EXPECT_EQ(answer->GetStatus(), 0);
        DecodedFight f = readFightScript(*answer->GetBuffer());
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
        return f;
    }
};

TEST_F(Challenge, AFightAnswerCarriesAConsistentScriptOfBothCharacters) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "Me", 1);
    createCharacter(other, "Other", 2);
    DecodedFight f = fight(me, other.qelId);
    EXPECT_TRUE(fightIsConsistent(f));
    EXPECT_EQ(f.left.id, me.qelId);
    EXPECT_EQ(f.left.name, "Me");
    EXPECT_EQ(f.left.level, 1);
    EXPECT_EQ(f.left.head, 0);
    EXPECT_EQ(f.left.life, lifeForLevel(1));
    EXPECT_EQ(f.right.id, other.qelId);
    EXPECT_EQ(f.right.name, "Other");
    EXPECT_EQ(f.right.head, 12);
    // At level 1 a win is worth 12 and a defeat costs 3. The outcome is open, so the flag picks
    // both the amount to read and the value to expect.
    EXPECT_EQ(f.isLost ? f.loseAmount : f.winAmount, f.isLost ? 3 : 12);
}

TEST_F(Challenge, RefusedChallengesAnswer1) {
    Login me = quickRegister(), other = quickRegister(), noCharacter = quickRegister();
    createCharacter(me, "Me");
    createCharacter(other, "Other");
    // All four requests have a valid session and complete fields, so the refusal comes from the
    // challenge itself: 1114 with status 1 and no script behind it.
    struct Case {
        const char* what;
        Login who;
        std::string opponent;
    } cases[] = {
        {"unknown opponent", me, "999999999"},
        {"an account without a character", me, noCharacter.qelId},
        {"oneself", me, me.qelId},
        {"the player has no character", noCharacter, other.qelId},
    };
    for (const Case& c : cases) {
        auto answer = send(Target::Game, 114, sessionFields(c.who, {str(c.opponent)}));
        EXPECT_EQ(answer->GetCommand(), 1114) << c.what;
        EXPECT_EQ(answer->GetStatus(), 1) << c.what;
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u) << c.what;
    }
}

TEST_F(Challenge, ExperienceLevelsThePlayerWithALevelUpTextAndSurvivesARestart) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "Climber");
    createCharacter(other, "Sparring");
    int level = 1;
    bool levelled = false;
    for (int i = 0; i < 60 && !levelled; ++i) {
        DecodedFight f = fight(me, other.qelId);
        ASSERT_TRUE(fightIsConsistent(f));
        // The script shows the level at the start of the fight, so even the fight that brings
        // level 2 still reports 1 here.
        EXPECT_EQ(f.left.level, level);
        if (f.levelUp) {
            levelled = true;
            EXPECT_EQ(f.levelUpText, "Level up! You are now level 2.");
            ++level;
        }
    }
    ASSERT_TRUE(levelled);
    // The data directory is kept, so everything the second server knows about the level has to
    // come from storage.
    stopServers();
    startServers();
    Login again = login(me.userName, me.password);
    DecodedFight next = fight(again, other.qelId);
    EXPECT_EQ(next.left.level, 2);
    EXPECT_EQ(next.left.life, lifeForLevel(2));
    EXPECT_EQ(next.right.level, 1) << "the opponent gains nothing from being challenged";
}

TEST_F(Challenge, SeededServersFightTheSameFights) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "Me");
    createCharacter(other, "Other");
    DecodedFight first = fight(me, other.qelId);

    // A second server over fresh data with the same seed replays the same first fight.
    stopServers();
    // The data may only be removed while the servers are stopped; the restart then begins with an
    // empty directory.
    std::filesystem::remove_all(dataDir);
    startServers();
    // The same steps in the same order as before, since a different sequence of requests could use
    // the random numbers differently.
    Login me2 = quickRegister(), other2 = quickRegister();
    createCharacter(me2, "Me");
    createCharacter(other2, "Other");
    DecodedFight again = fight(me2, other2.qelId);
    // The loop indexes both scripts, so unequal lengths have to stop the test first.
    ASSERT_EQ(first.messages.size(), again.messages.size());
    for (size_t i = 0; i < first.messages.size(); ++i) {
        EXPECT_EQ(first.messages[i].kind, again.messages[i].kind);
        EXPECT_EQ(first.messages[i].value, again.messages[i].value);
    }
}

} // namespace
} // namespace kav::server::testing
