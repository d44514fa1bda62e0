// The logo screen: the update check it sends, the download offer, and the way on to the login
// screen only once both the fade-in and the check allow it.
#include "support/ScreenHarness.h"

#include <optional>

#include "scenes/entry/KavLogoLayer.h"
#include "scenes/entry/LogingLayer.h"
#include "shell/AppDelegate.h"
#include "shell/bridge/HostNotifications.h"
#include "shell/text/LanguageResource.h"

namespace entrytest {
namespace {

// The update check's answer with the newest version and the two texts.
std::vector<uint8_t> UpdateAnswer(int newest, short status = 0) {
    // The status can be changed while the body stays well formed, so a refusal can only come from
    // the status. The address is written before the message.
    return Answer(12, status).i32(newest).str("https://dl.example/kav.apk").str("A new version is out.").bytes();
}

class LogoTest : public ScreenTest {
protected:
    // Returns the running scene's logo screen, so the pointer is null if something else is on
    // show.
    KavLogoLayer* start() {
        run(KavLogoLayer::create());
        return screen<KavLogoLayer>();
    }
    bool onLogin() const { return screen<LogingLayer>() != nullptr; }
};

TEST_F(LogoTest, EnteringSendsTheUpdateCheckWithTheChannelAndWaits) {
    KavLogoLayer* logo = start();
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(lastUrl(), kAccountUrl);
    EXPECT_EQ(UserInfo::loginurl, kAccountUrl);
    // Both sides are turned into hex text so that a mismatch prints as readable bytes.
    EXPECT_EQ(Hex(lastBody()), Hex(Request(11, {"0", "0", kChannel})));
    // The request is tagged with its command number as text, the same 11 that is in the body.
    EXPECT_EQ(net().requests().back().request.tag, "11");
    EXPECT_EQ(toasts(), std::vector<std::string>{LoadText(289)});
    EXPECT_TRUE(logged("KavLogoLayer ChannelId:test-channel"));
    EXPECT_TRUE(logged("all init finish, start server list"));
    EXPECT_NE(logo->getChildByTag(BaseLayer::kWaitingTag), nullptr);

    stage::Node* picture = FindFrame(logo, "background02.jpg");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->position(), stage::Vec2(240, 400));
    // The picture fades in over about two seconds: nearly clear at the start, around half of 255
    // after one second, and full by 2.1 seconds.
    EXPECT_LT(picture->opacity(), 10);
    advance(1.0);
    EXPECT_GT(picture->opacity(), 100);
    EXPECT_LT(picture->opacity(), 155);
    advance(1.1);
    EXPECT_EQ(picture->opacity(), 255);
    EXPECT_TRUE(logo->logoFinished());
}

// The flag is the offer's third argument and is compared only when an offer is expected.
struct VersionCase {
    std::optional<int> installed; // unset: the host has no version method
    int newest;
    bool offered;
    int flag;
};

class LogoVersionTest : public LogoTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LogoVersionTest, OffersTheDownloadOnlyForANewerVersion) {
    const VersionCase& c = GetParam();
    // Set before the screen starts, so no step of the update check can see the harness's default
    // version.
    host.setAPKVersion(c.installed);
    start();
    answer(UpdateAnswer(c.newest));
    // Taken before time is advanced, so the offer has to come from handling the answer itself and
    // not from the end of the fade.
    auto offers = host.callsNamed("DownloadMessage");
    advance(2.1);
    if (c.offered) {
        ASSERT_EQ(offers.size(), 1u);
        // The second text goes first.
        EXPECT_EQ(offers[0].args, (std::vector<std::string>{"A new version is out.", "https://dl.example/kav.apk",
                                                            std::to_string(c.flag)}));
        EXPECT_FALSE(Singleton<GameData>::getInstance()->getLogoUpdate());
        EXPECT_FALSE(onLogin()) << "the game waits for the host while an update is offered";
    } else {
        EXPECT_TRUE(offers.empty());
        EXPECT_TRUE(onLogin());
    }
    // A host without a version method counts as version 0. That is why a newest version of 1 is
    // offered to it and a newest version of 0 is not.
    EXPECT_TRUE(logged(std::to_string(c.installed.value_or(0)) + "---------"));
}

