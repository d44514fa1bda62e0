// The friends screen and the inbox against the stand-in servers over loopback HTTP: two players
// made friends by their requests, the list drawn from the server's answer, a friend fight
// replayed over the screen, the list asked again with the fight's mark, a removal, and the
// letters of the requests in the inbox. Pictures land in KAV_BINARY_DIR/screens.
#include "SocialScreenSupport.h"
#include "server/ServerTestSupport.h"

#include <chrono>
#include <thread>

#include "scenes/fight/FightLayer.h"
#include "scenes/social/FriendsLayer.h"
#include "scenes/social/InboxLayer.h"
#include "server/ServerHost.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlHttpClient.h"

#include <httplib.h>

namespace socialtest {
namespace {

using namespace std::chrono_literals;
using kav::server::testing::chr;
using kav::server::testing::Field;
using kav::server::testing::i32;
using kav::server::testing::str;

// Real screens talk to servers started in the test process, over real HTTP instead of the fake
// client. Traffic runs on two paths: the screens send through the shared HTTP client, and the test
// posts packets itself for what the other player does or to ask the server directly. SetUp has to
// start the servers before players can be made, since each player is registered by requests. After
// a screen sends something, settle() must run before its result is checked.
struct Player {
    std::string qelId, token;
};

class FriendsFlowTest : public SocialScreenTest {
protected:
    void SetUp() override {
        SocialScreenTest::SetUp();
        kav::server::ServerConfig config;
        config.fightSeed = 99;
        config.log = [](std::string_view) {};
        servers_ = std::make_unique<kav::server::ServerHost>(config);
        std::string why;
        ASSERT_TRUE(servers_->start(&why)) << why;
        // The shared client is exchanged before a screen is run, so that the screens' requests
        // leave through the network and reach the servers.
        stage::HttpClient::setShared(std::make_shared<stage::CurlHttpClient>());
        me_ = createPlayer("Keeper");
        pal_ = createPlayer("Pal");
        UserInfo::qelId = me_.qelId;
        UserInfo::token = me_.token;
        UserInfo::serverIP = "127.0.0.1";
        // The port is known once the servers have started, so the address can be given to the
        // transport only after that. IP and port are filled in before GameServerURL() is called.
        UserInfo::serverPost = std::to_string(servers_->gamePort());
        HttpConnect::getInstance()->setHttpUrl(GameServerURL());
    }
    void TearDown() override {
        // The base goes first, while the servers are still up, and they are stopped last.
        SocialScreenTest::TearDown();
        servers_->stop();
    }

    std::unique_ptr<RecvPackage> post(int port, const char* path, int command, const std::vector<Field>& fields) {
        std::vector<uint8_t> bytes = kav::server::testing::packet(command, fields);
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post(path, std::string(bytes.begin(), bytes.end()), "application/octet-stream");
        // The package is made over these bytes, so they are held in a member that outlives the
        // call. The next post replaces them: finish reading one package before asking for another.
        // A failed connection gives an empty body instead of a null dereference.
        body_ = res ? res->body : std::string();
        return std::make_unique<RecvPackage>(reinterpret_cast<const unsigned char*>(body_.data()),
                                             static_cast<uint32_t>(body_.size()), kEndianBig);
    }
    std::unique_ptr<RecvPackage> game(const Player& who, int command, std::vector<Field> more) {
        std::vector<Field> fields{str(who.qelId), str(who.token)};
        fields.insert(fields.end(), more.begin(), more.end());
        return post(servers_->gamePort(), kav::server::kGamePath, command, fields);
    }
    Player createPlayer(const std::string& name) {
        auto reg = post(servers_->accountPort(), kav::server::kAccountPath, 1, {str("0"), str("0"), str("test")});
        // EXPECT is used because this method returns a value, and the ASSERT macros work only in
        // functions returning void.
        EXPECT_EQ(reg->GetStatus(), 0);
        Player p;
        p.qelId = reg->GetBuffer()->GetString();
        // The answer holds four strings in a row. The two in the middle are read and thrown away
        // to bring the buffer to the fourth, the token.
        reg->GetBuffer()->GetString();
        reg->GetBuffer()->GetString();
        p.token = reg->GetBuffer()->GetString();
        // These two commands put "0" and "0" ahead of the id and token, so they cannot go through
        // game(), which starts with the id. Command 121, which carries the name, follows 120, and
        // each must give status 0.
        auto start = [&](int command, std::vector<Field> more) {
            std::vector<Field> fields{str("0"), str("0"), str(p.qelId), str(p.token)};
            fields.insert(fields.end(), more.begin(), more.end());
            return post(servers_->gamePort(), kav::server::kGamePath, command, fields)->GetStatus();
        };
        EXPECT_EQ(start(120, {i32(1)}), 0);
        EXPECT_EQ(start(121, {i32(1), str(name), chr(1), i32(1)}), 0);
        return p;
    }
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        HttpConnect* transport = HttpConnect::getInstance();
        while (transport->pendingRequests() > 0) {
            // After 20 seconds the wait fails instead of hanging. The loop drains the main queue
            // itself, because answers are handed over there and no frames run meanwhile.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer from the stand-in servers";
            stage::MainQueue::instance().drain();
            std::this_thread::yield();
        }
        // One more drain takes in work queued between the last pass and the moment the pending
        // count reached zero.
        stage::MainQueue::instance().drain();
        frames(1);
    }

