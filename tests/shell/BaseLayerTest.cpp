// The screen base: message boxes, the waiting overlay and its timeout, touches and Back under the
// overlays, and screens that go away while something still names them.
#include <memory>

#include "ShellFixture.h"
#include "data/GameData.h"
#include "hexrig/protocol/HttpConnect.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/BaseLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// A screen that counts what reaches it.
class TestScreen : public BaseLayer {
public:
    static TestScreen* create() { return stage::createObject<TestScreen>(); }
    // Adds one working button beneath whatever overlay a test opens. The base is set up first, and
    // its failure ends the set-up before anything is added.
    bool init() override {
        if (!BaseLayer::init()) return false;
        // This is the picture of the box's OK button as well. The two are not mixed up, because
        // buttonShowing searches only under the overlay it is given.
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(frameSpriteOrNull("btn_msgsuccess.png"), nullptr,
                                                                    this, stage::menuHandler(&TestScreen::onButton));
        item->setPosition(240, 100);
        stage::Menu* menu = stage::Menu::create({item});
        // With the menu at the origin, the item's 240, 100 are also its place on the screen.
        menu->setPosition(0, 0);
        addChild(menu);
        // A plain pointer for the tests to tap and read; the node tree holds the item, so it is
        // good only while the screen keeps its menu.
        button = item;
        return true;
    }
    // Counts the key and passes it on, so the base's own handling, with the log line the tests
    // look for, still takes place.
    void onBackKey() override {
        ++backs;
        BaseLayer::onBackKey();
    }
    void onButton(stage::Ref*) { ++buttonTaps; }
    // Each of these menu handlers records its name and its sender, so a test can tell which
    // selector ran and what it was handed. The handlers for answers and locations record only a
    // call, so the two lists need not be equally long.
    void okA(stage::Ref* sender) {
        calls.push_back("okA");
        senders.push_back(sender);
    }
    void okB(stage::Ref* sender) {
        calls.push_back("okB");
        senders.push_back(sender);
    }
    void cancelA(stage::Ref* sender) {
        calls.push_back("cancelA");
        senders.push_back(sender);
    }
    void timedOut(stage::Ref* sender) {
        calls.push_back("timedOut");
        senders.push_back(sender);
    }
    // The code becomes part of the entry, for example "answered 0"; the package is not looked at.
    void answered(int code, RecvPackage*) { calls.push_back("answered " + std::to_string(code)); }
    void located() { calls.push_back("located"); }

    stage::MenuItemSprite* button = nullptr;
    int backs = 0;
    int buttonTaps = 0;
    std::vector<std::string> calls;
    // Kept only to be compared with known nodes; the list does not keep the senders alive.
    std::vector<stage::Ref*> senders;
};

// Gives a single node, or null once the box is gone. Whether there is more than one box has to be
// asked with nodesWithTag.
stage::Node* box(stage::Node* screen) { return screen->getChildByTag(BaseLayer::kMessageBoxTag); }

// The box button showing `picture`, or null.
stage::MenuItemSprite* buttonShowing(stage::Node* overlay, const std::string& picture) {
    // The search goes by class name, which is what makes the cast below valid. An item may have no
    // normal image, so that is tested before its frame is read.
    for (stage::Node* n : nodesOfClass(overlay, "MenuItemSprite")) {
        auto* item = static_cast<stage::MenuItemSprite*>(n);
        if (item->normalImage() && item->normalImage()->inspectFrame() == picture) return item;
    }
    return nullptr;
}

} // namespace

class BaseLayerTest : public ShellTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the screen is created and run in an environment that is
        // ready. Each test gets a fresh screen.
        ShellTest::SetUp();
        screen = TestScreen::create();
        runScene(screen);
    }
    TestScreen* screen = nullptr;
};

// ---- Message box ------------------------------------------------------------------------------

TEST_F(BaseLayerTest, ASecondBoxReplacesTheFirstAndItsOkCallsTheSecondSelector) {
    // The first box has two buttons and the second only one, so a single remaining item proves
    // that nothing of the first is left. Both have the same OK picture, so the recorded "okB"
    // shows whose selector is in force.
    screen->showMessage("first", kMessageBoxChoice, screen, stage::menuHandler(&TestScreen::okA),
                        stage::menuHandler(&TestScreen::cancelA));
    screen->showMessage("second", kMessageBoxSuccess, screen, stage::menuHandler(&TestScreen::okB), nullptr);
    ASSERT_EQ(nodesWithTag(screen, BaseLayer::kMessageBoxTag).size(), 1u);
    EXPECT_EQ(box(screen)->zOrder(), BaseLayer::kOverlayZ);
    EXPECT_EQ(textsUnder(box(screen)), std::vector<std::string>{"second"});
    EXPECT_EQ(nodesOfClass(box(screen), "MenuItemSprite").size(), 1u);

    stage::MenuItemSprite* ok = buttonShowing(box(screen), "btn_msgsuccess.png");
    ASSERT_NE(ok, nullptr);
    tap(centreOf(ok));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"okB"});
    EXPECT_EQ(screen->senders, std::vector<stage::Ref*>{screen}) << "the screen is the sender";
    EXPECT_EQ(box(screen), nullptr);
    EXPECT_EQ(screen->buttonTaps, 0) << "the box's tap does not reach the screen";
}

