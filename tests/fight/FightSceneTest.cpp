// The fight scene on the virtual clock: steps, the end with or without settlement, skip, speed,
// and life shown on the bars.
#include "FightSceneSupport.h"
#include "scenes/fight/BaseAct.h"
#include "scenes/fight/FighterLook.h"
#include "scenes/fight/IFighter.h"
#include "scenes/fight/Lifebar.h"
#include "shell/sound/SoundCache.h"

#include <ostream>
#include <set>

namespace {

using fighttest::FightSceneTest;
using fighttest::kFrame;

// Each test fills a script with a few messages, decodes it into the shared GameData, starts the
// fight over the requesting screen and moves the virtual clock until something can be checked. The
// decode has to come before the start, because the fight plays what GameData holds at that moment.
// The layer removes itself some time after its last message, so tests that run to the end hold it
// weakly and wait for the reference to turn null. Expected times add up fixed parts, such as 0.5 s
// before the replay starts, with a few frames of tolerance.
ScriptMessage Msg(int step, int kind, bool left, int sub = 0, int value = 0) {
    return ScriptMessage{step, kind, left ? 1 : 0, sub, value};
}

// Names, heads and lives keep the defaults of ScriptContent. The lives are 500 and 400 there, so
// the small damage values used below lower a bar without emptying it.
ScriptContent Script(std::vector<ScriptMessage> messages) {
    ScriptContent content;
    content.messages = std::move(messages);
    return content;
}

// Only neighbours with the same step number form a group. Steps 3, 3, 4, 3 give the groups {0, 1},
// {2} and {3}: the last 3 neither joins the first two nor is dropped for being lower than 4.
TEST_F(FightSceneTest, EqualStepsInARowStartTogetherAndOthersApart) {
    decode(Script({Msg(3, kTageventHurt, true, 0, 1), Msg(3, kTageventHurt, false, 0, 1),
                   Msg(4, kTageventHurt, true, 0, 1), Msg(3, kTageventHurt, false, 0, 1)}),
           kFightSourceFriend);
    FightLayer* fight = startFight();
    Lifebar* leftBar = fight->getFightSoldier(0)->getLifebar();
    Lifebar* rightBar = fight->getFightSoldier(1)->getLifebar();
    // The value read before any frame is the first entry, and later entries are added only on a
    // change. The next index jumps from 0 to 2 for the pair, then moves to 3 and 4.
    std::vector<int> handedOut{fight->getNextIndex()};
    bool firstStepSeen = false;
    for (int i = 0; i < 60 * 8 && !fight->isEnded(); ++i) {
        frames(1);
        if (fight->getNextIndex() != handedOut.back()) handedOut.push_back(fight->getNextIndex());
        // Life drops when a hurt lands, not when its message is handed out. Looking at the other
        // bar in the very frame of the first drop therefore proves that both hurts run side by
        // side.
        if (!firstStepSeen && leftBar->currentLife() < leftBar->fullLife()) {
            // Both messages of the first step start in the same frame.
            firstStepSeen = true;
            EXPECT_LT(rightBar->currentLife(), rightBar->fullLife());
        }
    }
    EXPECT_TRUE(firstStepSeen);
    EXPECT_EQ(handedOut, (std::vector<int>{0, 2, 3, 4}));
}

// Both messages belong to the left fighter and to step 0, so they are handed out together. One
// fighter can't play two animations at once, so the dodge has to wait for the hurt.
TEST_F(FightSceneTest, AFighterPlaysTheMessagesOfOneStepOneAfterAnother) {
    decode(Script({Msg(0, kTageventHurt, true, 0, 5), Msg(0, kTageventDodge, true)}), kFightSourceFriend);
    FightLayer* fight = startFight();
    BaseAct* hurt = fight->getActions()[0].get();
    BaseAct* dodge = fight->getActions()[1].get();
    // -1 stands for "not over yet" and keeps the first frame in which each act was over. An act
    // that never finishes leaves -1 behind, which is far outside the expected times below.
    double hurtOver = -1, dodgeOver = -1;
    for (int i = 1; i < 60 * 10 && !fight->isEnded(); ++i) {
        frames(1);
        if (hurtOver < 0 && hurt->over()) hurtOver = i * kFrame;
        if (dodgeOver < 0 && dodge->over()) dodgeOver = i * kFrame;
    }
    // The hurt ends at about 0.5 + 1.3 = 1.8 s. The dodge takes 2.0 s from there and ends near 3.8
    // s; had both started together, the difference would be about 0.7 s.
    EXPECT_NEAR(hurtOver, 0.5 + 1.3, 4 * kFrame);
    EXPECT_NEAR(dodgeOver - hurtOver, 2.0, 3 * kFrame);
}

TEST_F(FightSceneTest, AFightWithoutMessagesEndsASecondAfterItsStart) {
    decode(Script({}), kFightSourceChallenge);
    // The fight removes itself, so a plain pointer would dangle. The weak reference turns null
    // instead and is what the wait below tests.
    stage::WeakRef<FightLayer> fight(startFight());
    double gone = secondsUntil([&] { return !fight; });
    // 0.5 s until the replay starts, two frames to find both fighters idle, then 1.0 s.
    EXPECT_NEAR(gone, 0.5 + 1.0, 4 * kFrame);
    EXPECT_NE(overlay<FightSettlementLayer>(), nullptr);
}

// One row for each source of a fight. The two flags are independent: a friend fight can be skipped
// but opens no settlement, and a tower fight has neither. GoogleTest picks up PrintTo to name the
// source when a case fails.
struct SourceCase {
    FightSource source;
    bool settlement;
    bool skip;
    friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << "source " << c.source; }
};

