// End to end between players: one `kav server` and three driven programs against it, each a
// player who has played before. Alpha and Bravo meet in a chat room and read each other's public
// messages within one poll; Alpha's private message reaches Bravo and not Charlie, who sits in the
// same room; Alpha asks Bravo to be a friend from the room and Bravo finds the request in his
// inbox; Alpha writes to Bravo from Bravo's role sheet and Bravo reads the letter. Screenshots of
// both sides land in screens/.
#include <gtest/gtest.h>


#include "EntryPath.h"
#include "StandInServers.h"

namespace e2e {
namespace {

// The hub: the chat building, and the mail list with the inbox entry.
constexpr int kChatBuilding = 4;
constexpr int kMailBuilding = 5;
constexpr int kInboxEntry = 50;
// The room: its input box, the message form's text field.
constexpr int kChatInputTag = 1237;
constexpr int kFormFieldTag = 778;
constexpr const char* kFirstRoom = "Village Square";
// Texts of the language file.
constexpr const char* kFriendRequestSent = "Friend request sent!";
constexpr const char* kMessageSent = "Your message has been sent.";

// Every node's text in a tree answer.
bool shows(const json& tree, const std::string& text) {
    return tree.is_object() && tree.contains("tree") && findNode(tree["tree"], withText(text)) != nullptr;
}

class SocialTwoPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(serverData.path().empty());
        server = std::make_unique<StandInServers>(serverData.path());
        ASSERT_TRUE(server->started());
        ASSERT_FALSE(server->accountUrl().empty()) << "kav server tells its account address first";
        accountUrl = server->accountUrl();
        ASSERT_EQ(accountUrl.rfind("http://", 0), 0u) << accountUrl;
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(alpha, dataA.path(), whoA, accountUrl));
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(bravo, dataB.path(), whoB, accountUrl));
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(charlie, dataC.path(), whoC, accountUrl));
    }
    void TearDown() override {
        for (auto* kav : {&alpha, &bravo, &charlie})
            if (*kav) (*kav)->quit();
        if (server) {
            EXPECT_EQ(server->stop(30).value_or(-1), 0);
        }
    }

    // Hub -> chat hall -> the first room.
    void enterRoom(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"tag", kChatBuilding}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatRoomLayer");
        kav.expectOk({{"cmd", "tap"}, {"text", kFirstRoom}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatLayer");
        ASSERT_NE(expectAnswered(kav.takeNet(), 1306), nullptr);
    }
    void say(KavDrive& kav, const std::string& text) {
        kav.expectOk({{"cmd", "tap"}, {"tag", kChatInputTag}});
        kav.expectOk({{"cmd", "type"}, {"text", text}});
        kav.expectOk({{"cmd", "tap"}, {"frame", "fasong.png"}});
        kav.settle();
        ASSERT_NE(expectAnswered(kav.takeNet(), 1305), nullptr);
    }
    // One poll of the room (5 s of the program's clock) and its answer.
    void poll(KavDrive& kav) {
        kav.advance(5.0);
        kav.settle();
        kav.takeNet();
    }
    void pollAll() {
        for (auto* kav : {&alpha, &bravo, &charlie}) poll(**kav);
    }
    // Room -> hall -> hub.
    void leaveRoom(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav.expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "ChatRoomLayer");
        kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "MainLayer");
    }
    void openInbox(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"tag", kMailBuilding}});
        kav.expectOk({{"cmd", "tap"}, {"tag", kInboxEntry}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "InboxLayer");
        ASSERT_NE(expectAnswered(kav.takeNet(), 1061), nullptr);
    }

    TempFolder serverData{"kav-e2e-social-server"};
    TempFolder dataA{"kav-e2e-social-a"}, dataB{"kav-e2e-social-b"}, dataC{"kav-e2e-social-c"};
    std::unique_ptr<StandInServers> server;
    std::string accountUrl;
    std::unique_ptr<KavDrive> alpha, bravo, charlie;
    Newcomer whoA, whoB, whoC;
};