TEST_F(BaseLayerTest, BoxLayoutByType) {
    struct Case {
        MessageBoxType type;
        std::vector<std::string> pictures; // left to right
        std::vector<float> xs;
        bool pressedGrows;
    };
    // The two buttons of a choice lie this far to either side of the centre, at about 173.3 and
    // 306.7.
    const float third = 200.0f / 3;
    // The last case uses a value outside the three named types. It gives a box with its text but
    // without buttons, and without a menu.
    const Case cases[] = {
        {kMessageBoxFail, {"btn_msgfail.png"}, {240}, true},
        {kMessageBoxSuccess, {"btn_msgsuccess.png"}, {240}, true},
        {kMessageBoxChoice, {"btn_msgfail.png", "btn_msgsuccess.png"}, {240 - third, 240 + third}, false},
        {static_cast<MessageBoxType>(3), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Each box replaces the one before it, so the loop has nothing to clear away. Nothing is
        // tapped, so no target is needed.
        screen->showMessage("text", c.type, nullptr, nullptr, nullptr);
        stage::Node* mask = box(screen);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->className(), "MaskLayer");
        EXPECT_EQ(mask->position(), stage::Vec2(0, 0));
        EXPECT_EQ(mask->opacity(), 180);

        auto frames = nodesOfClass(mask, "Sprite");
        ASSERT_FALSE(frames.empty());
        // Nodes come in tree order and the background is the first sprite in the box. The text is
        // looked up beneath it, so the text's position counts from the frame and not from the
        // screen.
        stage::Node* frame = frames[0];
        EXPECT_EQ(frame->inspectFrame(), "bg_msgbox.png");
        EXPECT_EQ(frame->position(), stage::Vec2(240, 400));
        auto labels = nodesOfClass(frame, "Label");
        ASSERT_EQ(labels.size(), 1u);
        auto* label = static_cast<stage::Label*>(labels[0]);
        EXPECT_EQ(label->dimensions(), stage::Size(240, 100));
        EXPECT_EQ(label->fontSize(), 20);
        EXPECT_EQ(label->color(), stage::colors::black);
        EXPECT_EQ(label->position(), stage::Vec2(150, 100));

        auto items = nodesOfClass(mask, "MenuItemSprite");
        // Has to stop the test on a mismatch, because the loop below uses the same index for the
        // expected pictures and positions.
        ASSERT_EQ(items.size(), c.pictures.size());
        EXPECT_EQ(nodesOfClass(mask, "Menu").size(), c.pictures.empty() ? 0u : 1u);
        for (size_t i = 0; i < items.size(); ++i) {
            auto* item = static_cast<stage::MenuItemSprite*>(items[i]);
            EXPECT_EQ(item->normalImage()->inspectFrame(), c.pictures[i]);
            EXPECT_FLOAT_EQ(item->position().x, c.xs[i]);
            // The frame's centre is at 400 and half its height is 100, so its lower edge is at
            // 300. Half a button's height, 20, puts the button's centre at 320.
            EXPECT_FLOAT_EQ(item->position().y, 400 - (100 - 20)) << "lower edge on the frame's lower edge";
            EXPECT_FLOAT_EQ(item->selectedImage()->scale(), c.pressedGrows ? 1.1f : 1.0f);
        }
    }
}

TEST_F(BaseLayerTest, CancelCallsTheCancelSelectorAndOkWithoutTargetOnlyRemovesTheBox) {
    screen->showMessage("choose", kMessageBoxChoice, screen, stage::menuHandler(&TestScreen::okA),
                        stage::menuHandler(&TestScreen::cancelA));
    tap(centreOf(buttonShowing(box(screen), "btn_msgfail.png")));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"cancelA"});
    EXPECT_EQ(box(screen), nullptr);

    // A selector is given but no target, so there is nobody to call: the box closes and the list
    // still holds only "cancelA".
    screen->showMessage(nullptr, kMessageBoxSuccess, nullptr, stage::menuHandler(&TestScreen::okA), nullptr);
    ASSERT_NE(box(screen), nullptr) << "a missing text makes an empty box";
    tap(centreOf(buttonShowing(box(screen), "btn_msgsuccess.png")));
    EXPECT_EQ(box(screen), nullptr);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"cancelA"});
}