    std::unique_ptr<kav::server::ServerHost> servers_;
    Player me_, pal_;
    std::string body_;
};

TEST_F(FriendsFlowTest, ListFightRemoveAndTheLettersOfTheRequests) {
    // Each player asks for the other in turn; the second request meets the first, and the two
    // become friends.
    for (auto [from, to] : {std::pair{&me_, &pal_}, std::pair{&pal_, &me_}}) {
        std::unique_ptr<RecvPackage> asked = game(*from, 46, {str(to->qelId)});
        ASSERT_EQ(asked->GetBuffer()->GetChar(), 1);
    }

    run(FriendsLayer::create());
    settle();
    FriendsLayer* friends = screen<FriendsLayer>();
    ASSERT_EQ(friends->friends().size(), 1u);
    EXPECT_EQ(friends->friends()[0].friendName, "Pal");
    EXPECT_FALSE(friends->friends()[0].challenged);
    shoot("social-flow-friends");

    // The friend fight: replayed over the screen, and the list comes back with the mark.
    friends->sendChallengeReq(pal_.qelId);
    settle();
    // The first wait brings the fight, whose answer makes the screen ask for the list again. That
    // request may go out as the first wait ends, so a second one is needed before the mark is
    // checked.
    settle();
    EXPECT_NE(child<FightLayer>(friends), nullptr);
    ASSERT_EQ(friends->friends().size(), 1u);
    EXPECT_TRUE(friends->friends()[0].challenged);
    friends->removeChild(child<FightLayer>(friends), true);
    frames(1);
    friends->sendChallengeReq(pal_.qelId);
    settle();
    EXPECT_EQ(boxText(friends), text(219)) << "once a day";
    friends->hideMessage();

    // Removing him: gone from the screen at once, and from the server.
    friends->sendDelFriendsReq(pal_.qelId);
    settle();
    EXPECT_EQ(boxText(friends), text(159));
    EXPECT_TRUE(friends->friends().empty());
    // The screen drops the friend from its own list, so the server is asked separately; a total of
    // 0 shows the removal was stored there too.
    std::unique_ptr<RecvPackage> list = game(me_, 2, {i32(0), chr(127)});
    EXPECT_EQ(list->GetBuffer()->GetInt(), 0);

    // His inbox has the request, answerable; mine has the news that we became friends.
    run(InboxLayer::create());
    settle();
    InboxLayer* inbox = screen<InboxLayer>();
    ASSERT_EQ(inbox->messages().size(), 1u);
    EXPECT_EQ(inbox->messages()[0].headText, "New friend");
    EXPECT_EQ(inbox->messages()[0].senderId, pal_.qelId);
    shoot("social-flow-inbox");
}

} // namespace
} // namespace socialtest
