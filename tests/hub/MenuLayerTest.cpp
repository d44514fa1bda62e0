// The small pop-up menu: its buttons placed top to bottom by their count, the cancel button last,
// and cancel taking the menu away.
#include "HubTestSupport.h"

#include "scenes/hub/MenuLayer.h"
#include "stage/ui/MenuItemImage.h"

namespace hubtest {
namespace {

// Every test starts on a bare BaseLayer screen that SetUp runs, and open() puts one MenuLayer on
// it. open() first declares the item count, then hands over the buttons, attaches the menu and
// runs one frame. The count includes the cancel button, so a complete menu of three takes two
// buttons from the caller. The tests then read positions and pictures from the children of
// menu->menu().
class MenuTest : public HubScreenTest {
protected:
    void SetUp() override {
        HubScreenTest::SetUp();
        run(BaseLayer::create());
    }
    MenuLayer* open(int count, int buttons) {
        MenuLayer* menu = MenuLayer::create();
        menu->setItemNum(count);
        for (int i = 0; i < buttons; ++i) {
            auto* button = stage::MenuItemImage::createWithFrameNames("wuqi.png", "wuqi.png", "", nullptr, nullptr);
            button->setTag(100 + i);
            menu->setMenuItems(button);
        }
        screen<BaseLayer>()->addChild(menu);
        frames(1);
        return menu;
    }
};

TEST_F(MenuTest, ButtonsAndCancelStandTopToBottomAtTheWindowsMiddle) {
    struct Case {
        int count;
        std::vector<float> ys; // the buttons in the order added, then cancel
    } cases[] = {
        {3, {450, 400, 350}},
        {4, {475, 425, 375, 325}},
        {5, {495, 450, 400, 350, 305}},
    };
    // With a count of 4, three buttons land at 475, 425 and 375 and cancel at 325. Each row is
    // centred on 400; the row of five narrows its outer gaps to 45 and keeps 50 inside.
    for (const Case& c : cases) {
        MenuLayer* menu = open(c.count, c.count - 1);
        EXPECT_TRUE(logged("all init finish, start server list"));
        const auto& placed = menu->menu()->children();
        // Stops here on a mismatch, because the loop below indexes c.ys by the position in placed.
        ASSERT_EQ(placed.size(), c.ys.size()) << c.count;
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i]->position(), stage::Vec2(240, c.ys[i])) << c.count << " #" << i;
        }
        EXPECT_NE(FindFrame(placed.back(), "quxiao.png"), nullptr);
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, TheMenuIsLaidOutOnlyOnceItsLastButtonArrivesAndOnlyForThreeToFive) {
    MenuLayer* waiting = open(4, 2);
    EXPECT_TRUE(waiting->menu()->children().empty());
    waiting->removeFromParent();
    // Both counts get their full count - 1 buttons, so the empty menu comes from the count alone.
    for (int count : {2, 6}) {
        MenuLayer* menu = open(count, count - 1);
        EXPECT_TRUE(menu->menu()->children().empty()) << count;
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, TheBackgroundIsAMaskAndTwoHalvesOfThePanel) {
    MenuLayer* menu = open(3, 2);
    EXPECT_NE(FindNode(menu, [](stage::Node* n) { return dynamic_cast<MaskLayer*>(n) != nullptr; }), nullptr);
    std::vector<stage::Node*> halves;
    entrytest::CollectNodes(
        menu, [](stage::Node* n) { return n->inspectFrame() == "Bg_menu.png"; }, halves);
    ASSERT_EQ(halves.size(), 2u);
    for (stage::Node* half : halves) {
        EXPECT_EQ(half->position(), stage::Vec2(240, 400));
        EXPECT_EQ(half->anchorPoint(), stage::Vec2(0.5f, 0));
    }
    // The halves share one position and a bottom-middle anchor, so turning the second by 180
    // degrees makes it hang below the first.
    EXPECT_EQ(halves[1]->rotation(), 180);
}

TEST_F(MenuTest, CancelTakesTheMenuAwayAndTheMaskKeepsTouchesFromTheScreenBelow) {
    MenuLayer* menu = open(3, 2);
    BaseLayer* below = screen<BaseLayer>();
    tapAt(20, 20); // on the mask only
    frames(1);
    EXPECT_EQ(menu->parent(), below);
    tap(menu->menu()->children().back());
    frames(1);
    EXPECT_EQ(below->childCount(), 0u);
}

} // namespace
} // namespace hubtest