TEST_F(BaseLayerTest, TheMaskTakesTouchesAndReportsThemToItsFunction) {
    // Static so that the lambda below can set it without a capture. Static data outlives the test,
    // so it is cleared again on each run.
    static stage::Layer* reported = nullptr;
    reported = nullptr;
    // A box without buttons, so the tap can be taken only by the mask. It is aimed at the screen's
    // own button, which would count it if it got through.
    screen->showMessage("modal", static_cast<MessageBoxType>(3), nullptr, nullptr, nullptr);
    static_cast<MaskLayer*>(box(screen))->SetTouchbackFunc([](stage::Layer* parent) { reported = parent; });
    tap(centreOf(screen->button));
    EXPECT_EQ(screen->buttonTaps, 0);
    EXPECT_EQ(reported, screen);
    EXPECT_EQ(logCount("touch handle by Mask Layer"), 1);
    back();
    // Unlike the touch, Back is not kept from the screen: the mask logs it and the screen counts
    // it as well.
    EXPECT_EQ(screen->backs, 1);
    EXPECT_EQ(logCount("back handle by Mask Layer"), 1);
}

// ---- Waiting overlay ----------------------------------------------------------------------------

TEST_F(BaseLayerTest, TwentySecondsWithoutAnswerOrHandlerShowTheTimeoutNotice) {
    // With neither target nor handler given, running out of time leads to the built-in notice.
    screen->showWaiting(BaseLayer::kRequestTimeout, nullptr, nullptr);
    stage::Node* waiting = screen->getChildByTag(BaseLayer::kWaitingTag);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->className(), "WaitingLayer");
    EXPECT_EQ(waiting->zOrder(), BaseLayer::kOverlayZ);
    auto spinner = nodesOfClass(waiting, "Sprite");
    ASSERT_EQ(spinner.size(), 1u);
    EXPECT_EQ(spinner[0]->position(), stage::Vec2(240, 400));
    // 0.15 s falls in the second tenth of a second, so the second picture is showing.
    advance(0.15);
    EXPECT_EQ(spinner[0]->inspectFrame(), "bomb2.png") << "the spinner turns, 0.1 s a frame";

    // This brings the total to 19.9 s, just short of the limit. The next step makes it 20.1 s and
    // so crosses it.
    advance(19.75);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    advance(0.2);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    stage::Node* notice = screen->getChildByTag(BaseLayer::kTimeoutNoticeTag);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->zOrder(), BaseLayer::kTimeoutNoticeZ);
    EXPECT_EQ(textsUnder(notice), std::vector<std::string>{"text 424"});
    EXPECT_EQ(static_cast<stage::Label*>(nodesOfClass(notice, "Label")[0])->dimensions(), stage::Size(180, 100));
    EXPECT_EQ(logCount("BaseLayer::waitingTimeoutTimer(float dt)"), 1);

    advance(30);
    EXPECT_EQ(nodesWithTag(screen, BaseLayer::kTimeoutNoticeTag).size(), 1u) << "the timer fires once";

    stage::MenuItemSprite* ok = buttonShowing(notice, "btn_msgfail.png");
    ASSERT_NE(ok, nullptr);
    tap(centreOf(ok));
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    EXPECT_EQ(stage::Director::instance().runningScene(), screen->parent()) << "the player stays on the screen";
}

