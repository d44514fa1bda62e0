// Pictures of the hub's screens as a player sees them, written to the build folder's "screens"
// for people to look at (nothing is compared: the art belongs to the content).
#include "HubTestSupport.h"

#include "scenes/help/ClassifyHelp.h"
#include "scenes/help/HelpLayer.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/MenuLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "stage/services/KeyValueStore.h"
#include "stage/ui/MenuItemImage.h"

namespace hubtest {
namespace {

// Brings screens into a state worth seeing and saves each with shoot() under its own name. The
// hub's pictures start from busyHub(), which answers the hub's request and lets some game time
// pass; the others run or push their screen directly. A frame is run after each tap or change, so
// that the picture shows its result.
class HubScreenshots : public HubScreenTest {
protected:
    MainLayer* busyHub() {
        // The broadcast text is static and outlives a hub, so it is emptied to keep an earlier
        // test's text out of the picture.
        MainLayer::m_redioinf.clear();
        MainLayer* hub = showHub();
        // The fields are read in the order they are written here; a field added or dropped shifts
        // all that follow.
        answer(Answer(1006, 0)
                   .i8(3)
                   .str("Brave Pan won a fight against Lazy Cat!")
                   .str("0")
                   .str("The hero tower opened its fiftieth floor.")
                   .i8(1)
                   .str("u-7")
                   .str("Champ")
                   .bytes());
        advance(5); // the walker says his first line
        return hub;
    }
};

TEST_F(HubScreenshots, Hub) {
    busyHub();
    shoot("hub");
}

TEST_F(HubScreenshots, HubWithEachList) {
    for (int button : {2, 5, 6, 7, 10}) {
        // A new hub for each button, so the list opened in one round is not still there in the
        // next picture.
        MainLayer* hub = busyHub();
        tap(item(hub, button));
        frames(1);
        shoot("hub-list-" + std::to_string(button));
    }
    MainLayer* hub = busyHub();
    tap(item(hub, 10));
    frames(1);
    // Item 43 belongs to the list that button 10 opens, so it is looked up inside the list's node,
    // and only after a frame has put the list there.
    tap(item(hub->getChildByTag(MainLayer::kListTag), 43));
    frames(1);
    shoot("hub-list-places");
}

TEST_F(HubScreenshots, HubQuitQuestionAndNotAvailable) {
    busyHub();
    back();
    frames(1);
    shoot("hub-quit");
    // Starts over with another hub, as the first still has the quit question on it.
    MainLayer* hub = busyHub();
    tap(item(hub, 0));
    frames(1);
    shoot("hub-not-available");
}

TEST_F(HubScreenshots, HubHelp) {
    MainLayer* hub = busyHub();
    auto* help = static_cast<ClassifyHelp*>(
        FindNode(hub, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; }));
    tap(help->helpButton()->children().front());
    frames(1);
    shoot("hub-help");
}

TEST_F(HubScreenshots, ChatHelp) {
    MainLayer* hub = busyHub();
    // Must come before the panel opens, since the panel reads the value only then.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpChat);
    auto* help = static_cast<ClassifyHelp*>(
        FindNode(hub, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; }));
    // Calls the button's handler directly instead of tapping, which opens the same kind of panel.
    help->HelpMenu(nullptr);
    frames(1);
    shoot("help-chat");
}

TEST_F(HubScreenshots, Settings) {
    stage::KeyValueStore::instance().setString("username", "player_1234");
    run(SetUpLayer::create());
    frames(1);
    shoot("settings-first");
    // Stands for an account whose name has already been changed. It is set before the second
    // settings screen is created, which then shows the password alone.
    UserInfo::ModifyNum = 1;
    Singleton<App>::getInstance()->replace(SetUpLayer::create());
    frames(2);
    shoot("settings-password");
}

TEST_F(HubScreenshots, HelpScreen) {
    run(HelpLayer::create());
    frames(1);
    shoot("help");
}

TEST_F(HubScreenshots, Notice) {
    // Unlike busyHub(), this passes false, and the next answer is the notice, 1019, which the hub
    // pushes over itself.
    MainLayer* hub = showHub(false);
    (void)hub;
    answer(Answer(1019, 0)
               .str("Welcome to the village, hero!\n\nChallenge other players in the Arena, climb the hero tower and "
                    "beat the bosses of the five places to grow stronger.\n\nCome back every day: the daily reward "
                    "grows for five days in a row.")
               .bytes());
    frames(1);
    shoot("notice");
    NoticeLayer* notice = screen<NoticeLayer>();
    ASSERT_NE(notice, nullptr);
    // Opens the reward popup without a tap on its item.
    notice->printfJiangliInf();
    frames(1);
    shoot("notice-daily-reward");
}

TEST_F(HubScreenshots, PopUpMenu) {
    MainLayer* hub = busyHub();
    MenuLayer* menu = MenuLayer::create();
    menu->setItemNum(4);
    for (const char* frame : {"zhuangbei.png", "wuqi.png", "jineng.png"})
        menu->setMenuItems(stage::MenuItemImage::createWithFrameNames(frame, frame, "", nullptr, nullptr));
    // Added with a z order of 50 to lie over the hub's own nodes. Its items have no target or
    // handler, as they are only there to be drawn.
    hub->addChild(menu, 50);
    frames(1);
    shoot("menu-layer");
}

} // namespace
} // namespace hubtest
