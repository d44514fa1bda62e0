// The boss commands (3, 111 and the claim 48 after them) and the skill commands (13 and 30) over
// loopback HTTP with the client's packet code.
#include "ServerTestSupport.h"

#include "server/characters/CharacterStore.h"
#include "server/ServerContext.h"
#include "server/skills/SkillUpgrade.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

class BossAndSkills : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    std::vector<std::string> bossIds(const Login& who, int place, int* status = nullptr) {
        auto a = send(Target::Game, 3, sessionFields(who, {chr(place), i32(0)}));
        EXPECT_EQ(a->GetCommand(), 1003);
        if (status) *status = a->GetStatus();
        std::vector<std::string> ids;
        if (a->GetStatus() != 0) return ids;
        ReadBuffer& in = *a->GetBuffer();
        int count = in.GetChar();
        int lastLevel = 0;
        for (int i = 0; i < count; ++i) {
            ids.push_back(in.GetString());
            in.GetString();
            const int level = in.GetChar();
            EXPECT_GT(level, lastLevel) << "bosses rise in level";
            lastLevel = level;
            in.GetChar();
            in.GetChar();
        }
        EXPECT_FALSE(in.HasFailed());
        return ids;
    }
    int fight(const Login& who, const std::string& bossId, int faction = 0) {
        return send(Target::Game, 111, sessionFields(who, {str(bossId), chr(faction)}))->GetStatus();
    }
    int64_t coins(const Login& who) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        return c ? c->coins : -1;
    }
    int claim(const Login& who) { return send(Target::Game, 48, sessionFields(who, {chr(0)}))->GetStatus(); }
    int upgrade(const Login& who, int id, int level) {
        return send(Target::Game, 30, sessionFields(who, {i32(id), chr(level)}))->GetStatus();
    }
    std::vector<std::pair<int, int>> skills(const Login& who) {
        auto a = send(Target::Game, 13, sessionFields(who));
        EXPECT_EQ(a->GetStatus(), 0);
        ReadBuffer& in = *a->GetBuffer();
        std::vector<std::pair<int, int>> out;
        int count = in.GetInt();
        for (int i = 0; i < count; ++i) {
            int id = in.GetInt();
            out.emplace_back(id, in.GetChar());
        }
        EXPECT_FALSE(in.HasFailed());
        return out;
    }
};

TEST_F(BossAndSkills, EveryPlaceHasSixBossesAndUnknownPlacesOrTheFactionBossAreRefused) {
    Login who = player("Bosser");
    for (int place = 1; place <= 5; ++place) EXPECT_EQ(bossIds(who, place).size(), 6u) << place;
    int status = 0;
    bossIds(who, 6, &status);
    EXPECT_EQ(status, 1);
    auto faction = send(Target::Game, 3, sessionFields(who, {chr(0), i32(1)}));
    EXPECT_EQ(faction->GetStatus(), 1) << "no faction, no faction boss";
}

TEST_F(BossAndSkills, ABossFightsRewardWaitsForOneClaimWonOrLost) {
    Login who = player("Claimer");
    const std::vector<std::string> ids = bossIds(who, 1);
    ASSERT_EQ(ids.size(), 6u);
    for (const std::string& id : {ids[0], ids[5]}) {
        EXPECT_EQ(fight(who, id), 0) << id;
        EXPECT_EQ(claim(who), 0) << id;
        EXPECT_EQ(claim(who), 2) << "claimed twice";
    }
    EXPECT_EQ(fight(who, "9-9"), 1);
    EXPECT_EQ(fight(who, "01-0"), 1);
    EXPECT_EQ(fight(who, ids[0], 1), 1) << "the faction flag is checked, not trusted";
}

TEST_F(BossAndSkills, OneBossMayBeFoughtFiveTimesADay) {
    Login who = player("Tireless");
    const std::string id = bossIds(who, 1)[1];
    for (int i = 0; i < 5; ++i) ASSERT_EQ(fight(who, id), 0) << i;
    EXPECT_EQ(fight(who, id), 3);
}

TEST_F(BossAndSkills, ASkillRisesOneLevelAtATimeForItsCoinsAndAStaleRequestChangesNothing) {
    Login who = player("Learner");
    EXPECT_EQ(skills(who), (std::vector<std::pair<int, int>>{{6, 1}}));
    const int64_t before = coins(who);
    EXPECT_EQ(upgrade(who, 6, 2), 0);
    EXPECT_EQ(upgrade(who, 6, 2), 7) << "the same request again";
    EXPECT_EQ(upgrade(who, 6, 4), 7) << "a level skipped";
    EXPECT_EQ(upgrade(who, 7, 1), 1) << "a skill not owned";
    EXPECT_EQ(upgrade(who, 6, 3), 5) << "never more than one level above the fighter's";
    EXPECT_EQ(skills(who), (std::vector<std::pair<int, int>>{{6, 2}}));
    EXPECT_EQ(coins(who), before - skillUpgradeCost(2)) << "paid once";
}

} // namespace
} // namespace kav::server::testing
