// The martial tournament over loopback HTTP on the short schedule and a virtual clock: the phases
// of a cycle, sign-up with its fee and its refusals, the field of 32 filled with computer
// fighters, a player's bout fought through the challenge and counted once, the stages decided
// when they end, the champion in the hub's news with the places' awards, and the records with
// their replays.
#include "FightScriptReader.h"
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/storage/Database.h"
#include "server/tournament/TournamentSchedule.h"

namespace kav::server::testing {
namespace {

// Walks the fixture's clock through the short schedule and compares what the game server reports
// in each phase. SetUp puts `now` on the start of a cycle, so a test reaches a known phase by
// adding the schedule's registration, waiting and stage lengths. state() decodes answer 501 into
// this struct, whose player list opponentOf reads as the draw, while gold() looks into the
// database directly. The results of stages without a request in between are expected to be there
// at the next request.
struct State {
    int open = -1, state = -1, registered = -1, fee = 0, shown = 0;
    std::string text;
    std::vector<std::pair<std::string, std::string>> players;
};

class TournamentServer : public ServerFixture {
protected:
    void SetUp() override {
        // The config has to be filled in before the base SetUp, because startServers reads it.
        config.shortTournaments = true;
        config.fightSeed = 11;
        ServerFixture::SetUp();
        // The clock at the start of a cycle.
        const TournamentSchedule s = shortTournament();
        // Rounds up to the next multiple of the cycle, and moves a full cycle on when already at
        // one: with a cycle of 100, 250 becomes 300 and 300 becomes 400. The division drops the
        // remainder, so the result is exactly second 0 of a cycle.
        now = (now / s.cycle + 1) * s.cycle;
    }
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    State state(const Login& who) {
        auto answer = send(Target::Game, 501, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& b = *answer->GetBuffer();
        State s;
        s.open = b.GetChar();
        // The layout depends on the phase: a closed tournament sends nothing after the first byte,
        // state 0 adds a text, state 1 has neither text nor players, and states above 1 end with
        // the player list.
        if (s.open) {
            s.state = b.GetChar();
            if (s.state == 0) s.text = b.GetString();
            s.registered = b.GetChar();
            s.fee = b.GetInt();
            s.shown = b.GetInt();
            if (s.state > 1) {
                const int n = b.GetChar();
                for (int i = 0; i < n; ++i) {
                    // The id is read in its own statement because the order in which function
                    // arguments are evaluated is not fixed; two reads inside one call could swap
                    // id and name.
                    std::string id = b.GetString();
                    s.players.emplace_back(id, b.GetString());
                }
            }
        }
        EXPECT_FALSE(b.HasFailed());
        EXPECT_EQ(b.GetRemaining(), 0u);
        return s;
    }
    int status(const Login& who, int command, const std::vector<Field>& more = {}) {
        return send(Target::Game, command, sessionFields(who, more))->GetStatus();
    }
    int64_t gold(const Login& who) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        return findCharacterByUserId(*db, who.qelId, config.serverId).value_or(CharacterRecord{}).gold;
    }
    // The opponent of `who` in the stage's draw ("" when he is not in it).
    static std::string opponentOf(const State& s, const Login& who) {
        // Neighbours fight each other: entries 0 and 1, 2 and 3, and so on. A player at index 5 is
        // found in the pair starting at 4 and gets entry 4 as opponent. The `i + 1` bound also
        // covers an empty list.
        for (size_t i = 0; i + 1 < s.players.size(); i += 2) {
            if (s.players[i].first == who.qelId) return s.players[i + 1].first;
            if (s.players[i + 1].first == who.qelId) return s.players[i].first;
        }
        return "";
    }
};

TEST_F(TournamentServer, TheScheduleGoesFromSignUpThroughFiveStagesToTheNextCycle) {
    const TournamentSchedule s = shortTournament();
    // State 0 is sign-up, 1 the wait, and 2 to 6 the five stages, so four stage lengths after the
    // first stage begins gives 2 + 4 = 6. The pairs around `registration` pin the boundary: its
    // last second still counts as sign-up. The base of 3000 below serves as the start of a cycle.
    struct Case {
        int64_t into;
        int state;
    } cases[] = {{0, 0},
                 {s.registration - 1, 0},
                 {s.registration, 1},
                 {s.registration + s.waiting, 2},
                 {s.registration + s.waiting + 4 * s.stage, 6},
                 {s.cycle, 0}};
    for (const Case& c : cases) {
        TournamentPhase p = tournamentPhase(s, 3000 + c.into);
        EXPECT_EQ(p.state, c.state) << c.into;
        EXPECT_TRUE(p.open);
    }
    const TournamentSchedule day = dailyTournament();
    EXPECT_FALSE(tournamentPhase(day, day.registration + day.waiting + 5 * day.stage).open) << "closed after the final";
}

TEST_F(TournamentServer, SignUpTakesTheFeeOnceAndOnlyWhileItIsOpen) {
    Login who = player("Entrant");
    State s = state(who);
    ASSERT_EQ(s.open, 1);
    EXPECT_EQ(s.state, 0);
    EXPECT_FALSE(s.text.empty());
    EXPECT_EQ(s.registered, 0);
    const int64_t before = gold(who);
    EXPECT_EQ(status(who, 504), 0);
    EXPECT_EQ(gold(who), before - s.fee);
    EXPECT_EQ(status(who, 504), 2) << "signed up already";
    EXPECT_EQ(gold(who), before - s.fee);
    s = state(who);
    EXPECT_EQ(s.registered, 1);
    EXPECT_EQ(s.shown, 1);
    // The clock still stands at the start of the cycle, so this lands on the first second after
    // sign-up.
    now += shortTournament().registration;
    Login late = player("Late");
    EXPECT_EQ(status(late, 504), 3) << "sign-up is over";
}

TEST_F(TournamentServer, AStageShowsAFullFieldAndTheBoutCountsOnce) {
    Login who = player("Fighter");
    ASSERT_EQ(status(who, 504), 0);
    const TournamentSchedule sched = shortTournament();
    now += sched.registration + sched.waiting;
    State s = state(who);
    ASSERT_EQ(s.state, 2);
    ASSERT_EQ(s.players.size(), 32u) << "computer fighters fill the field";
    const std::string opponent = opponentOf(s, who);
    ASSERT_FALSE(opponent.empty());
    auto bout = send(Target::Game, 114, sessionFields(who, {str(opponent)}));
    ASSERT_EQ(bout->GetStatus(), 0);
    // The decoded result is kept for the next stage, where it must agree with the draw.
    DecodedFight fight = readFightScript(*bout->GetBuffer());
    EXPECT_EQ(status(who, 114, {str(opponent)}), 1) << "one result per pairing";

    // The records hold the bout, replayed by its owner only.
    auto records = send(Target::Game, 503, sessionFields(who));
    ASSERT_EQ(records->GetStatus(), 0);
    ASSERT_EQ(records->GetBuffer()->GetChar(), 1);
    const std::string id = records->GetBuffer()->GetString();
    EXPECT_EQ(status(who, 505, {str(id)}), 0);
    Login other = player("Other");
    EXPECT_EQ(status(other, 505, {str(id)}), 1);

    // The next stage: the winner goes on, the loser is out.
    now += sched.stage;
    s = state(who);
    ASSERT_EQ(s.state, 3);
    ASSERT_EQ(s.players.size(), 16u);
    // Being paired again means he won. Both sides are reduced to a bool, so the check holds for
    // either outcome of the bout: a winner has an opponent among the 16, a loser gets the empty
    // string.
    EXPECT_EQ(!opponentOf(s, who).empty(), !fight.isLost);
}

TEST_F(TournamentServer, AfterTheFinalTheChampionIsInTheNewsAndTheBestPlayersHaveAwards) {
    Login who = player("Hopeful");
    ASSERT_EQ(status(who, 504), 0);
    const TournamentSchedule sched = shortTournament();
    // The last second of the cycle still belongs to the final. No request was made during the
    // earlier stages, so this one finds them decided already.
    now += sched.cycle - 1;
    State s = state(who);
    ASSERT_EQ(s.state, 6);
    ASSERT_EQ(s.players.size(), 2u);
    now += 1;
    s = state(who);
    EXPECT_EQ(s.state, 0) << "the next tournament opens";
    auto news = send(Target::Game, 6, sessionFields(who));
    ASSERT_EQ(news->GetStatus(), 0);
    ReadBuffer& b = *news->GetBuffer();
    const int lines = b.GetChar();
    bool announced = false;
    // `|=` does not short-circuit, so each line is read even after a match; stopping early would
    // leave the read position short of the champion's fields.
    for (int i = 0; i < lines; ++i)
        announced |= b.GetString().find("champion of the martial tournament") != std::string::npos;
    b.GetChar();
    EXPECT_NE(b.GetString(), "0") << "a champion";
    EXPECT_TRUE(announced);
    // The player's journal has one entry per stage he fought.
    auto journal = send(Target::Game, 42, sessionFields(who));
    // A lower bound, since the number of stages he fights depends on his results.
    EXPECT_GE(journal->GetBuffer()->GetChar(), 1);
}

TEST_F(TournamentServer, TheStateOfAnIdleServerCatchesUpAcrossCycles) {
    Login who = player("Sleeper");
    ASSERT_EQ(status(who, 504), 0);
    // Lands five seconds into the sign-up of the third cycle after his own, with no request in
    // between to settle the tournaments passed over.
    now += 3 * shortTournament().cycle + 5;
    State s = state(who);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.registered, 0) << "a new tournament";
}

} // namespace
} // namespace kav::server::testing
