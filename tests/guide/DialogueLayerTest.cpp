// The story dialogue and its typewriter: line measurement, the pace of the lines, a touch that
// finishes a line, the player's portrait, the end steps and the gift boxes.
#include "GuideSupport.h"

#include "scenes/NewbieGuide/DialogueLayer.h"
#include "scenes/NewbieGuide/typewriteNode.h"
#include "stage/sprite/Sprite.h"

namespace guidetest {
namespace {

TEST(TypewriterLines, MeasuredHeightsGiveTheLineCount) {
    struct Case {
        float oneLine, text;
        float lineHeight;
        int lines;
    } cases[] = {
        {30, 90, 29.7f, 3}, // three lines of 30 are three, not two
        {30, 30, 29.7f, 1},
        {0.3f, 60, 60, 1}, // a face that renders the placeholder nearly empty: one line
        {0, 0, 1, 1},      // nothing measured at all
    };
    for (const Case& c : cases) {
        typewriteNode::Lines l = typewriteNode::measureLines(c.oneLine, c.text);
        EXPECT_FLOAT_EQ(l.lineHeight, c.lineHeight) << c.oneLine << "/" << c.text;
        EXPECT_EQ(l.lineCount, c.lines) << c.oneLine << "/" << c.text;
    }
}

class Dialogue : public GuideTest {
protected:
    DialogueLayer* play(int step) {
        BaseLayer* screen = BaseLayer::create();
        run(screen);
        DialogueLayer* d = DialogueLayer::create();
        d->setDialogueStep(step);
        screen->addChild(d, 6);
        return d;
    }
    static std::vector<typewriteNode*> typewriters(stage::Node* d) { return all<typewriteNode>(d); }
};

TEST_F(Dialogue, LinesFollowOneAnotherDownwardAndTheEndStepComesASecondAfterTheLast) {
    // Dialogue 3 has three lines; it closes itself at its end.
    DialogueLayer* d = play(3);
    stage::Node* screen = d->parent();
    std::vector<typewriteNode*> t = typewriters(d);
    ASSERT_EQ(t.size(), 1u);
    int frame = 0;
    while (!t.back()->allShown() && frame < 2000) {
        frames(1);
        ++frame;
    }
    const int firstLine = frame;
    EXPECT_EQ(firstLine % 67, 0) << "a wrapped line turns over on its 67th drawn frame";
    frames(1);
    t = typewriters(d);
    ASSERT_EQ(t.size(), 2u) << "the next line starts in the frame after";
    EXPECT_LT(t[1]->position().y, t[0]->position().y);
    EXPECT_EQ(t[1]->position().x, DialogueLayer::kTextX);

    // A touch shows the line being written at once (all its wrapped lines).
    tapAt(240, 400);
    EXPECT_TRUE(t[1]->allShown());
    EXPECT_EQ(t[1]->shownRects().size(), static_cast<size_t>(4 * t[1]->lineCount()));
    frames(1);
    ASSERT_EQ(typewriters(d).size(), 3u);
    typewriters(d)[2]->immFinish();
    frames(1);
    EXPECT_FALSE(d->touchActive()) << "the fade starts one frame after the last line is shown";
    advance(0.9);
    EXPECT_EQ(d->parent(), screen);
    advance(0.2);
    EXPECT_TRUE(all<DialogueLayer>(screen).empty()) << "dialogue 3 closes itself";
}

TEST_F(Dialogue, ThePlayersOwnLinesShowHisPortraitAndHisName) {
    struct Case {
        int sex;
        const char* portrait;
    } cases[] = {{2, "touxiang13.png"}, {1, "touxiang01.png"}};
    for (const Case& c : cases) {
        stage::KeyValueStore::instance().setInt("userSex", c.sex);
        stage::KeyValueStore::instance().setString("userNickName", "Pan");
        DialogueLayer* d = play(1);
        typewriters(d).back()->immFinish();
        frames(1); // line 2 is the player's
        ASSERT_EQ(d->speakerName(), "Pan");
        stage::Node* portrait = FindFrame(d, c.portrait);
        ASSERT_NE(portrait, nullptr) << c.sex;
        EXPECT_EQ(portrait->position().x, 480 - DialogueLayer::kPortraitInset) << "on the right";
    }
}

TEST_F(Dialogue, ADialogueWithoutLinesStillTakesItsEndStep) {
    DialogueLayer* d = play(7);
    stage::Node* screen = d->parent();
    EXPECT_TRUE(typewriters(d).empty());
    advance(1.1);
    EXPECT_TRUE(all<DialogueLayer>(screen).empty());
}

TEST_F(Dialogue, TheWelcomeGiftLeadsToDialogueTwoAndTheClosingGiftEndsTheGuide) {
    setNewbie(true);
    DialogueLayer* d = play(1);
    d->NovicePackage();
    ASSERT_NE(d->getChildByTag(DialogueLayer::kGiftTag), nullptr);
    EXPECT_NE(FindText(d, LoadText(387) + "\n" + LoadText(388) + "\n" + LoadText(389) + "\n" + LoadText(390)), nullptr);
    tap(FindFrame(d, "btn_msgsuccess.png"));
    std::vector<DialogueLayer*> inside = all<DialogueLayer>(d);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[1]->getDialogueStep(), 2);

    // The end of dialogue 6: the flag is read again from the store (registration stored false).
    stage::KeyValueStore::instance().setBool("isNewbie", false);
    DialogueLayer* last = play(6);
    last->callback();
    EXPECT_FALSE(Singleton<GameData>::getInstance()->isNewbie);
    EXPECT_FALSE(all<MainLayer>(last).empty()) << "the new hub lies under the closing gift";
    stage::Node* text =
        FindText(last, LoadText(392) + "\n" + LoadText(393) + "\n" + LoadText(394) + "\n" + LoadText(395));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->position().x, 240 + 50);
    tap(FindFrame(last->getChildByTag(DialogueLayer::kGiftTag), "btn_msgsuccess.png"));
    EXPECT_EQ(last->getChildByTag(DialogueLayer::kGiftTag), nullptr);
    EXPECT_EQ(host.callsNamed("UMGameTest").back().args, (std::vector<std::string>{"XINSHOU01", "new guide end"}));
    EXPECT_NE(FindText(last, LoadText(396)), nullptr);
}

} // namespace
} // namespace guidetest
