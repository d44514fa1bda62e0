// The fighter on the virtual clock: impact timings, the held weapon, the speed factor, mirrored
// positions of the right fighter, and messages that have nothing to play.
#include "FightTestSupport.h"
#include "scenes/fight/BaseAct.h"
#include "scenes/fight/IFighter.h"
#include "scenes/fight/Lifebar.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fighttest::kFrame;

// Plays single messages on two real fighters, 60 frames to the virtual second, and checks what can
// be seen from outside: time to impact, shown frame, position, flip, life and log. A test hands a
// message over with give(), then advances time through frame(), mostly by way of until(),
// untilOver() or playThrough(), which count frames and so measure seconds exactly. The delays,
// speed factor and ZOrder are static members shared by both fighters, so the base fixture puts
// them back before and after each test. The parameterized suites below add a table of cases to
// this fixture.
class FighterTest : public fighttest::FightTest {
protected:
    void SetUp() override {
        // The base must run first: it creates the layer that both fighters are built on and resets
        // the shared delays.
        FightTest::SetUp();
        left = new IFighter(0, 500, 0, true, layer);
        right = new IFighter(1, 400, 1, false, layer);
    }
    void TearDown() override {
        // Messages go before the fighters they point to, and both go before the base resets the
        // director that runs the scene holding their layer.
        for (BaseAct* act : acts) act->release();
        left->release();
        right->release();
        FightTest::TearDown();
    }

    // Gives `fighter` one message, as the scene does at the start of a step.
    BaseAct* give(IFighter* fighter, int kind, int sub = 0, int value = 0) {
        auto* msg = new msgObject;
        msg->kind = kind;
        msg->sub = sub;
        msg->value = value;
        msg->leftSide = fighter == left;
        // The reference from new stays in acts until TearDown, so a test may still ask act->over()
        // after the fighter has dropped the message from its queue.
        auto* act = new BaseAct(msg, fighter);
        acts.push_back(act);
        fighter->addActionMsg(act);
        fighter->triggStartMsg();
        return act;
    }
    // One frame: the engine, then each fighter's step (as the scene's update does).
    void frame() {
        frames(1);
        // A fighter whose finishAction() is true gets no update. The engine has already moved its
        // actions and timers on in this frame, so update() sees their newest state.
        if (!left->finishAction()) left->update(kFrame);
        if (!right->finishAction()) right->update(kFrame);
        // One entry per frame, so an index into shown is also a time: entry 60 is one second after
        // entry 0.
        shown.push_back(left->getSprite()->inspectFrame());
    }
    // Frames until `done`; the seconds it took, or -1 after 30 s.
    double until(const std::function<bool()>& done) {
        // 1800 frames of 1/60 s make the 30 s limit. A frame runs before the first check, so
        // success returns at least 1/60 and cannot be confused with the -1 of a timeout.
        for (int i = 1; i <= 1800; ++i) {
            frame();
            if (done()) return i * kFrame;
        }
        return -1;
    }
    double untilOver(BaseAct* act) {
        return until([act] { return act->over(); });
    }
    // Plays one message to its impact, then lets the fighter reach its stand pose.
    void playThrough(IFighter* fighter, int kind, int sub = 0, int value = 0) {
        BaseAct* act = give(fighter, kind, sub, value);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_GT(untilOver(act), 0);
        // 240 frames are 4 s, enough after the impact for the way back and the return to the stand
        // pose at normal speed.
        for (int i = 0; i < 240; ++i) frame();
    }
    int impactTimers() const {
        int n = 0;
        // The comparison adds 1 for a child with the impact tag and 0 for any other.
        for (stage::Node* child : layer->children()) n += child->tag() == kImpactTimerTag;
        return n;
    }

    IFighter* left = nullptr;
    IFighter* right = nullptr;
    std::vector<BaseAct*> acts;
    std::vector<std::string> shown; // the left sprite's frame after every frame
};

// ---- Impact of a hurt --------------------------------------------------------------------------

