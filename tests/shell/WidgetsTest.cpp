// Framed buttons, backgrounds, the clipped drag-deaf menu, frame animations and checked sprites.
#include "ShellFixture.h"
#include "shell/Singleton.h"
#include "shell/widgets/AniUtil.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Graphics.h"
#include "shell/widgets/MyMenu.h"
#include "stage/actions/CompositeActions.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/sprite/Animation.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/MenuItem.h"

namespace {

// Counts taps on its items.
class Tapped : public stage::Node {
public:
    static Tapped* create() { return stage::createObject<Tapped>(); }
    void onTap(stage::Ref* sender) {
        ++taps;
        // Kept so that a test can tell which item was tapped, not just that one was.
        lastSender = sender;
    }
    int taps = 0;
    stage::Ref* lastSender = nullptr;
};

// Claims every touch, beneath the menus (a scroll view under a list, for instance).
class Beneath : public stage::Layer {
public:
    static Beneath* create() { return stage::createObject<Beneath>(); }
    bool init() override {
        if (!stage::Layer::init()) return false;
        setTouchPriority(0);
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch. The count rises only for touches that the menu above has
    // let through, which is how a test sees that the menu refused one.
    bool onTouchBegan(stage::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

} // namespace

// Gives each test a running scene with a layer, root, and a tap counter, target, inside it. The
// scene keeps both alive, so the tests hold plain pointers, which are valid until the base
// TearDown resets the director.
class WidgetsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The sizes matter, as expected positions are worked out from them: two 60 × 40 pieces
        // side by side make the 120 × 40 button.
        addFrame("Bg_button1.png", 60, 40);
        addFrame("Bg_button2.png", 60, 40);
        addFrame("cap.png", 30, 20);
        addFrame("row.png", 200, 40);
        // The picture that frameSpriteOrPlaceholder shows for a missing frame, so it has to be in
        // the cache itself.
        addFrame("wenhao.png", 40, 40);
        target = Tapped::create();
        root = stage::Layer::create();
        root->addChild(target);
        runScene(root);
    }
    Tapped* target = nullptr;
    stage::Layer* root = nullptr;
};

TEST_F(WidgetsTest, GraphicsHoldsTheOverlayPriority) {
    EXPECT_EQ(Singleton<Graphics>::getInstance()->getHandlerPriority(), -128);
}

TEST_F(WidgetsTest, FramedButtonsByKind) {
    struct Case {
        int kind;
        const char* frame;
        float captionY;
    };
    const Case cases[] = {{1, "Bg_button1.png", 20}, {2, "Bg_button2.png", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        stage::MenuItemSprite* item =
            ComClass::getMenuItemSprite(c.kind, "cap.png", target, stage::menuHandler(&Tapped::onTap));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->normalImage(), item->selectedImage()) << "no pressed look";
        stage::Node* look = item->normalImage();
        EXPECT_EQ(look->contentSize(), stage::Size(120, 40));
        ASSERT_EQ(look->children().size(), 3u);
        // These casts are unchecked and rely on the order of the children: left piece, mirrored
        // piece, caption.
        auto* left = static_cast<stage::Sprite*>(look->children()[0]);
        auto* right = static_cast<stage::Sprite*>(look->children()[1]);
        stage::Node* caption = look->children()[2];
        EXPECT_EQ(left->inspectFrame(), c.frame);
        EXPECT_EQ(left->anchorPoint(), stage::Vec2(1, 0.5f));
        // Anchored by its right edge at x = 60, the left piece covers 0 to 60.
        EXPECT_EQ(left->position(), stage::Vec2(60, 20));
        EXPECT_TRUE(right->isFlipX());
        EXPECT_EQ(right->anchorPoint(), stage::Vec2(0, 0.5f));
        // Anchored by its left edge at 59.5, the mirrored piece covers 59.5 to 119.5 and overlaps
        // the left one by half a point, so no gap shows at the seam.
        EXPECT_EQ(right->position(), stage::Vec2(59.5f, 20));
        EXPECT_EQ(caption->inspectFrame(), "cap.png");
        EXPECT_EQ(caption->position(), stage::Vec2(60, c.captionY));
    }
    // Kinds 3 and 0 lie just outside the two known ones and give null, so a caller has to check
    // before using the item.
    EXPECT_EQ(ComClass::getMenuItemSprite(3, "cap.png", target, stage::menuHandler(&Tapped::onTap)), nullptr);
    EXPECT_EQ(ComClass::getMenuItemSprite(0, "cap.png", target, stage::menuHandler(&Tapped::onTap)), nullptr);
}

TEST_F(WidgetsTest, OtherBackgroundKindsAreEmpty) {
    stage::Node* bg = ComClass::getBgSprite(7, true, "cap.png");
    // An unknown kind still gives a node here, unlike getMenuItemSprite, which gives null.
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->children().empty());
}