// Equal versions bring no offer. The flag says more than "newer": going from 4 to 7 gives 1, while
// 4 to 6 gives 0, although both are offered.
INSTANTIATE_TEST_SUITE_P(Versions, LogoVersionTest,
                         ::testing::Values(VersionCase{5, 5, false, 0}, VersionCase{6, 5, false, 0},
                                           VersionCase{4, 7, true, 1}, VersionCase{4, 6, true, 0},
                                           VersionCase{std::nullopt, 1, true, 1},
                                           VersionCase{std::nullopt, 0, false, 0}));

TEST_F(LogoTest, AnAnswerBeforeTheFadeEndsWaitsForTheFade) {
    start();
    answer(UpdateAnswer(5));
    EXPECT_TRUE(Singleton<GameData>::getInstance()->getLogoUpdate());
    // 1.8 seconds is still inside the fade, and the 0.3 added below makes 2.1, just past its end.
    // The answer has already allowed the way on, so only the fade holds the screen here.
    advance(1.8);
    EXPECT_FALSE(onLogin());
    advance(0.3);
    EXPECT_TRUE(onLogin());
}

TEST_F(LogoTest, AnAnswerAfterTheFadeGoesOnAtTheNextFrame) {
    start();
    // The fade is long over by now, so the missing answer is the only thing left to wait for.
    advance(3.0);
    EXPECT_FALSE(onLogin());
    answer(UpdateAnswer(5));
    frames(1);
    EXPECT_TRUE(onLogin());
    // Exactly one login screen was made, and it now owns the transport's address.
    EXPECT_EQ(HttpConnect::baseRequestURL, kAccountUrl);
}

TEST_F(LogoTest, TheHostLettingTheGameGoOnAfterAnOfferOpensTheLogin) {
    host.setAPKVersion(4);
    start();
    answer(UpdateAnswer(7));
    advance(2.5);
    EXPECT_FALSE(onLogin());
    // Stands for the host's reply to the offer. The fade ended before this point, so the
    // notification alone opens the login.
    HostNotifications::postKavUpdate();
    frames(2);
    EXPECT_TRUE(onLogin());
}

class LogoIgnoredAnswerTest : public LogoTest, public ::testing::WithParamInterface<std::vector<uint8_t>> {};

TEST_P(LogoIgnoredAnswerTest, IsIgnoredUntilTheTimeoutNotice) {
    start();
    answer(GetParam());
    advance(3);
    EXPECT_FALSE(Singleton<GameData>::getInstance()->getLogoUpdate());
    EXPECT_TRUE(host.callsNamed("DownloadMessage").empty());
    EXPECT_FALSE(onLogin());
    // With the 3 seconds above this makes 20.5 seconds of virtual time. The notice must be up by
    // then, so an ignored answer does not call off the timeout.
    advance(17.5);
    KavLogoLayer* logo = screen<KavLogoLayer>();
    ASSERT_NE(logo, nullptr);
    stage::Node* notice = logo->getChildByTag(BaseLayer::kTimeoutNoticeTag);
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(FindText(notice, LoadText(424)), nullptr);
}

// A wrong command with a good status, the right command with a failure status, and command 0 with
// a status but no body.
INSTANTIATE_TEST_SUITE_P(Answers, LogoIgnoredAnswerTest,
                         ::testing::Values(Answer(14, 0).i32(1).bytes(), UpdateAnswer(9, 3), Answer(0, 7).bytes()));

TEST_F(LogoTest, ATransportFailureEndsOnTheLoginScreenAfterTheBox) {
    KavLogoLayer* logo = start();
    failTransport();
    stage::Node* box = logo->getChildByTag(BaseLayer::kMessageBoxTag);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(FindText(box, LoadText(156)), nullptr);
    // No time is advanced in this test, so closing the box leads to the login without waiting for
    // the fade or a good answer.
    tap(FindFrame(box, "btn_msgsuccess.png"));
    frames(1);
    EXPECT_TRUE(onLogin());
}

TEST_F(LogoTest, LaunchStartsTheLogoScreen) {
    // Goes through the application's own launch instead of start(). The single request shows that
    // the update check is not sent twice on that path.
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    frames(1);
    EXPECT_NE(screen<KavLogoLayer>(), nullptr);
    EXPECT_EQ(requestCount(), 1u);
}

} // namespace
} // namespace entrytest