// FightSceneTest already derives from the GoogleTest base class, so only the parameter interface
// is added; TestWithParam would bring in that base a second time.
class FightEnd : public FightSceneTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(FightEnd, OpensTheSettlementOnlyForItsSources) {
    const SourceCase& c = GetParam();
    decode(Script({Msg(0, kTageventHurt, false, 0, 3)}), c.source);
    stage::WeakRef<FightLayer> fight(startFight());
    // The buttons are children of the fight layer and have to be looked up now, before the layer
    // is gone.
    EXPECT_EQ(findTag(fight.get(), FightLayer::kSkipTag) != nullptr, c.skip);
    EXPECT_NE(findTag(fight.get(), FightLayer::kSpeedTag), nullptr);
    // The settlement is judged only after the fight has left; without this stop, a fight that
    // hangs would pass the rows that expect no settlement.
    ASSERT_GT(secondsUntil([&] { return !fight; }), 0);
    EXPECT_EQ(overlay<FightSettlementLayer>() != nullptr, c.settlement);
    if (FightSettlementLayer* settlement = overlay<FightSettlementLayer>()) {
        EXPECT_EQ(settlement->zOrder(), FightLayer::kOverlayZOrder);
    }
}

// Tower is the only row without a skip button. The replay sources, the tower, friend and king
// fights go back to the requesting screen without a settlement.
INSTANTIATE_TEST_SUITE_P(
    Sources, FightEnd,
    ::testing::Values(SourceCase{kFightSourceChallenge, true, true}, SourceCase{kFightSourceNearUser, true, true},
                      SourceCase{kFightSourceBoss, true, true}, SourceCase{kFightSourceTower, false, false},
                      SourceCase{kFightSourceFriend, false, true}, SourceCase{kFightSourceFriendChallenge, true, true},
                      SourceCase{kFightSourceRank, true, true}, SourceCase{kFightSourceReplay, false, true},
                      SourceCase{kFightSourceChat, true, true}, SourceCase{kFightSourceWuLin, true, true},
                      SourceCase{kFightSourceWuLinReplay, false, true}, SourceCase{kFightSourceKing, false, true}));

TEST_F(FightSceneTest, SkipEndsTheFightAtOnceAndNothingOfItRunsAfterwards) {
    data()->setSource(kFightSourceChallenge);
    data()->getGuideFightData();
    stage::WeakRef<FightLayer> fight(startFight());
    // True while a timer node for a coming impact still has an action running, that is, while a
    // hit is scheduled but hasn't landed.
    auto impactPending = [&] {
        for (stage::Node* child : fight.get()->children()) {
            if (child->tag() == kImpactTimerTag && child->numberOfRunningActions() > 0) return true;
        }
        return false;
    };
    // The skip has to come at the worst moment: well into the guide fight and with an impact still
    // pending. Skipping between two hits would not show whether the pending one is cancelled.
    ASSERT_GT(secondsUntil([&] { return fight.get()->getNextIndex() >= 7 && impactPending(); }), 0);
    stage::Node* skip = findTag(fight.get(), FightLayer::kSkipTag);
    ASSERT_NE(skip, nullptr);
    tapNode(skip);
    frames(1);
    EXPECT_FALSE(fight);
    EXPECT_NE(overlay<FightSettlementLayer>(), nullptr);
    // Lines logged up to the skip are legitimate and are dropped. From here on, a line with the
    // dashes would mean that a callback of the removed fight still ran.
    logLines.clear();
    frames(60 * 5);
    for (const std::string& line : logLines) EXPECT_EQ(line.find("-------"), std::string::npos) << line;
}

