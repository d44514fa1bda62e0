// The parchment background, the pop-up panel builders and the scrolling banner.
#include <cmath>

#include "ShellFixture.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "stage/draw/ClippingNode.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// Keeps the tag of each sender in order, so a test can tell which button called back and how
// often.
class Tapped : public stage::Node {
public:
    static Tapped* create() { return stage::createObject<Tapped>(); }
    void onTap(stage::Ref* sender) { tags.push_back(static_cast<stage::Node*>(sender)->tag()); }
    std::vector<int> tags;
};

// Keeps the order in which nodesOfClass finds the sprites. Tests pick pieces by index, such as
// corners[3], so the order in which a builder adds its pieces matters to them.
std::vector<stage::Node*> spritesShowing(stage::Node* root, const std::string& frame) {
    std::vector<stage::Node*> out;
    for (stage::Node* n : nodesOfClass(root, "Sprite"))
        if (n->inspectFrame() == frame) out.push_back(n);
    return out;
}

} // namespace

class PopupFramesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The frame sizes are part of the expected numbers below: a scale is a target length
        // divided by one of these sizes, so changing a size here changes the results.
        addFrame("tankuang01.png", 20, 20);
        addFrame("tankuang02.png", 10, 8);
        addFrame("tankuang03.png", 8, 10);
        addFrame("tankuang04.png", 50, 50);
        addFrame("item.png", 80, 30);
        addFrame("background.png", 100, 100);
        for (int i = 1; i <= 4; ++i) addFrame("juanzhou0" + std::to_string(i) + ".png", 20, 20);
        addFrame("huawenkuang01.png", 40, 20);
        addFrame("huawenkuang02.png", 60, 10);
        addFrame("title_shop.png", 120, 40);
        addFrame("kuang.png", 20, 10);
        addFrame("pic.png", 64, 48);
        addFrame("number_03.png", 16, 16);
        target = Tapped::create();
        root = stage::Layer::create();
        // The buttons call back into this node, so it is placed in the tree, which keeps it for as
        // long as the scene's root.
        root->addChild(target);
        runScene(root);
    }
    Tapped* target = nullptr;
    stage::Layer* root = nullptr;
};

TEST_F(PopupFramesTest, PanelPiecesSitOnItsEdges) {
    // The position is the panel's top left corner. With size 400 by 300 it spans x 40 to 440 and y
    // 300 to 600, with its centre at (240, 450). The nine pieces are four corners, two edges, two
    // sides and the fill.
    stage::Node* panel = BackGroundLayer::tankuangBG({40, 600}, {400, 300});
    ASSERT_EQ(panel->children().size(), 9u);
    stage::Node* fill = panel->children().back();
    EXPECT_EQ(fill->inspectFrame(), "tankuang04.png") << "the fill is added last";
    EXPECT_EQ(fill->position(), stage::Vec2(240, 450));
    // The fill is 50 by 50, so covering the panel takes scales 8 and 6. The added 0.4 and 0.3 make
    // it 8.4 and 6.3, or 420 by 315 points, a little larger than the panel.
    EXPECT_FLOAT_EQ(fill->scaleX(), 400.0f / 50 + 0.4f);
    EXPECT_FLOAT_EQ(fill->scaleY(), 300.0f / 50 + 0.3f);
    auto corners = spritesShowing(panel, "tankuang01.png");
    ASSERT_EQ(corners.size(), 4u);
    // The last corner is the bottom right one. All four use the same picture, so this one is
    // mirrored in both directions.
    EXPECT_EQ(corners[3]->position(), stage::Vec2(440, 300));
    EXPECT_TRUE(static_cast<stage::Sprite*>(corners[3])->isFlipX() &&
                static_cast<stage::Sprite*>(corners[3])->isFlipY());
    auto edges = spritesShowing(panel, "tankuang02.png");
    ASSERT_EQ(edges.size(), 2u);
    // The second edge is the bottom one, centred 2 points below the panel's lower bound of 300.
    // Its picture is 10 wide, so spanning 400 takes a scale of 40.
    EXPECT_EQ(edges[1]->position(), stage::Vec2(240, 298));
    EXPECT_FLOAT_EQ(edges[1]->scaleX(), 40);
    auto sides = spritesShowing(panel, "tankuang03.png");
    ASSERT_EQ(sides.size(), 2u);
    // The left side is centred 6 points outside the panel's left bound of 40, and its picture, 10
    // high, is scaled by 30 to span 300.
    EXPECT_EQ(sides[0]->position(), stage::Vec2(34, 450));
    EXPECT_FLOAT_EQ(sides[0]->scaleY(), 30);
}

