// End to end between players: one `kav server` and two driven programs against it, each a player
// who has played before. They become friends in a chat room (each asks the other), Alpha fights
// challenges until he stands above Bravo and takes him as a student by a fight from his friends
// screen. Alpha's mentor screen then shows Bravo among his students and Bravo's shows Alpha as his
// mentor; Alpha expels Bravo after the question, and both screens are empty again. Screenshots of
// both sides land in screens/.
#include <gtest/gtest.h>


#include "EntryPath.h"
#include "StandInServers.h"

namespace e2e {
namespace {

// The hub: the chat building, the arena's list and its challenge entry, the social list with the
// mentor screen and the friends.
constexpr int kChatBuilding = 4;
constexpr int kArenaBuilding = 10;
constexpr int kChallengeEntry = 40;
constexpr int kSocialBuilding = 2;
constexpr int kMentorEntry = 30;
constexpr int kFriendsEntry = 31;
// The challenge screen's table and the row pop-up's fight choice; the settlement's claim.
constexpr int kChallengeTable = 10001;
constexpr int kFightChoice = 50;
constexpr int kClaimButton = 49;
// The friends screen's pop-up and its student choice.
constexpr int kFriendsPopup = 1235;
constexpr int kStudentChoice = 3;
// The mentor screen's action buttons.
constexpr int kMentorActions = 1101;
constexpr int kExpelButton = 2;
constexpr const char* kFirstRoom = "Village Square";
constexpr int kChatInputTag = 1237;
// Commands' answers.
constexpr int kFriendRequestAnswer = 1046, kChallengeAnswer = 1114, kStudentAnswer = 1112;
constexpr int kMentorListAnswer = 1018, kExpelAnswer = 1004;
// Status of 1112 when the player's level is not above the friend's.
constexpr int kLevelTooLow = 3;

bool shows(const json& tree, const std::string& text) {
    return tree.is_object() && tree.contains("tree") && findNode(tree["tree"], withText(text)) != nullptr;
}

// The status of the last completion of `command` among `events`; -1 when there is none.
int statusOf(const std::vector<json>& events, int command) {
    int status = -1;
    for (const json& e : events)
        if (e.value("type", "") == "completion" && e.value("command", 0) == command) status = e.value("status", -1);
    return status;
}

// The first node wholly inside the table `tableTag` of class `cls` (a row on screen); null if none.
const json* rowOnScreen(const json& tree, int tableTag, const std::string& cls) {
    const json* table = findNode(tree["tree"], withTag(tableTag));
    if (!table) return nullptr;
    const double bottom = (*table)["rect"][1], top = bottom + (*table)["rect"][3].get<double>();
    return findNode(*table, [&](const json& n) {
        if (n.value("class", std::string()) != cls) return false;
        const double y = n["rect"][1], h = n["rect"][3];
        return y >= bottom && y + h <= top;
    });
}

class MentorTwoPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(serverData.path().empty());
        server = std::make_unique<StandInServers>(serverData.path());
        ASSERT_TRUE(server->started());
        ASSERT_FALSE(server->accountUrl().empty()) << "kav server tells its account address first";
        accountUrl = server->accountUrl();
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(alpha, dataA.path(), whoA, accountUrl));
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(bravo, dataB.path(), whoB, accountUrl));
    }
    void TearDown() override {
        for (auto* kav : {&alpha, &bravo})
            if (*kav) (*kav)->quit();
        if (server) {
            EXPECT_EQ(server->stop(30).value_or(-1), 0);
        }
    }

    void openFromList(KavDrive& kav, int building, int entry, const std::string& screen) {
        kav.expectOk({{"cmd", "tap"}, {"tag", building}});
        kav.expectOk({{"cmd", "tap"}, {"tag", entry}});
        kav.settle();
        ASSERT_EQ(kav.screen(), screen);
    }
    void backToHub(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "MainLayer");
    }
    // Skips the fight that lies over the screen and waits until it has gone.
    void skipFight(KavDrive& kav) {
        json skip = json::object();
        for (double waited = 0; waited < 20 && !skip.value("ok", false); waited += 0.25) {
            skip = kav.send({{"cmd", "tap"}, {"frame", "tiaoguozhangdou.png"}, {"index", 0}});
            if (!skip.is_object()) skip = json::object();
            if (!skip.value("ok", false)) kav.advance(0.25);
        }
        ASSERT_TRUE(skip.value("ok", false)) << "no skip button came with the fight";
        for (double waited = 0; waited < 20 && findNode(kav.tree()["tree"], withClass("FightLayer")); waited += 0.25)
            kav.advance(0.25);
        ASSERT_EQ(findNode(kav.tree()["tree"], withClass("FightLayer")), nullptr) << "the fight did not end";
    }

    // Both in the first room; `asker` selects the other's message and asks him to be a friend.
    void askFriendFromRoom(KavDrive& asker, KavDrive& other, const std::string& text) {
        other.expectOk({{"cmd", "tap"}, {"tag", kChatInputTag}});
        other.expectOk({{"cmd", "type"}, {"text", text}});
        other.expectOk({{"cmd", "tap"}, {"frame", "fasong.png"}});
        other.settle();
        other.takeNet();
        asker.advance(5.0);
        asker.settle();
        asker.takeNet();
        asker.expectOk({{"cmd", "tap"}, {"text", text}});
        asker.expectOk({{"cmd", "tap"}, {"frame", "chat_jiaoyou.png"}});
        asker.settle();
        ASSERT_NE(expectAnswered(asker.takeNet(), kFriendRequestAnswer), nullptr);
        asker.expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
    }
    void enterRoom(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"tag", kChatBuilding}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatRoomLayer");
        kav.expectOk({{"cmd", "tap"}, {"text", kFirstRoom}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatLayer");
        kav.takeNet();
    }
    void leaveRoom(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav.expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatRoomLayer");
        ASSERT_NO_FATAL_FAILURE(backToHub(kav));
    }

    // One challenge from the arena, skipped to its settlement and claimed, back on the hub.
    void fightOneChallenge(KavDrive& kav) {
        ASSERT_NO_FATAL_FAILURE(openFromList(kav, kArenaBuilding, kChallengeEntry, "ChallengeLayer"));
        kav.takeNet();
        const json tree = kav.tree();
        const json* row = rowOnScreen(tree, kChallengeTable, "TableViewCell");
        ASSERT_NE(row, nullptr) << "the challenge list shows no opponent";
        const json at = centreOf(*row);
        kav.expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
        kav.expectOk({{"cmd", "tap"}, {"tag", kFightChoice}});
        kav.settle();
        ASSERT_EQ(statusOf(kav.takeNet(), kChallengeAnswer), 0);
        ASSERT_NO_FATAL_FAILURE(skipFight(kav));
        kav.expectOk({{"cmd", "tap"}, {"tag", kClaimButton}});
        kav.settle();
        kav.takeNet();
        kav.expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        ASSERT_EQ(kav.screen(), "ChallengeLayer");
        ASSERT_NO_FATAL_FAILURE(backToHub(kav));
    }

    // Friends → the first friend → take him as a student; the answer's status (the fight, if
    // there was one, skipped and its message box closed), back on the hub.
    int tryToTakeStudent(KavDrive& kav) {
        int status = -1;
        [&] {
            ASSERT_NO_FATAL_FAILURE(openFromList(kav, kSocialBuilding, kFriendsEntry, "FriendsLayer"));
            kav.takeNet();
            json tree = kav.tree();
            ASSERT_TRUE(shows(tree, whoB.nickName)) << "Bravo is not among Alpha's friends";
            const json* name = findNode(tree["tree"], withText(whoB.nickName));
            const json at = centreOf(*name);
            kav.expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
            tree = kav.tree();
            const json* popup = findNode(tree["tree"], withTag(kFriendsPopup));
            ASSERT_NE(popup, nullptr) << "the friend's pop-up did not open";
            const json* choice = findNode(*popup, withTag(kStudentChoice));
            ASSERT_NE(choice, nullptr);
            const json there = centreOf(*choice);
            kav.expectOk({{"cmd", "touch"}, {"x", there["x"]}, {"y", there["y"]}});
            kav.settle();
            std::vector<json> net = kav.takeNet();
            status = statusOf(net, kStudentAnswer);
            if (status == 0) {
                ASSERT_NO_FATAL_FAILURE(skipFight(kav));
            }
            // A refusal shows a toast; a fight ends on the outcome's message box.
            kav.send({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
            // The Back key closes the pop-up if it is still there, then goes to the hub.
            for (int i = 0; i < 3 && kav.screen() != "MainLayer"; ++i) {
                kav.expectOk({{"cmd", "back"}});
                kav.settle();
            }
            ASSERT_EQ(kav.screen(), "MainLayer");
        }();
        return status;
    }

    // The mentor screen's slot pictures (mentor first, then the three students).
    std::vector<json> slots(const json& tree) {
        std::vector<json> out;
        for (const json* n : findNodes(tree["tree"], withFrame("HeadBg.png"))) out.push_back(*n);
        return out;
    }

    TempFolder serverData{"kav-e2e-mentor-server"};
    TempFolder dataA{"kav-e2e-mentor-a"}, dataB{"kav-e2e-mentor-b"};
    std::unique_ptr<StandInServers> server;
    std::string accountUrl;
    std::unique_ptr<KavDrive> alpha, bravo;
    Newcomer whoA, whoB;
};

TEST_F(MentorTwoPlayers, TakeAStudentSeeBothSidesAndExpelHim) {
    // Friends: each asks the other from the room.
    ASSERT_NO_FATAL_FAILURE(enterRoom(*alpha));
    ASSERT_NO_FATAL_FAILURE(enterRoom(*bravo));
    ASSERT_NO_FATAL_FAILURE(askFriendFromRoom(*alpha, *bravo, "from Bravo"));
    ASSERT_NO_FATAL_FAILURE(askFriendFromRoom(*bravo, *alpha, "from Alpha"));
    ASSERT_NO_FATAL_FAILURE(leaveRoom(*alpha));
    ASSERT_NO_FATAL_FAILURE(leaveRoom(*bravo));

    // Alpha fights until he may take Bravo, and takes him (a lost fight is tried again).
    bool taken = false;
    for (int attempt = 0; attempt < 40 && !taken; ++attempt) {
        const int status = tryToTakeStudent(*alpha);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (status == kLevelTooLow) {
            ASSERT_NO_FATAL_FAILURE(fightOneChallenge(*alpha));
            continue;
        }
        ASSERT_EQ(status, 0) << "attempt " << attempt;
        ASSERT_NO_FATAL_FAILURE(openFromList(*alpha, kSocialBuilding, kMentorEntry, "MentorStudentLayer"));
        ASSERT_NE(expectAnswered(alpha->takeNet(), kMentorListAnswer), nullptr);
        taken = shows(alpha->tree(), whoB.nickName);
        if (!taken) {
            ASSERT_NO_FATAL_FAILURE(backToHub(*alpha));
        }
    }
    ASSERT_TRUE(taken) << "Alpha never took Bravo as a student";

    // Alpha's screen: no mentor, Bravo as the first student; Bravo's: Alpha as his mentor.
    json tree = alpha->tree();
    EXPECT_FALSE(shows(tree, whoA.nickName));
    alpha->shot("mentor-alpha-students");
    ASSERT_NO_FATAL_FAILURE(openFromList(*bravo, kSocialBuilding, kMentorEntry, "MentorStudentLayer"));
    ASSERT_NE(expectAnswered(bravo->takeNet(), kMentorListAnswer), nullptr);
    EXPECT_TRUE(shows(bravo->tree(), whoA.nickName)) << "Bravo's mentor slot does not show Alpha";
    bravo->shot("mentor-bravo-mentor");

    // Alpha selects Bravo's slot and expels him after the question.
    std::vector<json> heads = slots(tree);
    ASSERT_EQ(heads.size(), 4u);
    const json at = centreOf(heads[1]);
    alpha->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
    ASSERT_NE(findNode(alpha->tree()["tree"], withTag(kMentorActions)), nullptr) << "no actions for a student";
    alpha->expectOk({{"cmd", "tap"}, {"tag", kExpelButton}});
    alpha->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
    alpha->settle();
    std::vector<json> net = alpha->takeNet();
    ASSERT_NE(expectAnswered(net, kExpelAnswer), nullptr);
    for (int i = 0; i < 20 && alpha->send({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}}).value("ok", false); ++i)
        alpha->settle();
    EXPECT_FALSE(shows(alpha->tree(), whoB.nickName)) << "Bravo is still Alpha's student";

    // Bravo, back on his screen, has no mentor any more.
    ASSERT_NO_FATAL_FAILURE(backToHub(*bravo));
    ASSERT_NO_FATAL_FAILURE(openFromList(*bravo, kSocialBuilding, kMentorEntry, "MentorStudentLayer"));
    ASSERT_NE(expectAnswered(bravo->takeNet(), kMentorListAnswer), nullptr);
    EXPECT_FALSE(shows(bravo->tree(), whoA.nickName)) << "Alpha is still Bravo's mentor";
    bravo->shot("mentor-bravo-expelled");
}

} // namespace
} // namespace e2e