TEST_F(FightSceneTest, TheSpeedButtonSwitchesBetweenFastAndNormal) {
    decode(Script({Msg(0, kTageventHurt, false, 0, 3)}), kFightSourceFriend);
    FightLayer* fight = startFight();
    stage::Node* speed = findTag(fight, FightLayer::kSpeedTag);
    ASSERT_NE(speed, nullptr);
    // The same button node takes both taps, so it has to survive the first switch. The sprite is
    // fetched anew after each tap, since the switch may put another one in its place.
    tapNode(speed);
    // The factor multiplies animation times, so a smaller value is faster: at 0.3 an animation of
    // 1.3 s takes 0.39 s.
    EXPECT_FLOAT_EQ(IFighter::m_jiasu, 0.3f);
    EXPECT_EQ(fight->getSpeedSprite()->inspectFrame(), "zhandoujiasu02.png");
    EXPECT_EQ(fight->getSpeedSprite()->anchorPoint(), stage::Vec2(0, 0));
    tapNode(speed);
    EXPECT_FLOAT_EQ(IFighter::m_jiasu, 1.0f);
    EXPECT_EQ(fight->getSpeedSprite()->inspectFrame(), "zhandoujiasu01.png");
}

// A switch of speed doesn't rescale an animation that already exists. The new factor counts from
// the next one made after a stand pose, so the first hurt keeps its full length even though the
// tap comes before the first frame.
TEST_F(FightSceneTest, FastSpeedShortensTheFightFromTheNextStandPose) {
    decode(Script({Msg(0, kTageventHurt, false, 0, 1), Msg(1, kTageventHurt, false, 0, 1)}), kFightSourceFriend);
    FightLayer* fight = startFight();
    tapNode(findTag(fight, FightLayer::kSpeedTag));
    BaseAct* first = fight->getActions()[0].get();
    BaseAct* second = fight->getActions()[1].get();
    const double firstOver = secondsUntil([&] { return first->over(); });
    // This wait begins where the one above ended, so it measures the second hurt alone: about 0.39
    // s instead of 1.3 s.
    const double secondOver = secondsUntil([&] { return second->over(); });
    EXPECT_NEAR(firstOver, 0.5 + 1.3, 4 * kFrame);  // made before any stand pose
    EXPECT_NEAR(secondOver, 1.3 * 0.3, 4 * kFrame); // after the first hurt's stand
}

// 80 damage against a life of 50 stops at 0, so the label reads "0/50" and not "-30/50". The
// number changes at once, while the bar follows over time.
TEST_F(FightSceneTest, DamageAboveTheLifeLeftShowsZero) {
    ScriptContent content = Script({Msg(0, kTageventCritHurt, false, 0, 80)});
    content.rightLife = 50;
    decode(content, kFightSourceTower);
    FightLayer* fight = startFight();
    Lifebar* bar = fight->getFightSoldier(1)->getLifebar();
    ASSERT_GT(secondsUntil([&] { return bar->currentLife() == 0; }), 0);
    EXPECT_EQ(bar->label()->string(), "0/50");
    frames(70); // the bar shrinks over 50/50 s
    EXPECT_FLOAT_EQ(bar->barSprite()->scaleX(), 0);
}

