// Session state: initial values, the location pair held weakly, and per-account caches.
#include "data/GameData.h"
#include "data/UserInfo.h"

#include <gtest/gtest.h>

namespace {

// These are static members shared by the whole process, so the test holds only while nothing run
// earlier has changed them. The server id starts at 1, not 0.
TEST(SessionState, UserInfoBeforeAnyServerIsChosen) {
    EXPECT_EQ(UserInfo::serverId, 1);
    EXPECT_EQ(UserInfo::serverIP, "");
    EXPECT_EQ(UserInfo::serverPost, "");
    EXPECT_EQ(UserInfo::chatServerPost, "");
    EXPECT_EQ(UserInfo::qelId, "");
    EXPECT_EQ(UserInfo::token, "");
    EXPECT_EQ(UserInfo::VIPLevel, 0);
    EXPECT_EQ(UserInfo::ModifyNum, 0);
}

TEST(SessionState, GameDataStartsEmptyAndStoresCopies) {
    GameData data;
    EXPECT_EQ(data.getSource(), kFightSourceChallenge);
    EXPECT_FALSE(data.getUpgrade());
    EXPECT_FALSE(data.getIsGang());
    EXPECT_FALSE(data.getisGoodsDrop());
    EXPECT_FALSE(data.getLogoUpdate());
    EXPECT_FALSE(data.isNewbie);
    EXPECT_EQ(data.getWitchHelp(), kHelpMain);
    EXPECT_EQ(data.m_nearFetchTime, 0);
    EXPECT_TRUE(data.getVideoInfo().empty());
    EXPECT_EQ(data.getFightingInfo().leftLife, 0);
    EXPECT_EQ(data.m_guideBuffer, nullptr);

    std::string text = "LV up %s%n";
    data.setUpgradeinfo(text);
    // Changing the caller's string afterwards shows that the setter stored a copy. The percent
    // signs must also come back as plain text.
    text[0] = 'x';
    EXPECT_EQ(data.getUpgradeinfo(), "LV up %s%n");
    data.setGoodsDropinfo("stone");
    data.setSource(kFightSourceBoss);
    data.setWitchHelp(kHelpChat);
    data.setisGoodsDrop(true);
    data.setIsGang(true);
    data.setUpgrade(true);
    data.setLogoUpdate(true);
    EXPECT_EQ(data.getGoodsDropinfo(), "stone");
    EXPECT_EQ(data.getSource(), kFightSourceBoss);
    EXPECT_EQ(data.getWitchHelp(), kHelpChat);
    EXPECT_TRUE(data.getisGoodsDrop() && data.getIsGang() && data.getUpgrade() && data.getLogoUpdate());
}

// Derives from stage::Ref so that its lifetime is governed by a reference count, and counts calls
// so that a test can see which screen was reached.
class LocationScreen : public stage::Ref {
public:
    void located() { ++calls; }
    int calls = 0;
};

TEST(SessionState, LocationPairIsCalledOnlyWhileItsScreenLives) {
    GameData data;
    EXPECT_FALSE(data.callLocationCallback()); // nothing stored

    // The new object starts with one reference, owned by the test. GameData adds none, so the
    // release further down really destroys the screen.
    auto* screen = new LocationScreen;
    data.setLocationCallback(screen, stage::callHandler(&LocationScreen::located));
    EXPECT_TRUE(data.hasLocationCallback());
    EXPECT_TRUE(data.callLocationCallback());
    EXPECT_EQ(screen->calls, 1);

    auto* other = new LocationScreen;
    // Clearing takes the screen as an argument so that one screen cannot remove a callback
    // registered by another.
    data.clearLocationCallback(other); // names another screen: stays
    EXPECT_TRUE(data.callLocationCallback());
    EXPECT_EQ(screen->calls, 2);

    screen->release(); // gone without clearing
    // The stored pair must notice that its screen is gone; calling it now would use a destroyed
    // object.
    EXPECT_FALSE(data.hasLocationCallback());
    EXPECT_FALSE(data.callLocationCallback());

    data.setLocationCallback(other, stage::callHandler(&LocationScreen::located));
    data.clearLocationCallback(other);
    EXPECT_FALSE(data.callLocationCallback());
    // Still zero, because its callback was cleared before any call and the earlier ones all went
    // to the first screen.
    EXPECT_EQ(other->calls, 0);
    other->release();
}

// Puts an entry into each cache and a non-zero fetch time, so a cache that a reset forgets will be
// noticed by CachesEmpty.
void FillCaches(GameData& data) {
    data.m_friends.push_back({"u1", "friend", 3, true});
    for (auto& cache : data.m_rankCaches) cache.push_back(RankInf{});
    data.m_nearUsers.push_back(NearUserInfo{});
    data.m_nearFetchTime = 1234;
}

// True only if every cache is empty and the fetch time is back to 0. False means that at least one
// of them still holds something.
bool CachesEmpty(const GameData& data) {
    for (auto& cache : data.m_rankCaches)
        if (!cache.empty()) return false;
    return data.m_friends.empty() && data.m_nearUsers.empty() && data.m_nearFetchTime == 0;
}

TEST(SessionState, CachesBelongToOneAccountOnOneServer) {
    struct Step {
        const char* qelId;
        int serverId;
        bool emptied;
    };
    const Step steps[] = {
        {"A", 1, false},                 // caches filled before the first session belong to nobody...
        {"A", 1, false},                 // ...the same account on the same server keeps them
        {"B", 1, true},                  // another account
        {"B", 1, false}, {"B", 2, true}, // another server
        {"A", 2, true},  {"A", 2, false},
    };
    GameData data;
    data.onGameSessionStarted("A", 1);
    for (const Step& step : steps) {
        // Refilled before every step, so each result reflects that session start alone. Going from
        // A to B on server 1 empties the caches, and so does B moving from server 1 to 2;
        // repeating the same pair does not.
        FillCaches(data);
        data.onGameSessionStarted(step.qelId, step.serverId);
        EXPECT_EQ(CachesEmpty(data), step.emptied) << step.qelId << " on " << step.serverId;
    }
}

TEST(SessionState, FirstSessionEmptiesCachesOfNobody) {
    GameData data;
    // Here no session has started yet, so the filled caches have no owner and even the first
    // account must not inherit them.
    FillCaches(data);
    data.onGameSessionStarted("A", 1);
    EXPECT_TRUE(CachesEmpty(data));
}

TEST(SessionState, FightMessagesCopy) {
    // The values differ by field, so a mix-up in the conversion would show: step 3 comes from the
    // first and value 10 from the last.
    VideoInfo v{3, kTageventSkillAtk, true, 0, 10};
    msgObject m(v);
    EXPECT_EQ(m.step, 3);
    EXPECT_EQ(m.kind, kTageventSkillAtk);
    EXPECT_TRUE(m.leftSide);
    EXPECT_EQ(m.value, 10);
}

} // namespace
