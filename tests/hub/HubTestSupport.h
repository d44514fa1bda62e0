// The screen harness set up for the hub's screens: a logged-in session on a chosen game server, the
// hub's statics as at the start of a run, and a wall clock the test moves by hand.
#pragma once
#include "support/ScreenHarness.h"

#include <string>
#include <vector>

#include "hexrig/protocol/GameServer.h"
#include "stage/base/WallClock.h"
#include "scenes/hub/MainLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace hubtest {

using entrytest::Answer;
using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;
using entrytest::Hex;
using entrytest::Request;

inline const std::string kQelId = "u-42";
inline const std::string kToken = "tok-42";
inline const std::string kGameUrl = "http://127.0.0.1:8080/vskkavServer/servlet/KavScheduleServlet";
inline const std::string kLoginUrl = "http://127.0.0.1:1/vskkavAccount/servlet/AccountServlet";

class HubScreenTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        UserInfo::serverId = 1;
        UserInfo::serverIP = "127.0.0.1";
        UserInfo::serverPost = "8080";
        UserInfo::loginurl = kLoginUrl;
        MainLayer::islogin = true;
        MainLayer::m_redioinf.clear();
        MainLayer::WinerName = "0";
        MainLayer::WinerID.clear();
        MainLayer::isAwardExist = false;
        clock = 1'800'000'000;
        MainLayer::m_time = clock;
        stage::setWallClockSource([this] { return clock; });
    }
    void TearDown() override {
        stage::setWallClockSource({});
        ScreenTest::TearDown();
    }

    // Runs a new hub whose notice was already fetched in this run (so it asks for the broadcast).
    MainLayer* showHub(bool noticeFetched = true) {
        MainLayer::islogin = !noticeFetched;
        if (stage::Director::instance().runningScene()) {
            Singleton<App>::getInstance()->replace(MainLayer::create());
            frames(2);
        } else {
            run(MainLayer::create());
        }
        return screen<MainLayer>();
    }
    // A new hub in place of the running screen, as a feature screen's back button makes it.
    MainLayer* reenterHub() {
        Singleton<App>::getInstance()->replace(MainLayer::create());
        frames(1);
        return screen<MainLayer>();
    }

    // The menu item with this tag under `root` (the first in tree order), or null.
    static stage::MenuItem* item(stage::Node* root, int tag) {
        return static_cast<stage::MenuItem*>(
            FindNode(root, [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag; }));
    }
    // Every menu item with this tag under `root`.
    static std::vector<stage::Node*> items(stage::Node* root, int tag) {
        std::vector<stage::Node*> out;
        entrytest::CollectNodes(
            root, [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag; }, out);
        return out;
    }
    // The shown message box's text, or "" when none is shown.
    static std::string messageText(stage::Node* screen) {
        stage::Node* box = screen ? screen->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        if (!box) return {};
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : std::string();
    }
    // The frame names of the buttons of the shown message box (left to right as added).
    static std::vector<std::string> messageButtons(stage::Node* screen) {
        std::vector<std::string> out;
        stage::Node* box = screen ? screen->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        std::vector<stage::Node*> buttons;
        entrytest::CollectNodes(
            box, [](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) != nullptr; }, buttons);
        for (stage::Node* b : buttons) {
            stage::Node* image = FindNode(b, [](stage::Node* n) { return !n->inspectFrame().empty(); });
            out.push_back(image ? image->inspectFrame() : "");
        }
        return out;
    }
    // Taps the message box's button `index` (0: the left one).
    void tapMessageButton(stage::Node* screen, size_t index) {
        stage::Node* box = screen->getChildByTag(BaseLayer::kMessageBoxTag);
        ASSERT_NE(box, nullptr);
        std::vector<stage::Node*> buttons;
        entrytest::CollectNodes(
            box, [](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) != nullptr; }, buttons);
        ASSERT_LT(index, buttons.size());
        tap(buttons[index]);
        frames(1);
    }

    double clock = 0;
};

} // namespace hubtest