// The bar's scale is life divided by full life, which has no value for 0/0. A full life of 0 has
// to give an empty bar, and both the hurt and the revive must still finish, as the next step waits
// for them.
TEST_F(FightSceneTest, AFullLifeOfZeroNeitherDividesNorStopsTheFight) {
    ScriptContent content = Script({Msg(0, kTageventHurt, true, 0, 5), Msg(1, kTageventRevive, true)});
    content.leftLife = 0;
    content.rightLife = -10;
    decode(content, kFightSourceTower);
    stage::WeakRef<FightLayer> fight(startFight());
    Lifebar* bar = fight.get()->getFightSoldier(0)->getLifebar();
    ASSERT_GT(secondsUntil([&] { return fight.get()->getActions()[0]->over(); }), 0);
    // A NaN from a division by zero compares unequal to 0, so this line would catch it.
    EXPECT_EQ(bar->barSprite()->scaleX(), 0);
    EXPECT_EQ(bar->label()->string(), "0/0");
    EXPECT_GT(secondsUntil([&] { return !fight; }), 0);
}

// No animation belongs to these messages, among them the unknown kind 42, so each must count as
// over by itself. Tower fights have no skip button: one message that never finished would hold the
// player in the fight.
TEST_F(FightSceneTest, ATowerFightWithMessagesThatPlayNothingStillEnds) {
    decode(Script({Msg(0, kTageventNone, true), Msg(1, 42, false), Msg(2, kTageventSkillAtk, true, 0, 11),
                   Msg(3, kTageventWeaponAtk, false, 1, 7), Msg(4, kTageventWeaponAtk, true, 0, 7)}),
           kFightSourceTower);
    stage::WeakRef<FightLayer> fight(startFight());
    const double gone = secondsUntil([&] { return !fight; });
    EXPECT_GT(gone, 0);
    // The start delay and the final wait take 0.5 + 1.0 = 1.5 s, which leaves less than half a
    // second for all five messages together.
    EXPECT_LT(gone, 2.0);
    EXPECT_EQ(overlay<FightSettlementLayer>(), nullptr);
}

TEST_F(FightSceneTest, TheGuideFightPlaysToTheRightFightersDeath) {
    data()->setSource(kFightSourceChallenge);
    data()->getGuideFightData();
    stage::WeakRef<FightLayer> fight(startFight());
    IFighter* right = fight.get()->getFightSoldier(1);
    IFighter* left = fight.get()->getFightSoldier(0);
    // Ended means that the last message is over, not that the layer is gone. Both fighters can
    // still be read through their pointers until the layer removes itself.
    ASSERT_GT(secondsUntil([&] { return fight.get()->isEnded(); }, 120), 0);
    EXPECT_EQ(right->getSprite()->inspectFrame(), "beida009.png");
    EXPECT_EQ(right->getLifebar()->label()->string(), "0/208");
    // The left fighter loses 506 - 412 = 94 life over the whole guide fight.
    EXPECT_EQ(left->getLifebar()->label()->string(), "412/506");
    // The bamboo pole taken at step 12 was thrown away before the ranged strike of step 15.
    EXPECT_EQ(left->getHeldWeapon(), 0);
    ASSERT_GT(secondsUntil([&] { return !fight; }), 0);
    EXPECT_NE(overlay<FightSettlementLayer>(), nullptr);
}

TEST_F(FightSceneTest, TheMusicFollowsTheFight) {
    decode(Script({}), kFightSourceFriend);
    stage::WeakRef<FightLayer> fight(startFight());
    // The fight music is expected before the first frame has run; the usual music returns by the
    // time the layer is gone.
    EXPECT_EQ(SoundCache::sharedSoundCache()->currentMusic(), "Sound/FightBackgroundMusic.ogg");
    ASSERT_GT(secondsUntil([&] { return !fight; }), 0);
    EXPECT_EQ(SoundCache::sharedSoundCache()->currentMusic(), "Sound/BackgroundMusic.ogg");
    EXPECT_EQ(logCount("all init finish, start fight"), 1);
    EXPECT_EQ(logCount("end fight"), 1);
}

TEST_F(FightSceneTest, TheBackKeyAndTouchesOffTheButtonsDoNothing) {
    decode(Script({Msg(0, kTageventHurt, false, 0, 3)}), kFightSourceFriend);
    stage::WeakRef<FightLayer> fight(startFight());
    // Forty frames take the fight past its start delay, so the key and the touch arrive while the
    // replay is running.
    frames(40);
    stage::Director::instance().keyDispatcher().dispatchBack();
    tap({240, 400});
    // A skip removes the fight within one frame, so this frame is enough to show that nothing was
    // set off.
    frames(1);
    EXPECT_TRUE(fight);
    EXPECT_FLOAT_EQ(IFighter::m_jiasu, 1.0f);
}