TEST_F(SocialTwoPlayers, TalkBefriendAndWrite) {
    ASSERT_NO_FATAL_FAILURE(enterRoom(*alpha));
    ASSERT_NO_FATAL_FAILURE(enterRoom(*bravo));
    ASSERT_NO_FATAL_FAILURE(enterRoom(*charlie));

    // Public messages both ways, each seen within one poll.
    ASSERT_NO_FATAL_FAILURE(say(*alpha, "hello Bravo"));
    poll(*bravo);
    EXPECT_TRUE(shows(bravo->tree(), "hello Bravo"));
    ASSERT_NO_FATAL_FAILURE(say(*bravo, "hi Alpha"));
    poll(*alpha);
    EXPECT_TRUE(shows(alpha->tree(), "hi Alpha"));
    poll(*charlie);
    EXPECT_TRUE(shows(charlie->tree(), "hello Bravo"));

    // A private message: Alpha picks Bravo's message, takes the private tab and writes.
    alpha->expectOk({{"cmd", "tap"}, {"text", "hi Alpha"}});
    EXPECT_TRUE(shows(alpha->tree(), whoB.nickName)) << "Bravo is the player selected";
    alpha->expectOk({{"cmd", "tap"}, {"frame", "chat_siliao.png"}});
    ASSERT_NO_FATAL_FAILURE(say(*alpha, "only for you"));
    pollAll();
    EXPECT_TRUE(shows(bravo->tree(), "only for you"));
    EXPECT_FALSE(shows(charlie->tree(), "only for you")) << "nobody else gets a private message";
    alpha->shot("social-alpha-room");
    bravo->expectOk({{"cmd", "tap"}, {"frame", "chat_siliao.png"}});
    bravo->shot("social-bravo-private");

    // A friend request from the room for the player still selected: the popup's answer comes back to it.
    alpha->expectOk({{"cmd", "tap"}, {"frame", "chat_gongliao.png"}});
    alpha->expectOk({{"cmd", "tap"}, {"frame", "chat_jiaoyou.png"}});
    alpha->settle();
    ASSERT_NE(expectAnswered(alpha->takeNet(), 1046), nullptr);
    EXPECT_TRUE(shows(alpha->tree(), kFriendRequestSent));
    alpha->shot("social-alpha-friend-request");
    alpha->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
    pollAll();

    // A letter from Bravo's role sheet (a second touch on his message, still selected).
    alpha->expectOk({{"cmd", "tap"}, {"text", "hi Alpha"}});
    alpha->settle();
    alpha->takeNet();
    ASSERT_NE(findNode(alpha->tree()["tree"], withClass("RoleLayer")), nullptr) << "Bravo's role sheet";
    alpha->expectOk({{"cmd", "tap"}, {"frame", "fasong.png"}});
    ASSERT_NE(findNode(alpha->tree()["tree"], withClass("LeaveMessageLayer")), nullptr);
    alpha->expectOk({{"cmd", "tap"}, {"tag", kFormFieldTag}});
    alpha->expectOk({{"cmd", "type"}, {"text", "see you at the arena"}});
    alpha->shot("social-alpha-letter");
    alpha->expectOk({{"cmd", "tap"}, {"frame", "fasong.png"}});
    alpha->settle();
    ASSERT_NE(expectAnswered(alpha->takeNet(), 1060), nullptr);
    EXPECT_TRUE(shows(alpha->tree(), kMessageSent));

    // Bravo leaves the room and finds both in his inbox.
    ASSERT_NO_FATAL_FAILURE(leaveRoom(*bravo));
    ASSERT_NO_FATAL_FAILURE(openInbox(*bravo));
    json tree = bravo->tree();
    EXPECT_TRUE(shows(tree, "see you at the arena"));
    const json* request = findNode(tree["tree"], [&](const json& n) {
        return n.value("text", std::string()) == whoA.nickName + " asks to be your friend. Add back to accept.";
    });
    EXPECT_NE(request, nullptr) << "the friend request waits in the inbox";
    bravo->shot("social-bravo-inbox");
}

} // namespace
} // namespace e2e