TEST_F(BaseLayerTest, HideWaitingBeforeTheTimeoutShowsNothing) {
    screen->showWaiting(20, nullptr, nullptr);
    // Hidden halfway; the 30 s that follow go well past the original limit, so a timer left
    // running would show its notice.
    advance(10);
    screen->hideWaiting();
    advance(30);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(BaseLayerTest, ShowingTheOverlayAgainRestartsTheTimer) {
    screen->showWaiting(20, nullptr, nullptr);
    advance(15);
    screen->showWaiting(20, nullptr, nullptr);
    EXPECT_EQ(nodesWithTag(screen, BaseLayer::kWaitingTag).size(), 1u);
    // 30 s have passed since the first call but only 15 since the second, so a timer left over
    // from the first would have fired by now. Another 5.1 s makes 20.1 for the second.
    advance(15);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    advance(5.1);
    EXPECT_NE(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
}

TEST_F(BaseLayerTest, AScreensOwnTimeoutHandlerReplacesTheNotice) {
    // The handler takes the notice's place, but the overlay is still removed for it, so the screen
    // need not hide it.
    screen->showWaiting(20, screen, stage::menuHandler(&TestScreen::timedOut));
    advance(20.1);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"timedOut"});
    EXPECT_EQ(screen->senders, std::vector<stage::Ref*>{screen});
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(BaseLayerTest, TheNoticeLiesAboveAMessageBox) {
    // The box is opened first and is still there when time runs out; the notice must be the last
    // child, which is drawn on top.
    screen->showMessage("box", kMessageBoxSuccess, nullptr, nullptr, nullptr);
    screen->showWaiting(20, nullptr, nullptr);
    advance(20.1);
    ASSERT_NE(box(screen), nullptr);
    ASSERT_NE(screen->getChildByTag(BaseLayer::kTimeoutNoticeTag), nullptr);
    EXPECT_EQ(screen->children().back()->tag(), BaseLayer::kTimeoutNoticeTag);
}

TEST_F(BaseLayerTest, UnderTheWaitingOverlayButtonsAreDeadButBackStillReachesTheScreen) {
    // Shows that the button works before the overlay comes up, so the unchanged count afterwards
    // is the overlay's doing. The tap after hideWaiting shows that it works again.
    tap(centreOf(screen->button));
    EXPECT_EQ(screen->buttonTaps, 1);

    screen->showWaiting(20, nullptr, nullptr);
    tap(centreOf(screen->button));
    EXPECT_EQ(screen->buttonTaps, 1);
    EXPECT_EQ(logCount("touch handle by Waiting Layer"), 1);

    back();
    EXPECT_EQ(screen->backs, 1);
    // Both layers log the same key press, so the overlay takes note of Back without using it up.
    EXPECT_EQ(logCount("back handle by Base Layer"), 1);
    EXPECT_EQ(logCount("back handle by Waiting Layer"), 1);

    screen->hideWaiting();
    tap(centreOf(screen->button));
    EXPECT_EQ(screen->buttonTaps, 2);
}

// ---- Screens that go away -----------------------------------------------------------------------

TEST_F(BaseLayerTest, ADestroyedScreenIsForgottenByTheTransportAndTheLocationRoundTrip) {
    // Stands in for the network: it keeps the requests and answers one only when told to, so the
    // test decides that A is gone before its answer arrives. It has to be installed before the
    // first send.
    auto http = std::make_shared<stage::FakeHttpClient>();
    stage::HttpClient::setShared(http);
    HttpConnect::baseRequestURL = "http://127.0.0.1:1/test";
    HttpConnect* transport = Singleton<HttpConnect>::getInstance();

    struct Case {
        const char* name;
        bool secondSends;
        std::vector<std::string> expectedSecondCalls;
    };
    const Case cases[] = {
        {"A sends, A goes: nobody is called", false, {}},
        {"A sends, B sends, A goes: B still gets its answer", true, {"answered 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The client keeps the requests of all cases, so this marks where the present one begins:
        // the first case makes one request, and the second starts at index 1.
        size_t firstRequest = http->requests().size();
        TestScreen* a = TestScreen::create();
        TestScreen* b = TestScreen::create();
        screen->addChild(a);
        screen->addChild(b);
        auto packet = [] {
            auto* p = new SendPackage(64, kEndianBig);
            p->SetCommand(1);
            return p;
        };
        // The transport remembers one target, and a later send puts its own in place. In the
        // second case that is B, so removing A must leave it alone.
        transport->send(packet(), a, httpResponseHandler(&TestScreen::answered));
        if (c.secondSends) transport->send(packet(), b, httpResponseHandler(&TestScreen::answered));
        // A is now named in a second place, the pending location callback, which has to forget it
        // too.
        GameJavaBridge::getGPSLocation(a, &TestScreen::located);

        // The tree's hold on A ends here, so A is not touched again; the checks that follow use
        // only B, the transport and the game data.
        screen->removeChild(a);
        frames(1);
        EXPECT_EQ(transport->getTarget(), c.secondSends ? static_cast<stage::Ref*>(b) : nullptr);
        EXPECT_FALSE(Singleton<GameData>::getInstance()->hasLocationCallback());

        const uint8_t answer[] = {0, 8, 0x03, 0xE9, 0, 0, 0, 0};
        // Answers every request of this case, including the one whose sender is gone. In the
        // second case two answers come in, yet B must record exactly one call.
        for (size_t i = firstRequest; i < http->requests().size(); ++i)
            http->respond(i, stage::FakeHttpClient::ok({answer, answer + sizeof answer}));
        frames(1);
        EXPECT_EQ(b->calls, c.expectedSecondCalls);
        // Removes B as well, so the next case starts with neither screen in the tree.
        screen->removeChild(b);
        frames(1);
    }
    // The client and the base address are shared by the whole process, so both are put back for
    // the tests that follow.
    stage::HttpClient::setShared(nullptr);
    HttpConnect::baseRequestURL.clear();
}
