// The hub's screens against the stand-in servers over loopback HTTP, with the real HTTP client:
// the first hub of a run pushes the server's notice, the daily reward is given once, the hub shows
// the broadcast, and the settings screen saves a name and a password and then changes it.
#include "HubTestSupport.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "server/ServerContext.h"
#include "server/ServerHost.h"
#include "server/hub/HubNews.h"
#include "server/storage/Database.h"
#include "shell/secret/StoredPassword.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlHttpClient.h"
#include "stage/services/KeyValueStore.h"

namespace hubtest {
namespace {

using namespace std::chrono_literals;

class HubFlowTest : public HubScreenTest {
protected:
    // Taps the box and types `text` as the keyboard would, then leaves it with Return.
    void typeInto(stage::EditBox* box, const std::string& text) {
        tap(box);
        frames(1);
        box->insertText(text);
        box->submit();
        frames(1);
    }
    void SetUp() override {
        HubScreenTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-hubflow-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir_ = pattern;
        kav::server::ServerConfig config;
        config.dataDir = dataDir_;
        config.log = [](std::string_view) {};
        servers_ = std::make_unique<kav::server::ServerHost>(config);
        std::string why;
        ASSERT_TRUE(servers_->start(&why)) << why;
        stage::HttpClient::setShared(std::make_shared<stage::CurlHttpClient>());

        // A new account with a character, as the entry flow leaves it.
        std::unique_ptr<RecvPackage> registered =
            post(servers_->accountPort(), kav::server::kAccountPath, 1, {"0", "0", "test-channel"});
        ASSERT_EQ(registered->GetStatus(), 0);
        ReadBuffer& in = *registered->GetBuffer();
        UserInfo::qelId = in.GetString();
        userName_ = in.GetString();
        password_ = in.GetString();
        UserInfo::token = in.GetString();
        UserInfo::loginurl = servers_->accountUrl();
        UserInfo::serverIP = "127.0.0.1";
        UserInfo::serverPost = std::to_string(servers_->gamePort());
        UserInfo::ModifyNum = 0;
        stage::KeyValueStore::instance().setString("username", userName_);
        StoredPassword::save(password_);
        ASSERT_EQ(
            post(servers_->gamePort(), kav::server::kGamePath, 120, {"0", "0", UserInfo::qelId, UserInfo::token}, {1})
                ->GetStatus(),
            0);
        ASSERT_EQ(post(servers_->gamePort(), kav::server::kGamePath, 121, {"0", "0", UserInfo::qelId, UserInfo::token},
                       {1}, "Walker", 1)
                      ->GetStatus(),
                  0);
    }
    void TearDown() override {
        HubScreenTest::TearDown();
        servers_->stop();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // One request over its own connection; the answer as the client reads it.
    std::unique_ptr<RecvPackage> post(int port, const char* path, short command,
                                      const std::vector<std::string>& strings, const std::vector<int>& ints = {},
                                      const std::string& name = "", int sex = -1) {
        SendPackage p(128, kEndianBig);
        p.SetCommand(command);
        for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
        for (int v : ints) p.GetBuffer()->Write(v);
        if (sex >= 0) {
            p.GetBuffer()->Write(name.c_str());
            p.GetBuffer()->Write(static_cast<char>(sex));
            p.GetBuffer()->Write(sex);
        }
        const unsigned char* data = p.GetData();
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post(path, std::string(reinterpret_cast<const char*>(data), p.GetDataSize()),
                               "application/octet-stream");
        std::string body = res ? res->body : std::string();
        return std::make_unique<RecvPackage>(reinterpret_cast<const unsigned char*>(body.data()),
                                             static_cast<uint32_t>(body.size()), kEndianBig);
    }
    // Waits in real time, the game clock standing still, until every answer is delivered.
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (HttpConnect::getInstance()->pendingRequests() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer from the stand-in servers";
            stage::MainQueue::instance().drain();
            std::this_thread::yield();
        }
        stage::MainQueue::instance().drain();
        frames(2);
    }
    void press(int tag) {
        tap(item(stage::Director::instance().runningScene(), tag));
        frames(1);
    }

    std::string dataDir_;
    std::unique_ptr<kav::server::ServerHost> servers_;
    std::string userName_, password_;
};

TEST_F(HubFlowTest, NoticeDailyRewardBroadcastAndAccountSettingsAgainstTheServers) {
    {
        std::unique_ptr<kav::server::Database> db = kav::server::Database::open(kav::server::databasePath(dataDir_));
        kav::server::Transaction tx(*db);
        kav::server::postBroadcast(*db, 1, "Walker entered the village.", std::time(nullptr));
        tx.commit();
    }

    // The first hub of the run: the notice comes pushed over it.
    run(MainLayer::create());
    settle();
    NoticeLayer* notice = screen<NoticeLayer>();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->getNoticeInf().find("Welcome"), std::string::npos) << notice->getNoticeInf();
    shoot("flow-notice");

    // The daily reward, given once.
    press(NoticeLayer::kRewardTag);
    press(NoticeLayer::kClaimTag);
    settle();
    EXPECT_EQ(messageText(notice), "Daily reward, day 1: 20 gold and 5 gems. Come back tomorrow for more!");
    shoot("flow-daily-reward");
    tapMessageButton(notice, 0);
    press(NoticeLayer::kRewardTag);
    press(NoticeLayer::kClaimTag);
    settle();
    EXPECT_EQ(messageText(notice), "You have already claimed today's reward. Come back tomorrow!");
    tapMessageButton(notice, 0);

    // Back on the hub, the broadcast.
    back();
    frames(1);
    settle();
    MainLayer* hub = screen<MainLayer>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(MainLayer::m_redioinf, "Walker entered the village.");
    EXPECT_NE(hub->getChildByTag(MainLayer::kBannerTag), nullptr);
    shoot("flow-hub");

    // Settings: a name and a password of the player's own, then a new password.
    press(5);
    press(53);
    frames(1);
    SetUpLayer* settings = screen<SetUpLayer>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->userNameBox()->text(), userName_);
    EXPECT_EQ(settings->passwordToSend(), password_);
    settings->userNameBox()->setText("hub_walker");
    typeInto(settings->passwordBox(), "walk4ever");
    press(SetUpLayer::kSendTag);
    settle();
    EXPECT_EQ(messageText(settings), LoadText(301));
    tapMessageButton(settings, 0);
    EXPECT_EQ(UserInfo::ModifyNum, 1);
    EXPECT_EQ(settings->userNameBox(), nullptr);
    shoot("flow-settings-saved");
    typeInto(settings->passwordBox(), "walk5ever");
    press(SetUpLayer::kSendTag);
    settle();
    EXPECT_EQ(messageText(settings), LoadText(301));
    tapMessageButton(settings, 0);
    EXPECT_EQ(StoredPassword::load().value_or(""), "walk5ever");

    std::unique_ptr<RecvPackage> login =
        post(servers_->accountPort(), kav::server::kAccountPath, 3, {"0", "0", "hub_walker", "walk5ever"});
    EXPECT_EQ(login->GetCommand(), 4);
    EXPECT_EQ(login->GetStatus(), 0);

    // Back to a new hub, which asks the game server again.
    press(SetUpLayer::kBackTag);
    frames(1);
    EXPECT_EQ(HttpConnect::baseRequestURL, servers_->gameUrl());
    settle();
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

} // namespace
} // namespace hubtest
