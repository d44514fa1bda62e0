// End to end on the driven program against its embedded servers, as a player who has played
// before: the hub's rankings button opens the level ranking with the player in it, the wins tab
// asks for its own ranking, the faction tab is empty on a server without factions, and the
// player's row leads to a challenge of himself that the server refuses.
#include <gtest/gtest.h>

#include "EntryPath.h"

namespace e2e {
namespace {

constexpr int kRankingsButton = 11;
constexpr int kRankPage = 47, kRankPageAnswer = 1047;

class Rankings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));
        kav->takeNet();
    }
    bool shows(const std::string& text) {
        json tree = kav->tree();
        return tree.is_object() && tree.contains("tree") && findNode(tree["tree"], withText(text)) != nullptr;
    }
    void tapFrame(const std::string& frame) {
        kav->expectOk({{"cmd", "tap"}, {"frame", frame}});
        kav->settle();
    }

    TempFolder data;
    Newcomer who;
    std::unique_ptr<KavDrive> kav;
};

TEST_F(Rankings, LevelWinsAndFactionTabs) {
    kav->expectOk({{"cmd", "tap"}, {"tag", kRankingsButton}});
    kav->settle();
    ASSERT_EQ(kav->screen(), "RankLayer");
    std::vector<json> net = kav->takeNet();
    ASSERT_NE(expectSent(net, kRankPage), nullptr);
    ASSERT_NE(expectAnswered(net, kRankPageAnswer), nullptr);
    EXPECT_TRUE(shows(who.nickName)) << "the player is ranked";
    EXPECT_TRUE(shows("1/1"));
    kav->shot("e2e-rankings-level");

    tapFrame("shengchang.png");
    net = kav->takeNet();
    ASSERT_NE(expectAnswered(net, kRankPageAnswer), nullptr);
    EXPECT_TRUE(shows(who.nickName));
    kav->shot("e2e-rankings-wins");

    tapFrame("bangpai.png");
    net = kav->takeNet();
    ASSERT_NE(expectAnswered(net, kRankPageAnswer), nullptr);
    EXPECT_FALSE(shows(who.nickName));

    // Back on the level tab the rows come from what was kept.
    tapFrame("dengji.png");
    net = kav->takeNet();
    EXPECT_EQ(findEvent(net, "request", kRankPage), nullptr);
    EXPECT_TRUE(shows(who.nickName));
    kav->expectOk({{"cmd", "tap"}, {"text", who.nickName}});
    kav->settle();
    kav->shot("e2e-rankings-popup");
    tapFrame("friends_tiaozhan.png");
    net = kav->takeNet();
    const json* done = findEvent(net, "completion", 1114);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->value("status", -1), 1) << "no challenge of oneself";

    tapFrame("btn_msgfail.png");
    tapFrame("fanhui.png");
    EXPECT_EQ(kav->screen(), "MainLayer");
}

} // namespace
} // namespace e2e