TEST_F(FightSceneTest, HeadPanelsShowBothFighters) {
    ScriptContent content = Script({});
    content.leftName = "Ann";
    content.rightName = "Bob";
    content.leftLevel = 12;
    content.rightLevel = 34;
    content.leftHead = -5; // a head without a picture is left out, the rest is drawn
    content.rightHead = 1;
    decode(content, kFightSourceFriend);
    FightLayer* fight = startFight();
    // Multisets, because the same text or picture is drawn by several nodes and the number of
    // copies is checked.
    std::multiset<std::string> texts;
    std::multiset<std::string> pictures;
    for (stage::Node* child : fight->children()) {
        if (!child->inspectText().empty()) texts.insert(child->inspectText());
        if (!child->inspectFrame().empty()) pictures.insert(child->inspectFrame());
    }
    EXPECT_EQ(texts.count("Ann"), 2u);
    EXPECT_EQ(texts.count("Bob"), 2u);
    EXPECT_EQ(texts.count("12"), 3u);
    EXPECT_EQ(texts.count("34"), 3u);
    EXPECT_EQ(pictures.count("fightheadBg.png"), 2u);
    // The picture number is the head plus one: head 1 uses touxiang02.png, and head -5 would ask
    // for touxiang-4.png. The next check also rules out touxiang01.png as a substitute for it.
    EXPECT_EQ(pictures.count("touxiang02.png"), 1u);
    EXPECT_EQ(pictures.count("touxiang-4.png") + pictures.count("touxiang01.png"), 0u);
    EXPECT_EQ(pictures.count("fightLV.png"), 2u);
}

TEST_F(FightSceneTest, EachFighterWearsHisOwnColoursAndTheTwoNeverTheSame) {
    // Both fighters play the same frames: the colour of the sprite tells them apart. It follows
    // the fighter's id and head (women's heads 12 .. 23 take their own colours).
    struct Case {
        std::string leftId;
        int leftHead;
        std::string rightId;
        int rightHead;
    } cases[] = {
        {"100158", 0, "100217", 0},  {"100158", 0, "100158", 0}, // the same id and head on both sides still differ
        {"100158", 0, "100217", 12}, {"7", 23, "8", 12},         {"", -5, "", 40}, // heads without a picture, empty ids
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftId + "/" + c.rightId);
        ScriptContent content = Script({Msg(0, 1, true, 0, 1), Msg(1, 4, false, 0, 5), Msg(2, 3, false, 0, 2)});
        content.leftId = c.leftId;
        content.leftHead = c.leftHead;
        content.rightId = c.rightId;
        content.rightHead = c.rightHead;
        decode(content, kFightSourceFriend);
        FightLayer* fight = startFight();
        // Held here: the fight may end and let its fighters go before the last checks.
        stage::RefPtr<stage::Sprite> left(fight->getFightSoldier(0)->getSprite());
        stage::RefPtr<stage::Sprite> right(fight->getFightSoldier(1)->getSprite());
        // The left fighter's look comes from his own head and id alone, so he keeps it against
        // every opponent. When both would look the same, it is the right one who changes.
        const stage::Color3B leftColour = FighterLookColour(FighterLook(c.leftHead, c.leftId));
        EXPECT_EQ(left->color(), leftColour) << "a player wears the same colours in every fight";
        EXPECT_NE(right->color(), left->color());
        const bool leftWoman = c.leftHead >= 12 && c.leftHead <= 23,
                   rightWoman = c.rightHead >= 12 && c.rightHead <= 23;
        // The looks are split in two halves, and the upper one belongs to women's heads. The right
        // look is taken from the pair, since it also depends on the left fighter.
        EXPECT_EQ(FighterLook(c.leftHead, c.leftId) >= kFighterLooks / 2, leftWoman);
        EXPECT_EQ(FighterLooks(data()->getFightingInfo()).second >= kFighterLooks / 2, rightWoman);
        // The colour stays through the animations and stand poses.
        const stage::Color3B rightColour = right->color();
        frames(60 * 8);
        EXPECT_EQ(left->color(), leftColour);
        EXPECT_EQ(right->color(), rightColour);
        // The fight may have removed itself during the frames above, so it is looked up again
        // instead of using the old pointer. One still running has to go before the next case
        // starts.
        if (FightLayer* still = overlay<FightLayer>()) still->removeFromParent();
    }
}

} // namespace