TEST_F(WidgetsTest, FieldBackgroundPieces) {
    addFrame("Bg_title.png", 120, 80);
    addFrame("Bottom1.png", 120, 45);
    addFrame("Bg_weapon.png", 200, 100);
    stage::Node* bg = ComClass::getBgSprite(1, true, "cap.png");
    ASSERT_EQ(bg->children().size(), 8u);
    EXPECT_EQ(bg->children()[0]->className(), "ColorLayer");
    EXPECT_EQ(bg->children()[0]->color(), (stage::Color3B{16, 74, 99}));
    EXPECT_EQ(bg->children()[2]->position(), stage::Vec2(360, 800));
    // Half a turn about the vertical axis mirrors the piece left to right; rotationX on the last
    // child mirrors top to bottom.
    EXPECT_EQ(bg->children()[2]->rotationY(), 180);
    EXPECT_EQ(bg->children()[3]->inspectFrame(), "cap.png");
    EXPECT_EQ(bg->children()[3]->position(), stage::Vec2(240, 757));
    EXPECT_EQ(bg->children()[7]->rotationX(), 180);
}

TEST_F(WidgetsTest, MyMenuTapsWithinTenPointsAndIgnoresDrags) {
    struct Case {
        stage::Vec2 move;
        int taps;
    };
    // The limit applies to each axis by itself and excludes 10. A move of (-9, 9) is about 12.7
    // points long and still a tap, while 10 along one axis is already a drag.
    const Case cases[] = {{{9, 0}, 1}, {{0, 9}, 1}, {{-9, 9}, 1}, {{10, 0}, 0}, {{0, -10}, 0}, {{0, 30}, 0}};
    stage::MenuItemSprite* item = stage::MenuItemSprite::create(frameSpriteOrNull("row.png"), nullptr, target,
                                                                stage::menuHandler(&Tapped::onTap));
    // The row spans y from 380 to 420, so a finger moved by 10 is still on it. Those cases are
    // refused for the distance, not for leaving the item.
    item->setPosition(240, 400);
    MyMenu* menu = MyMenu::create({item});
    // With the menu at the origin, item positions are also the world positions used for touches.
    menu->setPosition(0, 0);
    root->addChild(menu);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        target->taps = 0;
        drag({240, 400}, stage::Vec2(240, 400) + c.move);
        EXPECT_EQ(target->taps, c.taps);
        EXPECT_EQ(menu->moved(), c.taps == 0);
        // A refused drag must end the touch as well, or the next case would begin with the menu
        // still tracking this one.
        EXPECT_EQ(menu->state(), stage::Menu::State::Waiting);
    }
}

