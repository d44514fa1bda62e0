// The challenge screen against the stand-in servers over loopback HTTP: the list of computer
// fighters a new server offers, a fight replayed to its settlement, the claim of its reward, the
// opponent's role sheet, a refused friend request and the way back. Pictures are written on the
// way (KAV_BINARY_DIR/screens).
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"
#include "server/ServerTestSupport.h"

#include <chrono>
#include <thread>

#include "hexrig/protocol/GameServer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "server/ServerHost.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlHttpClient.h"
#include "stage/text/Label.h"

#include <httplib.h>

namespace contesttest {
namespace {

using namespace std::chrono_literals;
using entrytest::FindNode;
using kav::server::testing::chr;
using kav::server::testing::i32;
using kav::server::testing::str;

// Runs a real server host for the length of one test and talks to it through a real HTTP client,
// so answers arrive in wall-clock time while the game clock moves with frames() and advance(). A
// step that sends a request is therefore followed by settle() before its result is read.
class ChallengeFlowTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        kav::server::ServerConfig config;
        config.fightSeed = 777;
        config.log = [](std::string_view) {};
        servers_ = std::make_unique<kav::server::ServerHost>(config);
        std::string why;
        // The host is already held by servers_ when this check fails, so TearDown can still call
        // stop() on it; the test body is then skipped.
        ASSERT_TRUE(servers_->start(&why)) << why;
        stage::HttpClient::setShared(std::make_shared<stage::CurlHttpClient>());
        // An assertion that fails in here returns from createPlayer alone, but googletest still
        // counts it as fatal and does not run the test body.
        createPlayer();
    }
    void TearDown() override {
        // The screen is taken down while the servers still run; stopping them comes last.
        ScreenTest::TearDown();
        servers_->stop();
    }

    // A packet straight to an endpoint, as the entry flow would send it; the answer's body.
    std::unique_ptr<RecvPackage> post(int port, const char* path, int command,
                                      const std::vector<kav::server::testing::Field>& fields) {
        std::vector<uint8_t> bytes = kav::server::testing::packet(command, fields);
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post(path, std::string(bytes.begin(), bytes.end()), "application/octet-stream");
        // A request without a response gives an empty body, so the package is built over zero
        // bytes instead of reading through a null result.
        const std::string body = res ? res->body : std::string();
        return std::make_unique<RecvPackage>(reinterpret_cast<const unsigned char*>(body.data()),
                                             static_cast<uint32_t>(body.size()), kEndianBig);
    }
    // A new account with a character, logged in as the session of this run.
    void createPlayer() {
        auto reg = post(servers_->accountPort(), kav::server::kAccountPath, 1, {str("0"), str("0"), str("test")});
        ASSERT_EQ(reg->GetStatus(), 0);
        UserInfo::qelId = reg->GetBuffer()->GetString();
        // Strings are read in order: the id comes first and the token fourth, so the two between
        // are read and dropped. Leaving one out would put the wrong string in the token.
        reg->GetBuffer()->GetString();
        reg->GetBuffer()->GetString();
        UserInfo::token = reg->GetBuffer()->GetString();
        // Puts four common fields before the command's own, so 120 goes out with five fields and
        // 121 with eight. Id and token are read from UserInfo at the call, which is why
        // registration has to come first.
        auto game = [&](int command, std::vector<kav::server::testing::Field> more) {
            std::vector<kav::server::testing::Field> fields{str("0"), str("0"), str(UserInfo::qelId),
                                                            str(UserInfo::token)};
            fields.insert(fields.end(), more.begin(), more.end());
            return post(servers_->gamePort(), kav::server::kGamePath, command, fields);
        };
        ASSERT_EQ(game(120, {i32(1)})->GetStatus(), 0);
        ASSERT_EQ(game(121, {i32(1), str("Climber"), chr(1), i32(1)})->GetStatus(), 0);
        UserInfo::serverIP = "127.0.0.1";
        // The port is taken from the running host and stored before GameServerURL() is called, so
        // that the game's own requests reach this run's server.
        UserInfo::serverPost = std::to_string(servers_->gamePort());
        Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    }

