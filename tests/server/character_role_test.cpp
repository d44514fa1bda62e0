// The role sheet command over loopback HTTP with the client's packet code: the own sheet and
// another player's (the asker is known by his token alone), stamina as it is spent and grows
// back, and the refusals.
#include "ServerTestSupport.h"

#include "server/character/RoleSheet.h"
#include "server/character/Stamina.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"

namespace kav::server::testing {
namespace {

// Requests role sheets through command 10 and compares them field by field with what the server's
// own constants and formulas give. sheet() sends the subject's id with the asker's token and
// decodes the answer into this struct, and challenge() is how the tests make a player spend
// stamina and gather fights. Time passes only through the fixture's clock `now`, which is also
// moved backwards once.
struct Sheet {
    std::string name;
    int level = 0, stamina = 0, staminaLimit = 0;
    int attributes[6] = {};
    int fights = 0, wins = 0, experience = 0;
    std::string faction;
    int flags[5] = {};
    int newcomer = 0, vip = 0, sex = 0;
    int coins = 0, gold = 0;
};

class RoleServer : public ServerFixture {
protected:
    Login player(const std::string& name, int sex = 1) {
        Login who = quickRegister();
        createCharacter(who, name, sex);
        return who;
    }
    // Command 10 for `subject` with `asker`'s token; the answer's status in `status`.
    Sheet sheet(const std::string& subject, const Login& asker, int* status = nullptr) {
        // The first field names whose sheet is wanted, not who is asking, so sessionFields does
        // not fit unless both are the same player.
        auto answer = send(Target::Game, 10, {str(subject), str(asker.token)});
        EXPECT_EQ(answer->GetCommand(), 1010);
        if (status) *status = answer->GetStatus();
        Sheet s;
        // A refusal is a bare status under 1010, so there is nothing to decode and a blank sheet
        // goes back.
        if (answer->GetStatus() != 0) {
            EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
            return s;
        }
        ReadBuffer& in = *answer->GetBuffer();
        s.name = in.GetString();
        s.level = in.GetInt();
        s.stamina = in.GetInt();
        s.staminaLimit = in.GetInt();
        for (int& a : s.attributes) a = in.GetInt();
        s.fights = in.GetInt();
        s.wins = in.GetInt();
        s.experience = in.GetInt();
        s.faction = in.GetString();
        for (int& f : s.flags) {
            f = in.GetChar();
            // A flag that is set is followed by a string. It is dropped, but it must be read or
            // the remaining fields would be taken from the wrong place.
            if (f) in.GetString();
        }
        s.newcomer = in.GetChar();
        s.vip = in.GetChar();
        s.sex = in.GetChar();
        s.coins = in.GetInt();
        s.gold = in.GetInt();
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return s;
    }
    void challenge(const Login& who, const Login& opponent) {
        auto answer = send(Target::Game, 114, sessionFields(who, {str(opponent.qelId)}));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(answer->GetStatus(), 0);
    }
};

TEST_F(RoleServer, TheOwnSheetCarriesEveryFieldInOrder) {
    Login me = player("Sheet", 2);
    Sheet s = sheet(me.qelId, me);
    EXPECT_EQ(s.name, "Sheet");
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.stamina, kStaminaLimit);
    EXPECT_EQ(s.staminaLimit, kStaminaLimit);
    CharacterRecord c;
    c.level = 1;
    c.life = lifeForLevel(1);
    // The expected values come from the server's own formula for a bare level-1 record, so the
    // test checks their order and transport and follows along when the formula changes.
    RoleAttributes a = roleAttributes(c);
    const int expected[6] = {a.power, a.defence, a.luck, a.agility, a.speed, a.vitality};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.attributes[i], expected[i]) << "attribute " << i + 1;
    EXPECT_EQ(s.fights, 0);
    EXPECT_EQ(s.wins, 0);
    EXPECT_EQ(s.experience, 0);
    EXPECT_EQ(s.faction, "None");
    for (int f : s.flags) EXPECT_EQ(f, 0);
    EXPECT_EQ(s.newcomer, 1) << "a level-1 fighter enjoys the newcomer's care";
    EXPECT_EQ(s.vip, 0);
    EXPECT_EQ(s.sex, 2);
    EXPECT_EQ(s.coins, kStartingCoins);
    EXPECT_EQ(s.gold, kStartingGold);
}

TEST_F(RoleServer, AnotherPlayersSheetIsAskedForWithOnesOwnToken) {
    Login me = player("Asker"), other = player("Subject");
    challenge(other, me);
    Sheet s = sheet(other.qelId, me);
    EXPECT_EQ(s.name, "Subject");
    EXPECT_EQ(s.fights, 1);
    EXPECT_EQ(s.stamina, kStaminaLimit - 1) << "his challenge cost him, not me";
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit);
    // Each side of the one fight has it in his count, while only the challenger paid a point.
    EXPECT_EQ(sheet(me.qelId, me).fights, 1) << "a challenge he defended counts for him too";
}

TEST_F(RoleServer, StaminaGrowsBackOnePointAtATimeUpToTheLimit) {
    Login me = player("Runner"), other = player("Post");
    for (int i = 0; i < 3; ++i) challenge(me, other);
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit - 3);
    // Three points are missing now. One second short of kStaminaSecondsPerPoint nothing has come
    // back, and the second after brings exactly one point, from limit - 3 to limit - 2.
    now += kStaminaSecondsPerPoint - 1;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit - 3);
    now += 1;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit - 2);
    challenge(me, other);
    // The challenge came just as a point was gained, so two halves of the interval complete the
    // next one: limit - 3 after the first half, limit - 2 after the second. Spending does not
    // restart the interval.
    now += kStaminaSecondsPerPoint / 2;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit - 3) << "the point under way is not lost by spending";
    now += kStaminaSecondsPerPoint / 2;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit - 2);
    // Time for 100 points with only two missing shows that the surplus is cut off at the limit.
    now += 100 * kStaminaSecondsPerPoint;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit);
    now -= 1000;
    EXPECT_EQ(sheet(me.qelId, me).stamina, kStaminaLimit) << "a clock that goes back takes nothing";
}

TEST_F(RoleServer, RefusalsAndErrorAnswers) {
    Login me = player("Curious");
    Login noCharacter = quickRegister();
    int status = -1;
    // These two go through sheet(), which expects command 1010: the session is good and only the
    // subject is refused. A bad token below also gives status 2, but under command 0, so the
    // status alone does not tell the two apart.
    sheet("999999999", me, &status);
    EXPECT_EQ(status, 2) << "no such player";
    sheet(noCharacter.qelId, me, &status);
    EXPECT_EQ(status, 2) << "an account without a character here";

    struct Case {
        const char* what;
        std::vector<Field> fields;
        int status;
    } cases[] = {
        {"a token nobody holds", {str(me.qelId), str("0123456789abcdef")}, 2},
        {"no token", {str(me.qelId)}, 1},
        {"nothing at all", {}, 1},
    };
    for (const Case& c : cases) {
        auto answer = send(Target::Game, 10, c.fields);
        EXPECT_EQ(answer->GetCommand(), 0) << c.what;
        EXPECT_EQ(answer->GetStatus(), c.status) << c.what;
    }
}

} // namespace
} // namespace kav::server::testing
