// The whole entry flow against the stand-in servers over loopback HTTP: logo, quick registration,
// server list, character creation and the hub; then a later login with the remembered account.
// A picture of every screen is written on the way (KAV_BINARY_DIR/screens).
#include "support/ScreenHarness.h"

#include <chrono>
#include <thread>

#include "scenes/entry/KavLogoLayer.h"
#include "scenes/entry/LogingLayer.h"
#include "scenes/entry/ServerListLayer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/MainLayer.h"
#include "server/ServerHost.h"
#include "shell/secret/StoredPassword.h"
#include "shell/text/LanguageResource.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlHttpClient.h"
#include "stage/ui/MenuItem.h"

namespace entrytest {
namespace {

using namespace std::chrono_literals;

class EntryFlowTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        kav::server::ServerConfig config;
        config.log = [](std::string_view) {};
        servers_ = std::make_unique<kav::server::ServerHost>(config);
        std::string why;
        ASSERT_TRUE(servers_->start(&why)) << why;
        host.setStringValue("getServerIP", servers_->accountUrl());
        stage::HttpClient::setShared(std::make_shared<stage::CurlHttpClient>());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        servers_->stop();
    }

    // Waits (in real time, the virtual clock standing still) until every answer has been
    // delivered, then runs the frame that switches scenes.
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        HttpConnect* transport = HttpConnect::getInstance();
        while (transport->pendingRequests() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer from the stand-in servers";
            stage::MainQueue::instance().drain();
            std::this_thread::yield(); // a real exchange on the worker thread; the game clock stands still
        }
        stage::MainQueue::instance().drain();
        frames(1);
    }
    stage::MenuItem* item(int tag) {
        stage::Scene* scene = stage::Director::instance().runningScene();
        return dynamic_cast<stage::MenuItem*>(
            FindNode(scene, [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag; }));
    }

    std::unique_ptr<kav::server::ServerHost> servers_;
};

TEST_F(EntryFlowTest, FromTheLogoToTheHubWithANewAccountAndBackWithTheRememberedOne) {
    run(KavLogoLayer::create());
    settle();
    advance(1.0);
    shoot("entry-logo");
    advance(1.1);
    ASSERT_NE(screen<LogingLayer>(), nullptr) << "the version is current, so the login follows the fade";
    shoot("entry-login");

    tap(item(LogingLayer::kRegisterButtonTag));
    settle();
    ServerListLayer* list = screen<ServerListLayer>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(UserInfo::qelId.empty());
    EXPECT_FALSE(UserInfo::token.empty());
    std::string userName = stage::KeyValueStore::instance().getString("username");
    std::optional<std::string> password = StoredPassword::load();
    EXPECT_FALSE(userName.empty());
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(storeFileText().find(*password), std::string::npos);
    ASSERT_EQ(list->serverListInfo().size(), 2u);
    EXPECT_EQ(list->serverListInfo()[0].id, 0) << "a new account has no last server";
    shoot("entry-server-list");

    tap(item(1));
    frames(1);
    ASSERT_NE(screen<UserRegisterLayer>(), nullptr);
    settle(); // verify: no character yet, so the form and the name request
    settle(); // the proposed name
    UserRegisterLayer* form = screen<UserRegisterLayer>();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->nameBox(), nullptr);
    EXPECT_NE(form->nameBox()->text(), " ") << "the server proposed a name";
    EXPECT_FALSE(UserInfo::chatServerPost.empty());
    tap(item(UserRegisterLayer::kRightBoxTag));
    shoot("entry-character");

    tap(item(UserRegisterLayer::kOkTag));
    settle();
    frames(1);
    settle(); // the hub's own first requests
    // The hub runs, or (when the notice came back within the frame) lies under the notice it pushed.
    bool onHub = screen<MainLayer>() != nullptr ||
                 (screen<NoticeLayer>() != nullptr && stage::Director::instance().sceneStackDepth() == 2);
    EXPECT_TRUE(onHub);
    EXPECT_EQ(UserInfo::chatServerPost, std::to_string(servers_->supportPort()));
    shoot("entry-hub");

    // A later run: the remembered account logs in and the last server stands beside the title.
    stage::Director::instance().reset();
    run(LogingLayer::create());
    LogingLayer* login = screen<LogingLayer>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->nameBox()->text(), userName);
    EXPECT_EQ(login->passwordBox()->text(), *password);
    tap(item(LogingLayer::kLoginButtonTag));
    settle();
    list = screen<ServerListLayer>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->serverListInfo()[0].id, 1);
    shoot("entry-server-list-last");
    tap(item(0));
    frames(1);
    settle();
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr) << "an account with a character goes straight to the hub";
}

TEST_F(EntryFlowTest, AWrongPasswordIsToldByItsToast) {
    UserInfo::loginurl = servers_->accountUrl();
    run(LogingLayer::create());
    LogingLayer* login = screen<LogingLayer>();
    tap(login->nameBox());
    stage::TextInput::insertText("nobody_here");
    tap(login->passwordBox());
    stage::TextInput::insertText("wrong-pass");
    stage::TextInput::submit();
    tap(item(LogingLayer::kLoginButtonTag));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{LoadText(286)});
    EXPECT_EQ(screen<LogingLayer>(), login);
}

} // namespace
} // namespace entrytest
