// End to end on the driven program against its embedded servers, as a player who has played
// before: from the hub to the weapons (the starting fork and knife), an upgrade of the fork paid
// in coins, a fire stone set into its first slot on the soul-stone screen, back to the hub, the
// pack, and a gold pouch used from it.
#include <gtest/gtest.h>

#include "EntryPath.h"

namespace e2e {
namespace {

// The hub: the armoury building opens the equipment list; its second entry is the weapons. The
// shop building at the top leads to the pack.
constexpr int kArmouryBuilding = 7;
constexpr int kWeaponsEntry = 21;
constexpr int kPackBuilding = 9;
// Game server commands and their answers.
constexpr int kWeaponList = 11, kWeaponListAnswer = 1011;
constexpr int kUpgrade = 30, kUpgradeAnswer = 1030;
constexpr int kStoneList = 16, kStoneListAnswer = 1016;
constexpr int kSetStone = 31, kSetStoneAnswer = 1031;
constexpr int kPack = 15, kPackAnswer = 1015;
constexpr int kUse = 41, kUseAnswer = 1041;

const json& screenNode(const json& tree) {
    static const json none;
    if (!tree.is_object() || !tree.contains("tree")) return none;
    const json& children = tree["tree"]["children"];
    return children.is_array() && !children.empty() ? children[0] : none;
}

class WeaponsAndPack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));
        kav->takeNet();
    }
    // The status of the answer `command` among the events since the last look (-1: none).
    int answered(int request, int answer) {
        std::vector<json> net = kav->takeNet();
        EXPECT_NE(expectSent(net, request), nullptr) << request;
        const json* done = findEvent(net, "completion", answer);
        EXPECT_NE(done, nullptr) << answer;
        return done ? done->value("status", -1) : -1;
    }
    bool shows(const std::string& text) { return findNode(screenNode(kav->tree()), withText(text)) != nullptr; }
    bool showsFrame(const std::string& frame) { return findNode(screenNode(kav->tree()), withFrame(frame)) != nullptr; }
    void tapFrame(const std::string& frame) { kav->expectOk({{"cmd", "tap"}, {"frame", frame}}); }
    void confirm() {
        tapFrame("btn_msgsuccess.png");
        kav->settle();
    }

    TempFolder data;
    Newcomer who;
    std::unique_ptr<KavDrive> kav;
};

TEST_F(WeaponsAndPack, UpgradeTheForkSetAStoneAndUseAPouchFromThePack) {
    // Hub → equipment list → weapons: the fork and the knife, the fork at level 1 chosen.
    kav->expectOk({{"cmd", "tap"}, {"tag", kArmouryBuilding}});
    kav->expectOk({{"cmd", "tap"}, {"tag", kWeaponsEntry}});
    kav->settle();
    ASSERT_EQ(kav->screen(), "WeaponLayer");
    ASSERT_EQ(answered(kWeaponList, kWeaponListAnswer), 0);
    EXPECT_TRUE(showsFrame("weapon01.png"));
    EXPECT_TRUE(showsFrame("weapon02.png"));
    EXPECT_TRUE(shows("Fork"));
    EXPECT_TRUE(shows("LV1"));
    EXPECT_TRUE(shows("Damage 14 (base 12). Three sharp prongs."));
    ASSERT_NO_FATAL_FAILURE(kav->shot("weapons-1-list"));

    // Menu → upgrade → the question → OK: level 2.
    tapFrame("caidan.png");
    ASSERT_TRUE(showsFrame("upgrade.png")) << "the menu did not open";
    ASSERT_NO_FATAL_FAILURE(kav->shot("weapons-2-menu"));
    tapFrame("upgrade.png");
    ASSERT_TRUE(shows("Upgrade this weapon to level 2?"));
    confirm();
    ASSERT_EQ(answered(kUpgrade, kUpgradeAnswer), 0);
    EXPECT_TRUE(shows("LV2"));
    EXPECT_TRUE(shows("Damage 16 (base 12). Three sharp prongs."));
    EXPECT_TRUE(shows("Fork has been upgraded!"));
    ASSERT_NO_FATAL_FAILURE(kav->shot("weapons-3-upgraded"));
    confirm();

    // Menu → add stone (no slot chosen: slot 1) → the stones → set the first one in.
    tapFrame("caidan.png");
    tapFrame("addhunshi.png");
    kav->settle();
    ASSERT_EQ(kav->screen(), "HunShiLayer");
    ASSERT_EQ(answered(kStoneList, kStoneListAnswer), 0);
    EXPECT_TRUE(shows("Fire Stone I"));
    ASSERT_NO_FATAL_FAILURE(kav->shot("weapons-4-stones"));
    tapFrame("it_weap039.png");
    kav->settle();
    ASSERT_EQ(answered(kSetStone, kSetStoneAnswer), 0);
    ASSERT_EQ(kav->screen(), "WeaponLayer");
    EXPECT_TRUE(shows("Fire Stone I")) << "slot 1 shows the stone";
    EXPECT_TRUE(shows("LV2")) << "the upgrade stays";
    ASSERT_NO_FATAL_FAILURE(kav->shot("weapons-5-stone-set"));

    // Back to the hub, then the pack: the pouch, used after the question.
    tapFrame("fanhui.png");
    kav->settle();
    ASSERT_EQ(kav->screen(), "MainLayer");
    kav->takeNet();
    kav->expectOk({{"cmd", "tap"}, {"tag", kPackBuilding}});
    kav->settle();
    ASSERT_EQ(kav->screen(), "PackLayer");
    ASSERT_EQ(answered(kPack, kPackAnswer), 0);
    EXPECT_TRUE(shows("Bread"));
    ASSERT_TRUE(showsFrame("item004.png"));
    ASSERT_NO_FATAL_FAILURE(kav->shot("pack-1-items"));
    tapFrame("item004.png");
    EXPECT_TRUE(shows("Small Gold Pouch"));
    tapFrame("use.png");
    ASSERT_TRUE(shows("Use one Small Gold Pouch?"));
    confirm();
    ASSERT_EQ(answered(kUse, kUseAnswer), 0);
    EXPECT_TRUE(shows("Small Gold Pouch has been used."));
    EXPECT_FALSE(showsFrame("item004.png")) << "the only pouch is gone";
    ASSERT_NO_FATAL_FAILURE(kav->shot("pack-2-used"));
    confirm();
    tapFrame("fanhui.png");
    kav->settle();
    EXPECT_EQ(kav->screen(), "MainLayer");
    EXPECT_EQ(kav->quit(), 0);
}

} // namespace
} // namespace e2e
