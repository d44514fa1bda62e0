// The contextual help: the button, the panel of each help value read when it opens (value 10's
// five rows of badges, an unknown value's empty panel), and closing and opening again.
#include "hub/HubTestSupport.h"

#include "scenes/help/ClassifyHelp.h"
#include "stage/sprite/Sprite.h"

namespace hubtest {
namespace {

// Drives a ClassifyHelp by touch, as the child of an otherwise empty BaseLayer. The tests of the
// panel's content first store a help value in the shared GameData singleton and only then press
// the button, because the panel takes its lines from that value at the moment it opens. Opening
// hides the button and closing shows it again, so every press() needs the panel closed. The panel
// is found by its tag and leaves the tree when closed, so labels gathered from it belong to one
// opening.
class HelpPanelTest : public HubScreenTest {
protected:
    ClassifyHelp* help = nullptr;
    void SetUp() override {
        HubScreenTest::SetUp();
        run(BaseLayer::create());
        help = ClassifyHelp::create();
        screen<BaseLayer>()->addChild(help);
        frames(1);
    }
    // Taps the first child of the button's node, then runs a frame so the tap has taken effect
    // before the caller looks for the panel.
    void press() {
        tap(help->helpButton()->children().front());
        frames(1);
    }
    // Null while the help is closed, which is how the tests tell that closing removed the panel
    // and did not just hide it.
    stage::Node* panel() const { return help->getChildByTag(ClassifyHelp::kPanelTag); }
    // The texts of the panel's labels in tree order (the close text last).
    std::vector<stage::Label*> labels() const {
        std::vector<stage::Node*> found;
        entrytest::CollectNodes(
            panel(), [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; }, found);
        std::vector<stage::Label*> out;
        for (stage::Node* n : found) out.push_back(static_cast<stage::Label*>(n));
        return out;
    }
    // The assertion leaves only this helper when the close text is missing; the calling test goes
    // on with the panel still open.
    void closeWithText() {
        stage::Node* close = FindText(panel(), LoadText(391));
        ASSERT_NE(close, nullptr);
        tap(close);
        frames(1);
    }
};

TEST_F(HelpPanelTest, TheButtonIsTheMirroredHelpPictureInTheTopRightCorner) {
    EXPECT_EQ(help->helpButton()->position(), stage::Vec2(450, 760));
    auto* picture = static_cast<stage::Sprite*>(FindFrame(help->helpButton(), "gamehelp.png"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFlipX());
    EXPECT_FALSE(help->isOpen());
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(HelpPanelTest, EachHelpValueShowsItsRunOfTextsTitleFirst) {
    // `first` is the number of the title's text and `count` includes the title: {kHelpMain, 55, 6}
    // stands for texts 55 to 60.
    struct Case {
        HelpEnum value;
        int first, count;
    } cases[] = {
        {kHelpMain, 55, 6},        {kHelpFaction, 88, 7},       {kHelpUnused, 74, 7}, {kHelpFriends, 69, 5},
        {kHelpSkillWeapon, 81, 7}, {kHelpArmory, 95, 7},        {kHelpTower, 102, 7}, {kHelpRole, 62, 7},
        {kHelpHillKing, 109, 8},   {kHelpPersonalShop, 117, 5},
    };
    for (const Case& c : cases) {
        // One ClassifyHelp serves all cases, so each round must end closed with the button
        // visible, or the next press() would have nothing to tap.
        Singleton<GameData>::getInstance()->setWitchHelp(c.value);
        press();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(help->zOrder(), ClassifyHelp::kOpenZ);
        EXPECT_EQ(panel()->opacity(), 200);
        EXPECT_FALSE(help->helpButton()->isVisible());
        std::vector<stage::Label*> shown = labels();
        // One label more than the run, for the close text: the eight lines of kHelpHillKing make
        // nine labels.
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.count + 1)) << c.value;
        float y = 740;
        for (int i = 0; i < c.count; ++i) {
            stage::Label* line = shown[i];
            EXPECT_EQ(line->inspectText(), LoadText(c.first + i)) << c.value << " line " << i;
            EXPECT_EQ(line->fontSize(), i == 0 ? 28 : 24);
            EXPECT_EQ(line->horizontalAlignment(), i == 0 ? stage::TextHAlign::Center : stage::TextHAlign::Left);
            EXPECT_EQ(line->anchorPoint(), stage::Vec2(0.5f, 1));
            EXPECT_EQ(line->position(), stage::Vec2(240, y));
            EXPECT_EQ(line->contentSize().width, 400);
            y -= line->contentSize().height + 5;
        }
        stage::Label* close = shown.back();
        EXPECT_EQ(close->inspectText(), LoadText(391));
        EXPECT_EQ(close->color(), stage::Color3B({255, 0, 0}));
        // The position is that of the label's parent. y already lies 5 below the last line, so the
        // close text comes 25 below it.
        EXPECT_EQ(close->parent()->position(), stage::Vec2(240, y - 20));
        closeWithText();
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(help->zOrder(), 0);
        EXPECT_TRUE(help->helpButton()->isVisible());
        EXPECT_FALSE(help->isOpen());
    }
}

TEST_F(HelpPanelTest, ValueTenShowsFiveBadgesWithTheirDaysOfPlay) {
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpChat);
    press();
    std::vector<stage::Label*> shown = labels();
    // Five rows and the close text.
    ASSERT_EQ(shown.size(), 6u);
    const int days[] = {4, 10, 20, 100, 200};
    float y = 740;
    // k counts from 1 because it is part of the picture's name, while the array counts from 0: k =
    // 3 pairs qian003.png with days[2], 20 days.
    for (int k = 1; k <= 5; ++k) {
        stage::Label* row = shown[k - 1];
        EXPECT_EQ(row->inspectText(), "Earned after " + std::to_string(days[k - 1]) + " days of play.");
        EXPECT_EQ(row->position(), stage::Vec2(240 + 48, y));
        EXPECT_EQ(row->contentSize().width, 380);
        stage::Node* badge = FindFrame(panel(), "qian00" + std::to_string(k) + ".png");
        ASSERT_NE(badge, nullptr) << k;
        EXPECT_EQ(badge->position(), stage::Vec2(72, y - 12));
        // Rows step by their text's height plus 24, against 5 between plain help lines. The badge
        // sits 12 below the row's y, at 728 for the first row.
        y -= row->contentSize().height + 24;
    }
}

TEST_F(HelpPanelTest, AnUnknownValueShowsOnlyTheCloseText) {
    // 42 has no lines of its own, yet the panel must still open with its close text, or the player
    // could not get rid of it by touch.
    Singleton<GameData>::getInstance()->setWitchHelp(static_cast<HelpEnum>(42));
    press();
    std::vector<stage::Label*> shown = labels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->inspectText(), LoadText(391));
    closeWithText();
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(HelpPanelTest, ThePanelReadsTheValueWhenItOpensSoOpeningAgainRebuildsIt) {
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpMain);
    press();
    EXPECT_EQ(labels().front()->inspectText(), LoadText(55));
    closeWithText();
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpRole);
    press();
    EXPECT_EQ(labels().front()->inspectText(), LoadText(62));
    // The seven role lines and the close text. Lines left over from the first opening would make
    // the count higher.
    EXPECT_EQ(labels().size(), 8u);
}

TEST_F(HelpPanelTest, WhileOpenThePanelTakesTheTouchesOfTheScreenBeneath) {
    BaseLayer* below = screen<BaseLayer>();
    int pressed = 0;
    struct Counter : stage::Ref {
        int* n;
        void hit(stage::Ref*) { ++*n; }
    };
    // Lives on the test's stack and is called by the button, so it has to last until the final
    // tap.
    Counter counter;
    counter.n = &pressed;
    auto* button = stage::MenuItem::create(&counter, stage::menuHandler(&Counter::hit));
    button->setContentSize({100, 100});
    button->setPosition(200, 200);
    stage::Menu* menu = stage::Menu::create({button});
    menu->setPosition(0, 0);
    below->addChild(menu);
    frames(1);
    // Shows that the button does answer at this point; without it, the unchanged count after
    // opening could just mean that the tap missed.
    tapAt(200, 200);
    EXPECT_EQ(pressed, 1);
    press();
    tapAt(200, 200);
    EXPECT_EQ(pressed, 1);
    // A tap on the panel away from the close text does not close it either.
    EXPECT_TRUE(help->isOpen());
}

} // namespace
} // namespace hubtest
