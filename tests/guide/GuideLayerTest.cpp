// The guide layer: what it lets through, what it calls, how it leaves, and where the hub, the
// settlement and the screens place it.
#include "GuideSupport.h"

#include "scenes/NewbieGuide/DialogueLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/fight/SettlementLinks.h"
#include "stage/draw/ClippingNode.h"

namespace guidetest {
namespace {

// A screen with a button under the guide, and a handler that counts its calls and the sender's tag.
class StubScreen : public BaseLayer {
public:
    static StubScreen* create() { return stage::createObject<StubScreen>(); }
    void handler(stage::Ref* sender) {
        ++calls;
        if (auto* node = dynamic_cast<stage::Node*>(sender)) lastTag = node->tag();
        if (wipe) removeAllChildren(true);
    }
    void button(stage::Ref*) { ++buttonCalls; }
    int calls = 0, lastTag = -1, buttonCalls = 0;
    bool wipe = false;
};

class GuideLayer : public GuideTest {
protected:
    StubScreen* stub() {
        StubScreen* s = StubScreen::create();
        stage::Menu* menu = stage::Menu::create();
        menu->setPosition(0, 0);
        stage::MenuItem* item = stage::MenuItem::create(s, stage::menuHandler(&StubScreen::button));
        item->setAnchorPoint({0, 0});
        item->setContentSize({480, 800});
        item->setPosition(0, 0);
        menu->addItem(item);
        s->addChild(menu);
        run(s);
        return s;
    }
};

TEST_F(GuideLayer, OnlyATouchInsideTheHighlightGetsThroughAndItCallsTheHandlerOnceWithTheLayersTag) {
    StubScreen* s = stub();
    NewbieGuideLayer* guide =
        AddNewbieGuideLayer(s, stage::Rect(37, 6, 125, 59), false, 0, s, stage::menuHandler(&StubScreen::handler), 49);
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 1) << "creating a layer advances the step";
    ASSERT_NE(guide->getChildByTag(NewbieGuideLayer::kOverlayTag), nullptr);
    EXPECT_NE(FindFrame(guide, "shouzhi.png"), nullptr);
    auto* clip = dynamic_cast<stage::ClippingNode*>(guide->getChildByTag(NewbieGuideLayer::kOverlayTag));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isInverted());

    tapAt(300, 400);
    EXPECT_EQ(s->calls, 0);
    EXPECT_EQ(s->buttonCalls, 0) << "the button beneath reacted to a touch outside the highlight";
    EXPECT_EQ(guide->parent(), s);

    tapAt(99, 35);
    EXPECT_EQ(s->calls, 1);
    EXPECT_EQ(s->lastTag, 49) << "the handler reads the guide layer's tag";
    EXPECT_EQ(s->buttonCalls, 0) << "the button beneath acted as well";
    EXPECT_TRUE(all<NewbieGuideLayer>(s).empty()) << "the layer stays after its touch";
    frames(1);
    tapAt(99, 35);
    EXPECT_EQ(s->calls, 1);
    EXPECT_EQ(s->buttonCalls, 1) << "once the guide is gone the screen takes touches again";
}

TEST_F(GuideLayer, AHandlerThatWipesTheGuidesScreenRunsOnceAndNothingIsTouchedAfterwards) {
    StubScreen* s = stub();
    s->wipe = true;
    AddNewbieGuideLayer(s, stage::Rect(0, 0, 100, 100), true, 0, s, stage::menuHandler(&StubScreen::handler), 7);
    tapAt(50, 50);
    frames(2);
    EXPECT_EQ(s->calls, 1);
    EXPECT_TRUE(s->children().empty());
}

TEST_F(GuideLayer, ADialogueLayerTakesNoTouchAndHandsOverToItsDialogueOneFrameLater) {
    StubScreen* s = stub();
    AddNewbieGuideDialogue(s, 3);
    tapAt(240, 400);
    EXPECT_EQ(s->buttonCalls, 1) << "a dialogue guide layer took a touch";
    frames(1);
    EXPECT_TRUE(all<NewbieGuideLayer>(s).empty());
    std::vector<DialogueLayer*> dialogues = all<DialogueLayer>(s);
    ASSERT_EQ(dialogues.size(), 1u);
    EXPECT_EQ(dialogues[0]->getDialogueStep(), 3);
    EXPECT_EQ(dialogues[0]->zOrder(), NewbieGuideLayer::kDialogueZ);
}

TEST_F(GuideLayer, TheHubStartsTheGuideOnlyForANewcomer) {
    showHub();
    EXPECT_TRUE(all<NewbieGuideLayer>(scene()).empty());
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 0);

    setNewbie(true);
    showHub();
    frames(1);
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 1);
    EXPECT_EQ(all<DialogueLayer>(scene()).size(), 1u) << "dialogue 1 opens over the first hub";
    EXPECT_EQ(host.callsNamed("UMGameTest").back().args, (std::vector<std::string>{"XINSHOU00", "new guide begin"}));

    // Steps 1 and 12: the arena, then the hero hall, with their rectangles.
    struct Case {
        int step;
        stage::Rect highlight;
        bool flipped;
        int tag;
    } cases[] = {{1, stage::Rect(310, 518, 170, 230), true, 10}, {12, stage::Rect(0, 608, 200, 192), false, 7}};
    for (const Case& c : cases) {
        NewbieGuideLayer::newGuideStep = c.step;
        MainLayer* hub = showHub();
        std::vector<NewbieGuideLayer*> guides = all<NewbieGuideLayer>(hub);
        ASSERT_EQ(guides.size(), 1u) << c.step;
        EXPECT_EQ(guides[0]->highlight().origin, c.highlight.origin) << c.step;
        EXPECT_EQ(guides[0]->handFlipped(), c.flipped);
        EXPECT_EQ(guides[0]->tag(), c.tag);
    }
}

TEST_F(GuideLayer, TheClaimsOkOnAScreenOtherThanTheBossScreenPlacesNoPlaqueGuide) {
    setNewbie(true);
    run(ChallengeLayer::create());
    NewbieGuideLayer::newGuideStep = 7;
    PlaceGuideAfterClaim(screen<ChallengeLayer>());
    frames(1);
    EXPECT_TRUE(all<NewbieGuideLayer>(scene()).empty());
    EXPECT_TRUE(all<DialogueLayer>(scene()).empty());
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 7);
}

} // namespace
} // namespace guidetest
