// End to end on the driven program against its embedded servers: from the hub through the arena's
// list to the challenge screen, a fight against an opponent from the server replayed to its end,
// the settlement, the claim, and back to the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "EntryPath.h"

namespace e2e {
namespace {

// The hub: the arena building opens the contests list; its first entry is the challenge.
constexpr int kArenaBuilding = 10;
constexpr int kHubListTag = 10001;
constexpr int kChallengeEntry = 40;
// The challenge screen: the table, the row pop-up and its fight choice, a row's name.
constexpr int kTableTag = 10001;
constexpr int kPopupTag = 10002;
constexpr int kFightChoice = 50;
constexpr int kRowNameTag = 152;
// The settlement's buttons: claim, fight again, add friend, role, close.
constexpr int kSettlementButtons[] = {49, 50, 51, 52, 53};
constexpr int kClaimButton = 49;
// Game server commands and their answers.
constexpr int kChallengeList = 44, kChallengeListAnswer = 1044;
constexpr int kChallenge = 114, kChallengeAnswer = 1114;
constexpr int kClaim = 48, kClaimAnswer = 1048;
// A fight of the stand-in server lasts well under this (virtual seconds); it is watched in steps.
constexpr double kFightLimitSeconds = 240;
constexpr double kWatchStepSeconds = 0.25;
// The life bars' picture.
constexpr const char* kLifeBarFrame = "fight/xiaoguo/lifebar.png";

// The screen node (the running scene's first child) of a tree answer; null JSON when there is none.
const json& screenNode(const json& tree) {
    static const json none;
    if (!tree.is_object() || !tree.contains("tree")) return none;
    const json& children = tree["tree"]["children"];
    return children.is_array() && !children.empty() ? children[0] : none;
}

bool hasChild(const json& node, const std::string& cls) {
    std::vector<std::string> classes = childClasses(node);
    return std::find(classes.begin(), classes.end(), cls) != classes.end();
}

// What the fight draws: every visible picture with where it lies.
std::set<std::string> drawnPictures(const json& fight) {
    std::set<std::string> out;
    for (const json* n : findNodes(fight, [](const json& n) { return !n.value("frame", std::string()).empty(); }))
        out.insert((*n)["frame"].get<std::string>() + "@" + (*n)["rect"].dump());
    return out;
}

bool labelWithText(const json& root) {
    return findNode(root, [](const json& n) {
               return n.value("class", std::string()) == "Label" && !n.value("text", std::string()).empty();
           }) != nullptr;
}

// A player back for a second session on the hub, and the steps of the challenge path from there.
class ChallengeFight : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));
    }

    // Hub → the arena's list → the challenge screen with the server's opponents.
    void openChallenge() {
        kav->expectOk({{"cmd", "tap"}, {"tag", kArenaBuilding}});
        json tree = kav->tree();
        ASSERT_EQ(screenNode(tree)["class"], "MainLayer");
        ASSERT_NE(findNode(screenNode(tree), withTag(kHubListTag)), nullptr) << "the contests list did not open";
        kav->expectOk({{"cmd", "tap"}, {"tag", kChallengeEntry}});
        kav->settle();
        ASSERT_EQ(kav->screen(), "ChallengeLayer");
        std::vector<json> net = kav->takeNet();
        ASSERT_NE(expectSent(net, kChallengeList), nullptr);
        ASSERT_NE(expectAnswered(net, kChallengeListAnswer), nullptr);
    }

    // The top row that lies wholly in the table's window opens the pop-up beside the finger; its
    // first choice asks for the fight, which comes with the answer. Sets `opponent`.
    void challengeTopRow() {
        json tree = kav->tree();
        const json* table = findNode(screenNode(tree), withTag(kTableTag));
        ASSERT_NE(table, nullptr);
        const double bottom = (*table)["rect"][1], top = bottom + (*table)["rect"][3].get<double>();
        const json* row = findNode(*table, [&](const json& n) {
            if (n.value("class", std::string()) != "TableViewCell") return false;
            const double y = n["rect"][1], h = n["rect"][3];
            return y >= bottom && y + h <= top;
        });
        ASSERT_NE(row, nullptr) << "the challenge list shows no opponent";
        const json* name = findNode(*row, withTag(kRowNameTag));
        ASSERT_NE(name, nullptr);
        opponent = (*name)["text"];
        ASSERT_FALSE(opponent.empty());
        ASSERT_NO_FATAL_FAILURE(kav->shot("fight-1-challenge"));

        const json at = centreOf(*row);
        kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
        tree = kav->tree();
        const json* popup = findNode(screenNode(tree), withTag(kPopupTag));
        ASSERT_NE(popup, nullptr) << "the row's pop-up did not open";
        EXPECT_EQ((*popup)["x"], at["x"]) << "the pop-up opens beside the finger";
        ASSERT_NO_FATAL_FAILURE(kav->shot("fight-2-popup"));

        kav->expectOk({{"cmd", "tap"}, {"tag", kFightChoice}});
        kav->settle();
        std::vector<json> net = kav->takeNet();
        ASSERT_NE(expectSent(net, kChallenge), nullptr);
        ASSERT_NE(expectAnswered(net, kChallengeAnswer), nullptr);
    }

    // The replay on the virtual clock, watched every quarter second: it lies over the challenge
    // screen with both fighters' names, its pictures change, damage numbers rise and the life bars
    // shrink; at its end the settlement takes its place.
    void watchFightToSettlement() {
        std::set<std::set<std::string>> states;
        std::set<double> lifeBarWidths;
        bool namesChecked = false, shotTaken = false;
        double waited = 0;
        json tree;
        for (;;) {
            kav->advance(kWatchStepSeconds);
            waited += kWatchStepSeconds;
            tree = kav->tree();
            ASSERT_EQ(screenNode(tree)["class"], "ChallengeLayer");
            if (hasChild(screenNode(tree), "FightSettlementLayer") || waited >= kFightLimitSeconds) break;
            const json* fight = findNode(screenNode(tree), withClass("FightLayer"));
            ASSERT_NE(fight, nullptr) << "neither fight nor settlement after " << waited << " s";
            if (!namesChecked) {
                EXPECT_NE(findNode(*fight, withText(who.nickName)), nullptr) << "the player's name is not shown";
                EXPECT_NE(findNode(*fight, withText(opponent)), nullptr)
                    << "the opponent " << opponent << " is not shown";
                namesChecked = true;
            }
            states.insert(drawnPictures(*fight));
            for (const json* bar : findNodes(*fight, withFrame(kLifeBarFrame)))
                lifeBarWidths.insert((*bar)["rect"][2].get<double>());
            // The screenshot catches the first blow that lands.
            if (!shotTaken && findNode(*fight, withClass("LabelAtlas"))) {
                ASSERT_NO_FATAL_FAILURE(kav->shot("fight-3-mid"));
                shotTaken = true;
            }
        }
        EXPECT_TRUE(namesChecked) << "the fight did not show";
        EXPECT_TRUE(shotTaken) << "no damage number rose in the whole fight";
        EXPECT_GE(states.size(), 5u) << "the fight hardly moved";
        EXPECT_GT(lifeBarWidths.size(), 2u) << "the life bars did not change";

        const json& challenge = screenNode(tree);
        ASSERT_TRUE(hasChild(challenge, "FightSettlementLayer")) << "no settlement after " << waited << " s";
        EXPECT_FALSE(hasChild(challenge, "FightLayer")) << "the fight stays under the settlement";
        const json* settlement = findNode(challenge, withClass("FightSettlementLayer"));
        ASSERT_NE(settlement, nullptr);
        const bool won = findNode(*settlement, withFrame("winlogo.png")) != nullptr;
        const bool lost = findNode(*settlement, withFrame("loselogo.png")) != nullptr;
        EXPECT_TRUE(won != lost) << "the settlement shows neither or both of win and defeat";
        EXPECT_TRUE(labelWithText(*settlement)) << "the settlement has no result text";
        for (int tag : kSettlementButtons) EXPECT_NE(findNode(*settlement, withTag(tag)), nullptr) << "button " << tag;
        ASSERT_NO_FATAL_FAILURE(kav->shot("fight-4-settlement"));
    }

    // Claim: the server's words in a message box over the settlement; its OK closes box and
    // settlement and uncovers the challenge screen.
    void claimReward() {
        kav->expectOk({{"cmd", "tap"}, {"tag", kClaimButton}});
        kav->settle();
        std::vector<json> net = kav->takeNet();
        ASSERT_NE(expectSent(net, kClaim), nullptr);
        const json* claimed = expectAnswered(net, kClaimAnswer);
        ASSERT_NE(claimed, nullptr);
        const std::string words = AnswerFields(bodyBytes(*claimed)).text();
        ASSERT_FALSE(words.empty());
        json tree = kav->tree();
        const json* settlement = findNode(screenNode(tree), withClass("FightSettlementLayer"));
        ASSERT_NE(settlement, nullptr);
        EXPECT_NE(findNode(*settlement, withText(words)), nullptr)
            << "the claim's answer '" << words << "' is not shown";
        ASSERT_NE(findNode(*settlement, withFrame("btn_msgsuccess.png")), nullptr);
        ASSERT_NO_FATAL_FAILURE(kav->shot("fight-5-claim"));

        kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        kav->expectOk({{"cmd", "frames"}, {"n", 2}});
        tree = kav->tree();
        ASSERT_EQ(screenNode(tree)["class"], "ChallengeLayer");
        EXPECT_FALSE(hasChild(screenNode(tree), "FightSettlementLayer"));
        EXPECT_FALSE(hasChild(screenNode(tree), "FightLayer"));
    }

    // The challenge screen's back button leads to the hub.
    void backToHub() {
        kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav->settle();
        ASSERT_EQ(kav->screen(), "MainLayer");
        ASSERT_NO_FATAL_FAILURE(kav->shot("fight-6-hub"));
    }

    TempFolder data{"kav-e2e"};
    std::unique_ptr<KavDrive> kav;
    Newcomer who;
    std::string opponent;
};

