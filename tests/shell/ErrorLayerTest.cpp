// The shared network-error handler: which results become a box, which text it shows, and where
// its OK leads, including a box whose screen has gone.
#include <optional>

#include "ShellFixture.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "shell/layers/BaseLayer.h"
#include "shell/layers/ErrorLayer.h"
#include "stage/node/Director.h"
#include "stage/ui/MenuItem.h"

namespace {

ErrorLayer* errors() { return Singleton<ErrorLayer>::getInstance(); }

// An answer packet of just the header.
std::vector<uint8_t> header(int command, int status) {
    // Big-endian fields: the total length 8 in the first two bytes, then command, then status,
    // then two zero bytes. Command 1004 becomes 3, 236, and status -1 becomes 255, 255.
    return {0,
            8,
            static_cast<uint8_t>(command >> 8),
            static_cast<uint8_t>(command),
            static_cast<uint8_t>(status >> 8),
            static_cast<uint8_t>(status),
            0,
            0};
}

// Gives null both when no box is shown and when the box has any number of buttons other than one,
// so a caller that taps the result also relies on there being a single way out of the box.
stage::MenuItemSprite* onlyButton(stage::Node* screen) {
    stage::Node* box = screen->getChildByTag(BaseLayer::kMessageBoxTag);
    if (!box) return nullptr;
    auto items = nodesOfClass(box, "MenuItemSprite");
    return items.size() == 1 ? static_cast<stage::MenuItemSprite*>(items[0]) : nullptr;
}

} // namespace

class ErrorLayerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        screen = BaseLayer::create();
        runScene(screen);
        UserInfo::loginurl.clear();
        // The handler is a singleton and may still remember a screen from an earlier test.
        // forgetScreen takes the screen to forget, so it is handed whichever one is remembered
        // now.
        errors()->forgetScreen(errors()->rememberedScreen());
    }
    void TearDown() override {
        // The address is static and confirming a box can fill it in, so it is emptied again for
        // the tests that follow.
        UserInfo::loginurl.clear();
        ShellTest::TearDown();
    }
    BaseLayer* screen = nullptr;
};