TEST_F(WidgetsTest, MyMenuTouchesOutsideTheVisibleRectReachWhatIsBeneath) {
    Beneath* beneath = Beneath::create();
    root->addChild(beneath);
    stage::MenuItemSprite* hidden = stage::MenuItemSprite::create(frameSpriteOrNull("row.png"), nullptr, target,
                                                                  stage::menuHandler(&Tapped::onTap));
    hidden->setPosition(240, 100); // a row scrolled below the list's window
    MyMenu* menu = MyMenu::create({hidden});
    menu->setPosition(0, 0);
    root->addChild(menu);

    struct Case {
        const char* name;
        bool clip;
        int taps;
        int beneathTouches;
    };
    const Case cases[] = {
        {"no visible rect: like the engine's menu", false, 1, 0},
        {"row outside the visible rect: the touch goes beneath", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->taps = 0;
        beneath->touches = 0;
        // A default position and size stand for no clipping. The other rectangle covers y from 200
        // to 600, so the row at 100 is outside it although the menu still holds the item.
        menu->setVisibleRect(c.clip ? stage::Vec2(0, 200) : stage::Vec2(),
                             c.clip ? stage::Size(480, 400) : stage::Size());
        tap({240, 100});
        EXPECT_EQ(target->taps, c.taps);
        EXPECT_EQ(beneath->touches, c.beneathTouches);
    }
    // Inside the rectangle rows work as usual.
    hidden->setPosition(240, 300);
    target->taps = 0;
    tap({240, 300});
    EXPECT_EQ(target->taps, 1);
    EXPECT_EQ(target->lastSender, hidden);
}

TEST_F(WidgetsTest, AnimationFromNumberedFrames) {
    // Frames 0 and 6 exist too, so a wrong first or last number would show up in the names and the
    // count.
    for (int i = 0; i <= 6; ++i) addFrame("spin" + std::to_string(i) + ".png", 10, 10);
    stage::Action* forever = AniUtil::animation2Plist("fx/spin", "fx/spin", "spin%d.png", 6, 1, 0.1f, true);
    auto* repeat = dynamic_cast<stage::RepeatForever*>(forever);
    ASSERT_NE(repeat, nullptr);
    auto* animate = dynamic_cast<stage::Animate*>(repeat->inner());
    ASSERT_NE(animate, nullptr);
    ASSERT_EQ(animate->animation()->frames().size(), 5u) << "count 6 from 1: numbers 1 to 5";
    EXPECT_EQ(animate->animation()->frames().front()->name(), "spin1.png");
    EXPECT_EQ(animate->animation()->frames().back()->name(), "spin5.png");
    EXPECT_FLOAT_EQ(animate->animation()->delayPerUnit(), 0.1f);

    // With the later arguments left out, numbering starts at 0, a frame lasts 0.25 s and nothing
    // repeats: count 4 gives spin0 to spin3.
    auto* once = dynamic_cast<stage::Animate*>(AniUtil::animation2Plist("fx/spin", "fx/spin", "spin%d.png", 4));
    ASSERT_NE(once, nullptr) << "the short form plays once";
    ASSERT_EQ(once->animation()->frames().size(), 4u);
    EXPECT_EQ(once->animation()->frames().front()->name(), "spin0.png");
    EXPECT_FLOAT_EQ(once->animation()->delayPerUnit(), 0.25f);
}

TEST_F(WidgetsTest, CheckedSpritesLeaveOutOrStandInForMissingFrames) {
    struct Case {
        std::string name;
        const char* orNull; // frame shown, or null
        const char* orPlaceholder;
    };
    // The width in %02d is only a minimum, so 101 gives "touxiang101.png"; 200 gives
    // "zhuangbei_0200.png" and -5 gives "number_0-5.png". None of these frames was added, and such
    // numbers must lead to a missing frame rather than a failure.
    const Case cases[] = {
        {"cap.png", "cap.png", "cap.png"},
        {frameNameWithNumber("touxiang%02d.png", 101), nullptr, "wenhao.png"},
        {frameNameWithNumber("zhuangbei_0%d.png", 200), nullptr, "wenhao.png"},
        {frameNameWithNumber("number_0%d.png", -5), nullptr, "wenhao.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage::Sprite* plain = frameSpriteOrNull(c.name);
        stage::Sprite* stand = frameSpriteOrPlaceholder(c.name);
        // Both sides turn null into "(none)", because a std::string cannot be compared with a null
        // character pointer.
        EXPECT_EQ(plain ? plain->inspectFrame() : std::string("(none)"), c.orNull ? c.orNull : "(none)");
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->inspectFrame(), c.orPlaceholder);
    }
    EXPECT_EQ(frameNameWithNumber("number_0%d.png", 3), "number_03.png");
}