    // Waits (in real time, the game clock standing still) until every answer has been delivered.
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        HttpConnect* transport = HttpConnect::getInstance();
        while (transport->pendingRequests() > 0) {
            // On a timeout this leaves settle() and marks the test failed, but the calling test
            // goes on to its next line.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer from the stand-in servers";
            stage::MainQueue::instance().drain();
            std::this_thread::yield();
        }
        // Catches whatever was queued after the loop's last drain; the frame then lets the screen
        // act on it.
        stage::MainQueue::instance().drain();
        frames(1);
    }
    template <class T>
    T* overlay(stage::Node* on) const {
        // Looks at direct children, not deeper, and gives the first match or null. The node passed
        // in must not be null.
        for (stage::Node* child : on->children())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    static stage::Node* tagged(stage::Node* root, int tag) {
        return FindNode(root, [tag](stage::Node* n) { return n->tag() == tag; });
    }
    static std::string boxText(stage::Node* layer) {
        stage::Node* box = layer ? layer->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        stage::Node* label =
            box ? FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; }) : nullptr;
        return label ? label->inspectText() : "<none>";
    }

    std::unique_ptr<kav::server::ServerHost> servers_;
};

TEST_F(ChallengeFlowTest, ListFightSettlementClaimRoleAndBack) {
    run(ChallengeLayer::create());
    settle();
    ChallengeLayer* challenge = screen<ChallengeLayer>();
    ASSERT_NE(challenge, nullptr);
    ASSERT_GE(challenge->rowCount(), 6) << "a new server offers computer fighters";
    // A copy, so the later comparisons do not depend on the screen keeping its list unchanged.
    const ChallengedInfo opponent = challenge->challengedList().front();
    shoot("challenge-flow-list");

    // Pick the first opponent and fight him.
    tapAt(240, 640);
    frames(1);
    ASSERT_EQ(challenge->selectedRow(), 0);
    tap(tagged(challenge->popup(), ChallengeLayer::kFightTag));
    frames(1);
    settle();
    FightLayer* fight = overlay<FightLayer>(challenge);
    ASSERT_NE(fight, nullptr) << "the fight scene lies over the challenge screen";
    EXPECT_EQ(Singleton<GameData>::getInstance()->getFightingInfo().rightId, opponent.userId);
    advance(3.0);
    shoot("challenge-flow-fight");

    FightSettlementLayer* settlement = nullptr;
    // At most 7200 frames, two minutes of play at 60 frames a second; a fight that does not end
    // fails the check below instead of hanging the run.
    for (int i = 0; i < 60 * 120 && !settlement; ++i) {
        frames(1);
        settlement = overlay<FightSettlementLayer>(challenge);
    }
    ASSERT_NE(settlement, nullptr) << "the fight ends with the settlement";
    frames(2);
    shoot("challenge-flow-settlement");

    // Claim the reward: the server's text, then OK closes the settlement.
    tap(tagged(settlement, FightSettlementLayer::kClaimTag));
    frames(1);
    settle();
    // The expected text follows the recorded outcome, so the test holds whichever side wins: with
    // winAmount 12 a victory must read "You received 12 gold."
    const bool lost = Singleton<GameData>::getInstance()->getFightingInfo().isLost != 0;
    std::string claimed = boxText(settlement);
    const int won = Singleton<GameData>::getInstance()->getFightingInfo().winAmount;
    EXPECT_EQ(claimed, lost ? std::string("A defeat brings no reward. Train hard and try again!")
                            : "You received " + std::to_string(won) + " gold.");
    shoot("challenge-flow-claim");
    tap(FindNode(settlement->getChildByTag(BaseLayer::kMessageBoxTag),
                 [](stage::Node* n) { return n->inspectFrame() == "btn_msgsuccess.png"; }));
    frames(2);
    EXPECT_EQ(overlay<FightSettlementLayer>(challenge), nullptr);

    // The opponent's role sheet over the list, and back to the list.
    tapAt(240, 640);
    frames(1);
    tap(tagged(challenge->popup(), ChallengeLayer::kViewRoleTag));
    frames(1);
    settle();
    RoleLayer* role = overlay<RoleLayer>(challenge);
    ASSERT_NE(role, nullptr);
    ASSERT_EQ(role->userList().size(), 1u);
    EXPECT_EQ(role->userList()[0].name, opponent.name);
    EXPECT_EQ(role->userList()[0].level, opponent.level);
    shoot("challenge-flow-role");
    back();
    frames(2);
    EXPECT_EQ(overlay<RoleLayer>(challenge), nullptr);

    // A computer fighter takes no friends: the server says so.
    tapAt(240, 640);
    frames(1);
    tap(tagged(challenge->popup(), ChallengeLayer::kAddFriendTag));
    frames(1);
    settle();
    EXPECT_EQ(boxText(challenge), opponent.name + " trains alone and takes no friends.");
    // Takes the box away before the back button is tapped.
    challenge->hideMessage();

    // Back to the hub.
    tap(FindNode(challenge, [](stage::Node* n) { return n->inspectFrame() == "fanhui.png"; }));
    frames(2);
    EXPECT_EQ(screen<ChallengeLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