TEST_F(ErrorLayerTest, ResultsAndTheBoxesTheyShow) {
    struct Case {
        const char* name;
        int code;
        std::optional<std::pair<int, int>> answer; // command, status
        // 1 means the handler dealt with the result, even if it shows nothing, as for statuses 5
        // and -1. 0 leaves the answer to the screen, which includes status 3 on an ordinary
        // command.
        int handled;
        const char* text; // null: no box
    };
    // Command 0 marks an error answer, and only then does the status choose the text: 0 and 1 give
    // text 156, 2 gives 157, 3 gives 158 and 4 gives 39. Without a usable packet the text is 156
    // as well.
    const Case cases[] = {
        {"no response object", kResponseCodeEmpty, std::nullopt, 1, "text 156"},
        {"transport failure", kResponseCodeFailed, std::nullopt, 1, "text 156"},
        {"an answer code without its packet", kResponseCodeOk, std::nullopt, 1, "text 156"},
        {"a normal answer", kResponseCodeOk, std::pair{1004, 0}, 0, nullptr},
        {"a normal answer with a failure status", kResponseCodeOk, std::pair{1004, 3}, 0, nullptr},
        {"error answer, status 0", kResponseCodeOk, std::pair{0, 0}, 1, "text 156"},
        {"error answer, status 1", kResponseCodeOk, std::pair{0, 1}, 1, "text 156"},
        {"error answer, status 2", kResponseCodeOk, std::pair{0, 2}, 1, "text 157"},
        {"error answer, status 3", kResponseCodeOk, std::pair{0, 3}, 1, "text 158"},
        {"error answer, status 4", kResponseCodeOk, std::pair{0, 4}, 1, "text 39"},
        {"error answer, status 5", kResponseCodeOk, std::pair{0, 5}, 1, nullptr},
        {"error answer, status -1", kResponseCodeOk, std::pair{0, -1}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one screen, so the box of the previous row has to go first; otherwise a
        // row expecting no box would find the old one.
        screen->hideMessage();
        std::optional<RecvPackage> package;
        if (c.answer) {
            std::vector<uint8_t> bytes = header(c.answer->first, c.answer->second);
            package.emplace(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
        }
        EXPECT_EQ(errors()->errorHandler(c.code, package ? &*package : nullptr, screen), c.handled);
        stage::Node* box = screen->getChildByTag(BaseLayer::kMessageBoxTag);
        if (!c.text) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(textsUnder(box), std::vector<std::string>{c.text});
        stage::MenuItemSprite* button = onlyButton(screen);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->normalImage()->inspectFrame(), "btn_msgsuccess.png");
        // Showing a box also records its screen, which is what the OK button later works on.
        EXPECT_EQ(errors()->rememberedScreen(), screen);
    }
}

TEST_F(ErrorLayerTest, OkLeadsToTheLoginScreenAndFetchesTheAccountAddressWhenUnknown) {
    struct Case {
        const char* name;
        std::string loginurlBefore;
        std::string expectedLoginurl;
        // Counts all host calls after the tap. An unknown address costs one call for getServerIP
        // on top of the login screen's own, giving 2; a known address leaves only the latter.
        size_t hostAsked;
    };
    const Case cases[] = {
        // The login screen itself asks the host for the channel once.
        {"address unknown: asked from the host", "", "https://account.example/kav", 2},
        {"address known: kept", "http://kept/", "http://kept/", 1},
    };
    host_.setStringValue("getServerIP", "https://account.example/kav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row ended on the login screen, so each row starts over with a reset
        // director and a new screen.
        stage::Director::instance().reset();
        screen = BaseLayer::create();
        runScene(screen);
        // Throws away the calls recorded so far, so that the count below covers only what the
        // error and its OK button cause.
        host_.takeCalls();
        UserInfo::loginurl = c.loginurlBefore;

        errors()->errorHandler(kResponseCodeFailed, nullptr, screen);
        tap(centreOf(onlyButton(screen)));
        // Closing the box, forgetting the screen and fetching the address are all checked right
        // after the tap, before another frame; the new scene is looked at only after one.
        EXPECT_EQ(screen->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
        EXPECT_EQ(errors()->rememberedScreen(), nullptr);
        EXPECT_EQ(UserInfo::loginurl, c.expectedLoginurl);
        EXPECT_EQ(host_.takeCalls().size(), c.hostAsked);
        frames(1);
        stage::Scene* running = stage::Director::instance().runningScene();
        ASSERT_EQ(running->childCount(), 1u);
        EXPECT_EQ(running->children()[0]->className(), "LogingLayer");
    }
}

TEST_F(ErrorLayerTest, ABoxConfirmedAfterTheRememberedScreenWentLogsTargetIsNull) {
    // The screen shows an error box; an overlay screen on it then reports an error too (and is
    // remembered) and is closed with its box. Confirming the first box must not touch the overlay.
    BaseLayer* overlay = BaseLayer::create();
    screen->addChild(overlay);
    errors()->errorHandler(kResponseCodeFailed, nullptr, screen);
    // There is only one remembered screen, so this second error replaces the first. From here on,
    // the first box is still open although its screen is no longer the remembered one.
    errors()->errorHandler(kResponseCodeFailed, nullptr, overlay);
    EXPECT_EQ(errors()->rememberedScreen(), overlay);
    screen->removeChild(overlay);
    frames(1);
    // Once the overlay is gone the handler remembers nothing; it does not fall back to the screen
    // that reported the earlier error.
    EXPECT_EQ(errors()->rememberedScreen(), nullptr);

    clearLog();
    tap(centreOf(onlyButton(screen)));
    EXPECT_EQ(logCount("target is null"), 1);
    EXPECT_EQ(screen->getChildByTag(BaseLayer::kMessageBoxTag), nullptr) << "the screen's own box still closes";
    frames(1);
    // runScene made the screen a child of the scene, so its parent still being the running scene
    // means that the tap replaced nothing.
    EXPECT_EQ(stage::Director::instance().runningScene(), screen->parent()) << "no switch to login";
}