struct HurtCase {
    const char* name;
    // For a weapon attack, value is the weapon id and sub tells close (0) from afar (1); for a
    // skill, value is the skill id; for a hurt, it is the life lost.
    int kind, sub, value; // what the left fighter plays first (kind 0: nothing)
    // 2.0 where the attacker teleported over to strike, 1.3 where it struck from its own side or
    // nothing came before.
    double impact;        // seconds from the hurt's start to its impact
    friend void PrintTo(const HurtCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter, because FighterTest already brings the
// ::testing::Test base that TestWithParam would add a second time.
class HurtImpact : public FighterTest, public ::testing::WithParamInterface<HurtCase> {};

TEST_P(HurtImpact, WaitsForAnAttackThatTeleportedOver) {
    const HurtCase& c = GetParam();
    // Played to its end on the left before the right is hurt, so only what the attack left in the
    // shared state can lengthen the wait. Kind 0 skips this and gives the plain 1.3 s.
    if (c.kind) playThrough(left, c.kind, c.sub, c.value);
    BaseAct* hurt = give(right, kTageventHurt, 0, 20);
    // The tolerance is two frames, about 0.033 s: an impact due at 2.0 s is expected around frame
    // 120, one due at 1.3 s around frame 78.
    EXPECT_NEAR(untilOver(hurt), c.impact, 2 * kFrame);
    // The hurt clears the teleport: the next one waits the ordinary time.
    for (int i = 0; i < 120; ++i) frame();
    // A critical hurt has the same ordinary delay, so 1.3 s is expected here in every case, also
    // after a first wait of 2.0 s.
    BaseAct* again = give(right, kTageventCritHurt, 0, 20);
    EXPECT_NEAR(untilOver(again), 1.3, 2 * kFrame);
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HurtImpact,
                         ::testing::Values(HurtCase{"after_plain_attack", kTageventComAtk, 0, 1, 2.0},
                                           HurtCase{"after_skill_27", kTageventSkillAtk, 0, 27, 2.0},
                                           HurtCase{"after_melee_weapon", kTageventWeaponAtk, 0, 4, 2.0},
                                           HurtCase{"after_ranged_weapon", kTageventWeaponAtk, 1, 4, 1.3},
                                           HurtCase{"after_skill_6", kTageventSkillAtk, 0, 6, 1.3},
                                           HurtCase{"after_dodge", kTageventDodge, 0, 0, 1.3},
                                           HurtCase{"alone", 0, 0, 0, 1.3}),
                         [](const ::testing::TestParamInfo<HurtCase>& info) { return std::string(info.param.name); });

// ---- Other impacts -----------------------------------------------------------------------------

struct ImpactCase {
    const char* name;
    int kind, sub, value;
    double impact; // seconds from the start of the message to its impact, at normal speed
    friend void PrintTo(const ImpactCase& c, std::ostream* os) { *os << c.name; }
};

class ActionImpact : public FighterTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ActionImpact, ComesAfterItsDelay) {
    const ImpactCase& c = GetParam();
    // Counted from the moment the message is given, so a teleport is included: the plain attack's
    // 1.0 + 0.5 s is due around frame 90.
    EXPECT_NEAR(untilOver(give(left, c.kind, c.sub, c.value)), c.impact, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionImpact,
    ::testing::Values(
        // Teleport 5 × 0.2 s, then the strike's impact.
        ImpactCase{"plain_attack", kTageventComAtk, 0, 1, 1.0 + 0.5},
        ImpactCase{"skill_27", kTageventSkillAtk, 0, 27, 1.0 + 1.0},
        ImpactCase{"melee_weapon", kTageventWeaponAtk, 0, 1, 1.0 + 0.5},
        ImpactCase{"ranged_weapon", kTageventWeaponAtk, 1, 5, 0.5}, ImpactCase{"skill_6", kTageventSkillAtk, 0, 6, 1.8},
        ImpactCase{"skill_7", kTageventSkillAtk, 0, 7, 1.9}, ImpactCase{"skill_8", kTageventSkillAtk, 0, 8, 0.8},
        ImpactCase{"skill_9", kTageventSkillAtk, 0, 9, 1.0}, ImpactCase{"skill_10", kTageventSkillAtk, 0, 10, 1.1},
        ImpactCase{"skill_28", kTageventSkillAtk, 0, 28, 1.0}, ImpactCase{"dodge", kTageventDodge, 0, 0, 2.0},
        ImpactCase{"revive", kTageventRevive, 0, 0, 2.5},
        // The death ends with its fall: 9 frames of 0.1 s.
        ImpactCase{"death", kTageventDeath, 0, 0, 0.9}),
    [](const ::testing::TestParamInfo<ImpactCase>& info) { return std::string(info.param.name); });

// ---- Messages with nothing to play -------------------------------------------------------------

struct SilentCase {
    const char* name;
    int kind, sub, value;
    // True for a kind the fighter does not know. An unknown skill or weapon under a known kind is
    // passed over without this log line, and so is kTageventNone, which is therefore not 0.
    bool logsInvalid;
    friend void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }
};

class SilentMessage : public FighterTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentMessage, IsOverAtOnceSoTheFightGoesOn) {
    const SilentCase& c = GetParam();
    BaseAct* act = give(left, c.kind, c.sub, c.value);
    // A single frame must be enough. A message that never became over would hold up the step it
    // belongs to.
    frame();
    EXPECT_TRUE(act->over());
    EXPECT_EQ(left->queueSize(), 0u);
    EXPECT_EQ(left->getHeldWeapon(), 0);
    // logCount compares whole lines, so the log line must be exactly this text.
    EXPECT_EQ(logCount("kTageventInvalid"), c.logsInvalid ? 1 : 0);
    EXPECT_EQ(impactTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentMessage,
                         ::testing::Values(SilentCase{"kind_none", kTageventNone, 0, 0, false},
                                           SilentCase{"kind_42", 42, 0, 0, true}, SilentCase{"kind_0", 0, 0, 0, true},
                                           SilentCase{"kind_negative", -3, 0, 0, true},
                                           SilentCase{"skill_11", kTageventSkillAtk, 0, 11, false},
                                           SilentCase{"weapon_7_from_afar", kTageventWeaponAtk, 1, 7, false},
                                           SilentCase{"weapon_7_up_close", kTageventWeaponAtk, 0, 7, false},
                                           SilentCase{"weapon_minus_3_up_close", kTageventWeaponAtk, 0, -3, false}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// ---- The held weapon ---------------------------------------------------------------------------

TEST_F(FighterTest, ThrowsTheHeldWeaponBeforeTheNextAttackWhichPlaysOnce) {
    // Leaves the knife in hand; the first attack also raises ZOrder from its start value 50 to 51.
    playThrough(left, kTageventWeaponAtk, 0, 2);
    EXPECT_EQ(left->getHeldWeapon(), 2);
    EXPECT_EQ(left->getSprite()->inspectFrame(), "syxiaodao001.png"); // standing with the knife
    EXPECT_EQ(IFighter::ZOrder, 51);
    // The knife's timer may still hang on the layer, so the punch is judged by the difference. The
    // second count comes 4 s after the punch's impact and relies on the timer node staying there
    // after it has fired.
    const int timersBefore = impactTimers();

    // Drops the frames of the knife attack, so the searches below see only the throw and the
    // punch.
    shown.clear();
    playThrough(left, kTageventComAtk, 0, 1);
    EXPECT_EQ(left->getHeldWeapon(), 0);
    EXPECT_EQ(IFighter::ZOrder, 52);             // one attack, one raise
    EXPECT_EQ(impactTimers(), timersBefore + 1); // one impact: the punch
    // Gives the index of the first match, or shown.size() when the frame never appeared; the two
    // ASSERT_LT lines rule that out before the order is compared.
    auto first = [&](const std::string& name) { return std::find(shown.begin(), shown.end(), name) - shown.begin(); };
    const auto toss = first("renxiaoda01.png");
    const auto punch = first("chuquan1.png");
    ASSERT_LT(toss, static_cast<long>(shown.size()));
    ASSERT_LT(punch, static_cast<long>(shown.size()));
    EXPECT_LT(toss, punch);
    // The punch shows as one run of frames: it is not played a second time.
    int runs = 0;
    // A run starts where the frame appears and the entry before it differs: chuquan1, chuquan1,
    // chuquan2 counts as one, and a later return to chuquan1 would make it two.
    for (size_t i = 0; i < shown.size(); ++i)
        runs += shown[i] == "chuquan1.png" && (i == 0 || shown[i - 1] != "chuquan1.png");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(left->getSprite()->inspectFrame(), "shunyi001.png"); // empty hands again
}

TEST_F(FighterTest, AWeaponWithoutPicturesIsNotTakenInHand) {
    give(left, kTageventWeaponAtk, 0, 7);
    frame();
    EXPECT_EQ(left->getHeldWeapon(), 0);
    // The hurt picture depends on the weapon in hand, so it shows that the refused weapon left no
    // trace in the drawing either.
    give(left, kTageventHurt, 0, 5);
    frame();
    EXPECT_EQ(left->getSprite()->inspectFrame(), "shoushang001.png"); // the empty-hands hurt
}

TEST_F(FighterTest, TheSecondRunOfWeaponIdsPlaysTheSameWeapon) {
    playThrough(left, kTageventWeaponAtk, 0, 31);
    // The held id stays 31, as the message gave it; the stand and hurt frames check which pictures
    // it leads to.
    EXPECT_EQ(left->getHeldWeapon(), 31);
    EXPECT_EQ(left->getSprite()->inspectFrame(), "syzhuzi001.png");
    give(left, kTageventHurt, 0, 5);
    frame();
    EXPECT_EQ(left->getSprite()->inspectFrame(), "sszhuzi001.png");
}

// ---- Positions ---------------------------------------------------------------------------------

TEST_F(FighterTest, HomesAnchorsAndFlipsOfBothSides) {
    // Both homes mirror about a screen 480 wide: 75 becomes 480 - 75 = 405, and the life bar's 82
    // becomes 398. The anchors mirror too, so the position marks the left fighter's lower left
    // corner and the right one's lower right.
    EXPECT_EQ(left->getSprite()->position(), stage::Vec2(75, 200));
    EXPECT_EQ(left->getSprite()->anchorPoint(), stage::Vec2(0, 0));
    EXPECT_FALSE(left->getSprite()->isFlipX());
    EXPECT_EQ(right->getSprite()->position(), stage::Vec2(405, 200));
    EXPECT_EQ(right->getSprite()->anchorPoint(), stage::Vec2(1, 0));
    EXPECT_TRUE(right->getSprite()->isFlipX());
    EXPECT_EQ(left->getLifebar()->barSprite()->position(), stage::Vec2(82, 727));
    EXPECT_EQ(right->getLifebar()->barSprite()->position(), stage::Vec2(398, 727));
}

struct PositionCase {
    const char* name;
    int kind, sub, value;
    const char* frame; // the first frame of the animation to look at
    // In each row the two x values add up to 480 and y is the same, as in 229 + 251 for the melee
    // strike.
    stage::Vec2 leftAt, rightAt;
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class MirroredPosition : public FighterTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(MirroredPosition, TheRightFighterMirrorsTheLeftOne) {
    const PositionCase& c = GetParam();
    for (IFighter* fighter : {left, right}) {
        give(fighter, c.kind, c.sub, c.value);
        // Stops at the first frame that shows the picture, so the position is read before later
        // parts of the message can move the fighter.
        const double t = until([&] { return fighter->getSprite()->inspectFrame() == c.frame; });
        ASSERT_GE(t, 0) << c.frame;
        EXPECT_EQ(fighter->getSprite()->position(), fighter == left ? c.leftAt : c.rightAt);
        // 5 s let the left fighter finish and stand again before the right one gets the same
        // message.
        for (int i = 0; i < 300; ++i) frame();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirroredPosition,
    ::testing::Values(PositionCase{"weapon_1_melee", kTageventWeaponAtk, 0, 1, "chazij01.png", {229, 169}, {251, 169}},
                      PositionCase{
                          "weapon_1_return", kTageventWeaponAtk, 0, 1, "sychazi001.png", {75, 200}, {405, 200}},
                      PositionCase{"punch", kTageventComAtk, 0, 1, "chuquan1.png", {301, 200}, {179, 200}},
                      PositionCase{"skill_6", kTageventSkillAtk, 0, 6, "huoyu001.png", {52, 183}, {428, 183}},
                      PositionCase{"dodge", kTageventDodge, 0, 0, "shanbi001.png", {55, 200}, {425, 200}},
                      PositionCase{"death", kTageventDeath, 0, 0, "beida001.png", {15, 200}, {465, 200}}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST_F(FighterTest, TheWayBackFacesHomeAndTheStandFacesTheOpponent) {
    give(left, kTageventComAtk, 0, 1);
    // Waiting for a late punch frame first is needed because shunyi001.png also shows before the
    // punch; without it the next wait could end at once, ahead of the strike.
    ASSERT_GE(until([&] { return left->getSprite()->inspectFrame() == "chuquan9.png"; }), 0);
    ASSERT_GE(until([&] { return left->getSprite()->inspectFrame() == "shunyi001.png"; }), 0);
    EXPECT_TRUE(left->getSprite()->isFlipX()); // teleporting back, turned round
    // With no action left on the sprite the way back is over, and the flip and position belong to
    // the stand.
    ASSERT_GE(until([&] { return left->getSprite()->numberOfRunningActions() == 0; }), 0);
    EXPECT_FALSE(left->getSprite()->isFlipX());
    EXPECT_EQ(left->getSprite()->position(), stage::Vec2(75, 200));
}

TEST_F(FighterTest, DeathLeavesTheFighterDown) {
    BaseAct* death = give(right, kTageventDeath);
    ASSERT_GT(untilOver(death), 0);
    // Two more seconds give a wrong return to the stand pose time to show; the last of the nine
    // fall frames must still be there.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(right->getSprite()->inspectFrame(), "beida009.png");
    // The end of a death comes from its animation, so no impact timer is put on the layer.
    EXPECT_EQ(impactTimers(), 0);
}

// ---- Life --------------------------------------------------------------------------------------

TEST_F(FighterTest, HurtsTakeLifeAndPlayingDeadGivesOneBack) {
    // 500 - 30 - 70 = 400: the critical hurt takes its value as given, with no multiplier.
    playThrough(left, kTageventHurt, 0, 30);
    playThrough(left, kTageventCritHurt, 0, 70);
    EXPECT_EQ(left->getLifebar()->currentLife(), 400);
    playThrough(left, kTageventRevive);
    // The one point given back must reach both the number and the label.
    EXPECT_EQ(left->getLifebar()->currentLife(), 401);
    EXPECT_EQ(left->getLifebar()->label()->string(), "401/500");
}

// ---- Speed -------------------------------------------------------------------------------------

std::vector<float> Delays() {
    // The order must match IFighter::kDelayStartValues, since the speed test compares the two
    // index by index.
    return {IFighter::ACTION_DELAY01, IFighter::ACTION_DELAY02,  IFighter::ACTION_DELAY03,  IFighter::ACTION_DELAY04,
            IFighter::ACTION_DELAY05, IFighter::ACTION_DELAY06,  IFighter::ACTION_DELAY07,  IFighter::ACTION_DELAY08,
            IFighter::ACTION_DELAY09, IFighter::ACTION_DELAY010, IFighter::ACTION_DELAY011, IFighter::ACTION_DELAY012};
}

TEST_F(FighterTest, FastSpeedScalesEveryDelayOnceAndNormalSpeedRestoresThem) {
    IFighter::m_jiasu = 0.3f;
    IFighter::setJiaSu();
    // The second call must change nothing: the delays are worked out from the start values, not
    // from the current ones, which would give a factor of 0.09.
    IFighter::setJiaSu();
    std::vector<float> fast = Delays();
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(fast[i], IFighter::kDelayStartValues[i] * 0.3f) << i;
    IFighter::m_jiasu = 1.0f;
    IFighter::setJiaSu();
    std::vector<float> normal = Delays();
    // Compared exactly, because going back to normal speed must leave no rounding error from the
    // fast one.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(normal[i], IFighter::kDelayStartValues[i]) << i;
}

TEST_F(FighterTest, ANewSpeedReachesTheDelaysAtTheNextStandPose) {
    // Only the factor is set here, without setJiaSu(), so the delays still hold their old values
    // on the next line.
    IFighter::m_jiasu = 0.3f;
    EXPECT_EQ(IFighter::ACTION_DELAY07, 1.3f);
    BaseAct* hurt = give(left, kTageventHurt, 0, 1);
    EXPECT_NEAR(untilOver(hurt), 1.3, 2 * kFrame); // built before the stand: the old timing
    // The stand pose was reached before the hurt's impact and applied the factor on its way.
    EXPECT_FLOAT_EQ(IFighter::ACTION_DELAY07, 1.3f * 0.3f);
    BaseAct* next = give(left, kTageventHurt, 0, 1);
    // 1.3 * 0.3 = 0.39 s, around frame 23 instead of 78.
    EXPECT_NEAR(untilOver(next), 1.3 * 0.3, 2 * kFrame);
}

} // namespace