TEST_F(PopupFramesTest, PanelButtonsAreSpreadEvenlyAboutTheCentre) {
    struct Case {
        int count;
        std::vector<float> offsets; // from the panel centre, top first
    };
    // The panel height is divided by the number of buttons and each button sits in the middle of
    // its share. Three buttons are 300 / 3 = 100 apart; two are 150 apart, so they lie 75 above
    // and below the centre; a single one is at the centre.
    const Case cases[] = {{3, {100, 0, -100}}, {2, {75, -75}}, {1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> pictures(c.count, "item.png");
        stage::Node* panel = BackGroundLayer::tankuangBG({40, 600}, {400, 300}, pictures, target,
                                                         stage::menuHandler(&Tapped::onTap), 70);
        auto items = nodesOfClass(panel, "MenuItemSprite");
        ASSERT_EQ(items.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(nodesOfClass(panel, "Menu").size(), static_cast<size_t>(c.count)) << "each in its own menu";
        for (int k = 0; k < c.count; ++k) {
            // Tags count up from the given base, starting with the top button.
            EXPECT_EQ(items[k]->tag(), 70 + k);
            EXPECT_FLOAT_EQ(items[k]->position().x, 240);
            EXPECT_FLOAT_EQ(items[k]->position().y - 450, c.offsets[k]);
        }
    }
    // A button calls back with itself.
    stage::Node* panel = BackGroundLayer::tankuangBG({40, 600}, {400, 300}, {"item.png", "item.png"}, target,
                                                     stage::menuHandler(&Tapped::onTap), 70);
    root->addChild(panel);
    // Two buttons lie at y 450 + 75 = 525 and 450 - 75 = 375. The tap hits the lower one, whose
    // tag is 70 + 1 = 71.
    tap({240, 375});
    EXPECT_EQ(target->tags, std::vector<int>{71});
}

TEST_F(PopupFramesTest, NumberBadgeOnlyForNonZeroNumbers) {
    stage::Node* plain = BackGroundLayer::m_addsprite("pic.png", 0);
    // The only child is the picture itself; 0 means that there is no badge.
    EXPECT_EQ(plain->children().size(), 1u);
    stage::Node* badged = BackGroundLayer::m_addsprite("pic.png", 3);
    ASSERT_EQ(badged->children().size(), 2u);
    EXPECT_EQ(badged->children()[0]->position(), stage::Vec2(0, 0));
    EXPECT_EQ(badged->children()[1]->inspectFrame(), "number_03.png");
    // The picture is centred on the origin and 64 by 48, so its bottom right corner is at (32,
    // -24). The badge is 16 by 16 and its centre lies 8 points inside that corner on both axes:
    // (24, -16).
    EXPECT_EQ(badged->children()[1]->position(), stage::Vec2(24, -16));
    stage::Node* unknown = BackGroundLayer::m_addsprite("pic.png", 77);
    EXPECT_EQ(unknown->children().size(), 1u) << "a badge frame that does not exist is left out";
}

TEST_F(PopupFramesTest, BorderQuartersAreScaledToHalfTheRightAndTopCoordinates) {
    stage::Node* border = BackGroundLayer::m_addlayer(stage::Rect(10, 20, 100, 50));
    ASSERT_EQ(border->children().size(), 4u);
    // Top left, top right, bottom left, bottom right. The second column starts half the width
    // along, at 10 + 50 = 60, and the upper row half the height up, at 20 + 25 = 45.
    const stage::Vec2 at[4] = {{10, 45}, {60, 45}, {10, 20}, {60, 20}};
    for (int i = 0; i < 4; ++i) {
        auto* q = static_cast<stage::Sprite*>(border->children()[i]);
        EXPECT_EQ(q->inspectFrame(), "kuang.png");
        EXPECT_EQ(q->anchorPoint(), stage::Vec2(0, 0));
        EXPECT_EQ(q->position(), at[i]);
        // The rectangle's right coordinate is 10 + 100 = 110 and its top is 20 + 50 = 70, and the
        // halves of these are 55 and 35. The size is thus derived from the coordinates, whereas
        // the positions above use the width and height.
        EXPECT_FLOAT_EQ(q->contentSize().width * q->scaleX(), 55);
        EXPECT_FLOAT_EQ(q->contentSize().height * q->scaleY(), 35);
        // One picture serves all four quarters: the odd ones are on the right and mirrored
        // sideways, the last two are at the bottom and mirrored vertically.
        EXPECT_EQ(q->isFlipX(), i % 2 == 1);
        EXPECT_EQ(q->isFlipY(), i >= 2);
    }
}

TEST_F(PopupFramesTest, FramedMenuButtonDoubledOrScaled) {
    addFrame("frame.png", 50, 30);
    stage::Menu* doubled = BackGroundLayer::m_addmenu("frame.png", "item.png", {100, 200}, target,
                                                      stage::menuHandler(&Tapped::onTap), 9, true, 1, 1);
    // The menu stays at the origin, so the item's own position is the one passed in, with no
    // offset from its parent.
    EXPECT_EQ(doubled->position(), stage::Vec2(0, 0));
    auto* item = static_cast<stage::MenuItemSprite*>(nodesOfClass(doubled, "MenuItemSprite").at(0));
    EXPECT_EQ(item->tag(), 9);
    EXPECT_EQ(item->position(), stage::Vec2(100, 200));
    // In doubled mode two 50 wide frames stand side by side, making the button 100 wide and 30
    // high. The second starts at 48, so it overlaps the first by 2 points, and the item picture is
    // the third child, at the centre (50, 15).
    EXPECT_EQ(item->normalImage()->contentSize(), stage::Size(100, 30));
    EXPECT_EQ(item->normalImage()->children()[1]->position(), stage::Vec2(48, 0));
    EXPECT_EQ(item->normalImage()->children()[2]->position(), stage::Vec2(50, 15));

    stage::Menu* scaled = BackGroundLayer::m_addmenu("frame.png", "item.png", {100, 200}, target,
                                                     stage::menuHandler(&Tapped::onTap), 9, false, 2, 1);
    auto* other = static_cast<stage::MenuItemSprite*>(nodesOfClass(scaled, "MenuItemSprite").at(0));
    // Here a single frame is stretched by 2 sideways and 1 upwards, which gives the same 100 by
    // 30. With no second frame, the item picture is now child 1, still at the centre.
    EXPECT_EQ(other->normalImage()->contentSize(), stage::Size(100, 30));
    EXPECT_EQ(other->normalImage()->children()[1]->position(), stage::Vec2(50, 15));
}

TEST_F(PopupFramesTest, BackgroundShowsTheTitleOnlyWhenItsFrameExists) {
    struct Case {
        std::string title;
        bool ornaments;
    };
    const Case cases[] = {{"title_shop.png", true}, {"title_missing.png", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The title is passed through a static that has to be set before the background is built.
        // It is emptied again when a background goes, so each new background needs its own
        // assignment.
        BackGroundLayer::biaotiname = c.title;
        BackGroundLayer* bg = BackGroundLayer::create();
        root->addChild(bg);
        auto parchment = spritesShowing(bg, "background.png");
        ASSERT_EQ(parchment.size(), 1u);
        // The picture is 100 by 100 and fills the whole 480 by 800 stage, hence 4.8 and 8.0.
        EXPECT_FLOAT_EQ(parchment[0]->scaleX(), 4.8f);
        EXPECT_FLOAT_EQ(parchment[0]->scaleY(), 8.0f);
        EXPECT_EQ(spritesShowing(bg, "juanzhou01.png").size(), 4u);
        // The two ornaments depend on the title's frame and are left out with it, while the four
        // scroll pieces above are there in each case.
        EXPECT_EQ(spritesShowing(bg, "huawenkuang01.png").size(), c.ornaments ? 2u : 0u);
        EXPECT_EQ(spritesShowing(bg, c.title).size(), c.ornaments ? 1u : 0u);
        root->removeChild(bg);
        frames(1);
        EXPECT_EQ(BackGroundLayer::biaotiname, "") << "emptied when a background goes";
    }
    // Each of the three rounds builds and drops one background, so both log lines must appear once
    // per round.
    EXPECT_EQ(logCount("all init finish,start backgroundLayer"), 3);
    EXPECT_EQ(logCount("end BackGroundLayer"), 3);
}

TEST_F(PopupFramesTest, BackgroundIsBuiltOnceWhenItEntersAgain) {
    BackGroundLayer* bg = BackGroundLayer::create();
    // Between being removed and added again the background has no parent to own it; this reference
    // keeps it alive in between.
    stage::RefPtr<BackGroundLayer> keep(bg);
    root->addChild(bg);
    size_t pieces = bg->childCount();
    // Guards the comparison at the end: a background that never built anything would also have an
    // unchanged count.
    EXPECT_GT(pieces, 0u);
    // A screen under a pushed scene leaves the stage and enters it again when that scene pops.
    root->removeChild(bg, false);
    root->addChild(bg);
    // Entering a second time must add nothing; building again would put a second set of pieces on
    // top of the first.
    EXPECT_EQ(bg->childCount(), pieces);
}

// ---- Banner -----------------------------------------------------------------------------------

TEST_F(PopupFramesTest, BannerGapIsHalfTheWindowAndTheCopiesFollowEachOther) {
    BroadcastMsg* banner = BroadcastMsg::create();
    // The data is set before the banner joins the scene. The gap comes from the window width
    // alone, 396 / 2 = 198, and is already known at this point.
    banner->setdatas("news", 0.01f, {396, 48}, {42, 700}, {255, 200, 0});
    EXPECT_FLOAT_EQ(banner->gap(), 198);
    root->addChild(banner);

    stage::Node* clip = banner->getChildByTag(BroadcastMsg::kClipTag);
    ASSERT_NE(clip, nullptr);
    // The clipping node is as large as the stage, not the window, and the labels inside it are
    // placed with the same coordinates that were passed as the window's position.
    EXPECT_EQ(clip->contentSize(), stage::Size(480, 800));
    auto* first = static_cast<stage::Label*>(clip->getChildByTag(BroadcastMsg::kFirstLabelTag));
    auto* second = static_cast<stage::Label*>(clip->getChildByTag(BroadcastMsg::kSecondLabelTag));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The text's width depends on the font, so the expectations below are written in terms of L
    // instead of fixed numbers.
    float L = first->contentSize().width;
    ASSERT_GT(L, 0);
    ASSERT_LT(L, 396) << "a text narrower than the window";
    EXPECT_EQ(first->position(), stage::Vec2(42, 700));
    // The second copy starts where the first one ends, plus one gap.
    EXPECT_FLOAT_EQ(second->position().x, 42 + L + 198);
    EXPECT_EQ(first->color(), (stage::Color3B{255, 200, 0}));
    EXPECT_EQ(first->fontSize(), 24);

    // One update moves both copies one point to the left, so the distance between them stays L +
    // 198.
    banner->UpdateData(0);
    EXPECT_FLOAT_EQ(first->position().x, 41);
    EXPECT_FLOAT_EQ(second->position().x, 42 + L + 197);

    // Scroll until the first copy has left the window completely: it jumps one gap behind the second.
    int steps = 1;
    // The first copy is out of sight when its right end reaches the window's left edge, at x = 42
    // - L. The limit on steps turns a banner that does not move into a failure instead of an
    // endless loop.
    while (first->position().x > 42 - L) {
        banner->UpdateData(0);
        ++steps;
        ASSERT_LT(steps, 2000);
    }
    // Taken before the update because the jump is measured from where the second copy stood before
    // its own move.
    float secondX = second->position().x;
    banner->UpdateData(0);
    EXPECT_FLOAT_EQ(first->position().x, secondX + L + 198);
    EXPECT_FLOAT_EQ(second->position().x, secondX - 1);
    // The second copy still moves its one point during the update in which the first one jumps, so
    // for that step the distance is one more than L + 198.
    EXPECT_FLOAT_EQ(first->position().x - second->position().x, L + 198 + 1);
}

TEST_F(PopupFramesTest, BannerScrollsOnItsTimer) {
    BroadcastMsg* banner = BroadcastMsg::create();
    banner->setdatas("tick", 0.5f, {200, 30}, {0, 0}, {255, 255, 255});
    root->addChild(banner);
    auto* first = banner->getChildByTag(BroadcastMsg::kClipTag)->getChildByTag(BroadcastMsg::kFirstLabelTag);
    // Two seconds at one update per 0.5 seconds are 4 updates, so x goes from 0 to -4. The
    // tolerance of 1 allows for one update more or less.
    advance(2.0);
    EXPECT_NEAR(first->position().x, -4, 1) << "one point per half second";
}

TEST_F(PopupFramesTest, AnEmptyBannerHasZeroWidthCopies) {
    BroadcastMsg* banner = BroadcastMsg::create();
    banner->setdatas("", 0.01f, {100, 20}, {10, 10}, {255, 255, 255});
    root->addChild(banner);
    stage::Node* clip = banner->getChildByTag(BroadcastMsg::kClipTag);
    auto* first = clip->getChildByTag(BroadcastMsg::kFirstLabelTag);
    auto* second = clip->getChildByTag(BroadcastMsg::kSecondLabelTag);
    EXPECT_EQ(first->contentSize().width, 0);
    // With no text width, the second copy is just one gap of 100 / 2 = 50 away from the first: 10
    // + 0 + 50 = 60.
    EXPECT_EQ(second->position(), stage::Vec2(60, 10));
    // A zero-width copy at the window's left edge has already left it: it jumps a gap past its partner.
    banner->UpdateData(0);
    // The first copy lands at 60 + 0 + 50 = 110, measured from the second's old position, while
    // the second moves on to 59.
    EXPECT_FLOAT_EQ(first->position().x, 110);
    EXPECT_FLOAT_EQ(second->position().x, 59);
}
