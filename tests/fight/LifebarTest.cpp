// The life bar's numbers and scale on the virtual clock, and the effects' damage numbers.
#include "FightTestSupport.h"
#include "scenes/fight/BaseBuffer.h"
#include "scenes/fight/BuffersMgr.h"
#include "scenes/fight/Lifebar.h"

#include <climits>
#include <ostream>
#include <string>

namespace {

using fighttest::kFrame;

// The damage goes to setLife unchanged, so a positive value takes life and a negative one heals.
// The expected time is the life change divided by the full life, limited to the life there was: 58
// of 208 takes 58/208, about 0.28 seconds, while 150 from a bar of 100 takes 100/100, one second.
// Healing 1 at full life leaves the scale at 1 but still takes 1/100 second. With a full life of
// zero or less, nothing runs.
struct LifeCase {
    const char* name;
    int full;
    int damage;
    const char* label; // after the change
    float scale;       // the bar's x scale once the change is shown
    double seconds;    // how long the bar takes to get there
    friend void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }
};

class LifebarChange : public fighttest::FightTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifebarChange, ShowsTheNewLifeAndScalesTheBarOverTheChange) {
    const LifeCase& c = GetParam();
    stage::RefPtr<Lifebar> bar = stage::makeRef<Lifebar>(layer, c.full, 124, stage::Vec2(82, 727));
    bar->setLife(c.damage);
    // No frame has run since setLife, so the text has to change at once, while the scale follows
    // over time.
    EXPECT_EQ(bar->label()->string(), c.label);
    stage::Sprite* sprite = bar->barSprite();
    // Frames until the scale stops changing; it must end where it should, about when it should.
    double t = 0;
    // The running actions are checked before a frame is counted, so a bar that starts no action
    // leaves t at 0, as the cases without full life expect. The limit of 600 frames turns an
    // endless action into a failed check instead of a hanging test.
    for (int i = 0; i < 600 && sprite->numberOfRunningActions() > 0; ++i) {
        frames(1);
        t += kFrame;
    }
    // Time is counted in whole frames, so the end can be seen up to a frame late; two frames of
    // tolerance absorb that.
    EXPECT_NEAR(t, c.seconds, 2 * kFrame);
    EXPECT_FLOAT_EQ(sprite->scaleX(), c.scale);
    EXPECT_FLOAT_EQ(sprite->scaleY(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifebarChange,
    ::testing::Values(LifeCase{"damage", 208, 58, "150/208", 150.0f / 208, 58.0 / 208},
                      // More damage than life: 0 is shown, and the bar shrinks over the life there was.
                      LifeCase{"more_than_left", 100, 150, "0/100", 0, 1.0},
                      LifeCase{"heal_at_full", 100, -1, "100/100", 1, 0.01},
                      LifeCase{"full_life_zero", 0, 5, "0/0", 0, 0},
                      LifeCase{"full_life_negative", -10, 5, "0/-10", 0, 0},
                      LifeCase{"full_life_zero_healed", 0, -1, "0/0", 0, 0}),
    [](const ::testing::TestParamInfo<LifeCase>& info) { return std::string(info.param.name); });

class EffectsTest : public fighttest::FightTest {};

// The bars differ in full life and x. The one at x 82 is anchored at its left edge and the one at
// 398 at its right. Each label sits 62, half of 124, inward: 82 + 62 = 144 and 398 - 62 = 336.
TEST_F(EffectsTest, LifebarsGrowAwayFromTheScreenEdge) {
    stage::RefPtr<Lifebar> leftBar = stage::makeRef<Lifebar>(layer, 506, 124, stage::Vec2(82, 727));
    stage::RefPtr<Lifebar> rightBar = stage::makeRef<Lifebar>(layer, 208, 124, stage::Vec2(398, 727));
    EXPECT_EQ(leftBar->barSprite()->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_EQ(leftBar->label()->position(), stage::Vec2(144, 727));
    EXPECT_EQ(leftBar->label()->string(), "506/506");
    EXPECT_EQ(rightBar->barSprite()->anchorPoint(), stage::Vec2(1, 0.5f));
    EXPECT_EQ(rightBar->label()->position(), stage::Vec2(336, 727));
    EXPECT_EQ(rightBar->barSprite()->zOrder(), 500);
}

// No life change and no frame comes before the checks, so the constructor itself has to handle the
// full life of 0, for which a ratio of life to full life has no value.
TEST_F(EffectsTest, ALifebarWithoutFullLifeIsEmptyFromTheStart) {
    stage::RefPtr<Lifebar> bar = stage::makeRef<Lifebar>(layer, 0, 124, stage::Vec2(82, 727));
    EXPECT_EQ(bar->barSprite()->scaleX(), 0);
    EXPECT_EQ(bar->label()->string(), "0/0");
}

struct NumberCase {
    int value;
    const char* text;
};

TEST_F(EffectsTest, DamageNumbersShowTheColonAndTheAbsoluteValue) {
    // INT_MIN is the hard case: its absolute value, 2147483648, is one more than an int can hold,
    // so negating it as an int would overflow.
    const NumberCase cases[] = {{58, ":58"}, {0, ":0"}, {-7, ":7"}, {INT_MAX, ":2147483647"}, {INT_MIN, ":2147483648"}};
    for (const NumberCase& c : cases) EXPECT_EQ(BloodBuffer::textFor(c.value), c.text) << c.value;
}

TEST_F(EffectsTest, TheEffectSetHoldsTwelveEffects) {
    BuffersMgr set(layer);
    for (int tag = 1; tag <= 12; ++tag) {
        BaseBuffer* buffer = set.getBuffer(static_cast<tagbuffer>(tag));
        // The lines below dereference the buffer, so a missing one has to end the test here.
        ASSERT_NE(buffer, nullptr) << tag;
        EXPECT_EQ(buffer->tag(), tag);
        EXPECT_FALSE(buffer->alive()) << tag;
        // Tags 11 and 12 must be damage numbers and tags 1 to 10 must not; comparing the two
        // booleans checks both directions.
        EXPECT_EQ(dynamic_cast<BloodBuffer*>(buffer) != nullptr, tag >= 11) << tag;
    }
    EXPECT_EQ(set.getBuffer(static_cast<tagbuffer>(13)), nullptr);
    EXPECT_EQ(set.getBuffer(static_cast<tagbuffer>(0)), nullptr);
    set.active(static_cast<tagbuffer>(13), {0, 0}, 1); // unknown tags do nothing
    set.destroy(static_cast<tagbuffer>(13));
}

TEST_F(EffectsTest, ADamageNumberRisesAHundredPointsAndGoes) {
    BuffersMgr set(layer);
    // static_cast checks nothing at run time, so this holds only as long as the set keeps a
    // BloodBuffer under this tag.
    auto* number = static_cast<BloodBuffer*>(set.getBuffer(kBufferCritNumber));
    ASSERT_NE(number->label(), nullptr);
    set.active(kBufferCritNumber, {110, 320}, -132);
    EXPECT_TRUE(number->alive());
    EXPECT_EQ(number->label()->string(), ":132");
    EXPECT_EQ(number->label()->glyphCount(), 4); // the colon has a glyph too
    // The rise of 100 points takes 48 frames, so after 24 the label should be near 320 + 50 = 370.
    frames(24);
    EXPECT_TRUE(number->alive());
    EXPECT_NEAR(number->label()->position().y, 320 + 100 * 24 / 48.0, 3);
    // This makes 49 frames, one past the end of the rise. The label keeps its last position, 320 +
    // 100 = 420, after the effect stops being alive.
    frames(25);
    EXPECT_FALSE(number->alive());
    EXPECT_EQ(number->label()->position(), stage::Vec2(110, 420));
}

struct PopCase {
    tagbuffer tag;
    double lasts; // seconds until it hides
};

TEST_F(EffectsTest, PictureEffectsPopAndHide) {
    BuffersMgr set(layer);
    // The effects share one set and run one after another, each looped until it is no longer alive
    // or the time limit is reached.
    for (PopCase c : {PopCase{kBufferSkill8, 1.5}, PopCase{kBufferComAtk, 1.5}, PopCase{kBufferDodge, 1.0},
                      PopCase{kBufferRevive, 1.0}}) {
        BaseBuffer* effect = set.getBuffer(c.tag);
        ASSERT_NE(effect->sprite(), nullptr) << c.tag;
        set.active(c.tag, {240, 400}, 0);
        EXPECT_EQ(effect->sprite()->position(), stage::Vec2(240, 400));
        frames(30);
        EXPECT_NEAR(effect->sprite()->scaleX(), 1.2f, 0.02f) << c.tag;
        // The 30 frames already run count as half a second, so t measures from the call to active,
        // as the expected durations do.
        double t = 0.5;
        while (effect->alive() && t < 5) {
            frames(1);
            t += kFrame;
        }
        EXPECT_NEAR(t, c.lasts, 2 * kFrame) << c.tag;
    }
}

} // namespace