TEST_F(ChallengeFight, HubToFightToSettlementToClaimAndBack) {
    ASSERT_NO_FATAL_FAILURE(openChallenge());
    ASSERT_NO_FATAL_FAILURE(challengeTopRow());
    ASSERT_NO_FATAL_FAILURE(watchFightToSettlement());
    ASSERT_NO_FATAL_FAILURE(claimReward());
    ASSERT_NO_FATAL_FAILURE(backToHub());
    EXPECT_EQ(kav->quit(), 0);
}

// Skipping the fight, claiming and confirming leaves a challenge screen that answers as before:
// the Back key is still delivered to it and its back button still leads to the hub.
TEST_F(ChallengeFight, SkipClaimAndTheScreenStillAnswers) {
    ASSERT_NO_FATAL_FAILURE(openChallenge());
    ASSERT_NO_FATAL_FAILURE(challengeTopRow());
    kav->expectOk({{"cmd", "frames"}, {"n", 2}});
    kav->expectOk({{"cmd", "tap"}, {"frame", "tiaoguozhangdou.png"}});
    json tree;
    for (int i = 0; i < 40; ++i) {
        kav->advance(kWatchStepSeconds);
        tree = kav->tree();
        if (hasChild(screenNode(tree), "FightSettlementLayer")) break;
    }
    ASSERT_TRUE(hasChild(screenNode(tree), "FightSettlementLayer")) << "skipping did not end the fight";
    ASSERT_NO_FATAL_FAILURE(claimReward());
    kav->takeLog();
    kav->expectOk({{"cmd", "back"}});
    kav->expectOk({{"cmd", "frames"}, {"n", 2}});
    std::vector<std::string> log = kav->takeLog();
    EXPECT_NE(
        std::find_if(log.begin(), log.end(),
                     [](const std::string& l) { return l.find("back handle by Base Layer") != std::string::npos; }),
        log.end())
        << "the Back key no longer reaches the screen";
    EXPECT_EQ(kav->screen(), "ChallengeLayer");
    ASSERT_NO_FATAL_FAILURE(backToHub());
    EXPECT_EQ(kav->quit(), 0);
}

} // namespace
} // namespace e2e
