// A fight request over loopback HTTP: the script follows the status, decodes with the tests'
// reader, is consistent, and the player's experience and levels are kept, also across a restart.
#include "FightScriptReader.h"
#include "ServerTestSupport.h"

#include "server/characters/Progression.h"

namespace kav::server::testing {
namespace {

// Sends challenges (114) to a running server and checks the decoded script, the refusals, the
// growth in levels and the repeatability of fights. The fixture's fight helper accepts only a
// fought challenge and returns its script, in which the sender is on the left and the opponent on
// the right. Two tests stop and start the servers: one keeps the data directory to show that
// levels are stored, the other empties it to show that the same seed gives the same fight.
class Challenge : public ServerFixture {
protected:
    DecodedFight fight(const Login& who, const std::string& opponent) {
        auto answer = send(Target::Game, 114, sessionFields(who, {str(opponent)}));
        EXPECT_EQ(answer->GetCommand(), 1114);
        EXPECT_EQ(answer->GetStatus(), 0);
        // Decoding begins directly after the status, and the check on the remaining bytes proves
        // that the script is the whole body of the answer.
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
    // Checks 3 for a defeat or 12 for a win, whichever happened, because the test does not fix the
    // outcome.
    EXPECT_EQ(f.isLost ? f.loseAmount : f.winAmount, f.isLost ? 3 : 12);
}

TEST_F(Challenge, RefusedChallengesAnswer1) {
    Login me = quickRegister(), other = quickRegister(), noCharacter = quickRegister();
    createCharacter(me, "Me");
    createCharacter(other, "Other");
    // Covers a missing opponent, a missing challenger and a fight with oneself; all are answered
    // alike, so a client cannot tell them apart by status.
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
    // Fights until the first level-up and gives up after 60, so a server that grants no experience
    // fails the test instead of hanging it.
    for (int i = 0; i < 60 && !levelled; ++i) {
        DecodedFight f = fight(me, other.qelId);
        ASSERT_TRUE(fightIsConsistent(f));
        // Holds for the levelling fight too, because the script carries the level from before the
        // experience was added.
        EXPECT_EQ(f.left.level, level);
        if (f.levelUp) {
            levelled = true;
            EXPECT_EQ(f.levelUpText, "Level up! You are now level 2.");
            ++level;
        }
    }
    ASSERT_TRUE(levelled);
    stopServers();
    startServers();
    // Logs in with the stored name and password, which also needs the account to have survived the
    // restart.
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
    // Has to happen between stop and start, so that no running server still uses the files.
    std::filesystem::remove_all(dataDir);
    startServers();
    Login me2 = quickRegister(), other2 = quickRegister();
    createCharacter(me2, "Me");
    createCharacter(other2, "Other");
    DecodedFight again = fight(me2, other2.qelId);
    ASSERT_EQ(first.messages.size(), again.messages.size());
    for (size_t i = 0; i < first.messages.size(); ++i) {
        // Compares only kind and value of each message, in order; the length check before the loop
        // keeps the index valid for both scripts.
        EXPECT_EQ(first.messages[i].kind, again.messages[i].kind);
        EXPECT_EQ(first.messages[i].value, again.messages[i].value);
    }
}

} // namespace
} // namespace kav::server::testing
