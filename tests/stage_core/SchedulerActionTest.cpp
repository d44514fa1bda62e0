// Timers and actions on the virtual clock.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Scene.h"

using namespace stage;

namespace {

// Runs timers and actions against a virtual clock and counts what reaches a probe node. Time
// passes only when a test runs frames, so the moment a call is due can be checked to the frame.
// The fixture puts one probe on a running scene, and tests add further probes where they need a
// second target.
class Probe : public Node {
public:
    static Probe* create() { return createObject<Probe>(); }
    void tick(float) {
        ++ticks;
        firedAt.push_back(Director::instance().totalTime());
    }
    void called() {
        ++calls;
        calledAt = Director::instance().totalTime();
    }
    void update(float) override { ++updates; }
    int ticks = 0, calls = 0, updates = 0;
    double calledAt = -1;
    std::vector<double> firedAt;
};

class SchedulerActionTest : public stagetest::EngineTest {
protected:
    // The base set-up resets the director, so it must come before the scene is started. The frame
    // then makes the scene running, and the probe added afterwards is on the stage from the
    // beginning.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::instance().runWithScene(scene.get());
        frames(1);
        probe = Probe::create();
        scene->addChild(probe);
    }
    RefPtr<Scene> scene;
    // Borrowed: the scene's child list owns the probe, so the pointer must not be used once the
    // probe has been removed.
    Probe* probe = nullptr;
};

TEST_F(SchedulerActionTest, IntervalTimerOfTwentySecondsFiresOnceAfterTwentySeconds) {
    probe->schedule(timerHandler(&Probe::tick), 20);
    // Comes to 1194 frames. The next 6 make 1200, which is exactly 20 s, so the timer must fire
    // within that last step and not before.
    advance(19.9);
    EXPECT_EQ(probe->ticks, 0);
    advance(0.1);
    EXPECT_EQ(probe->ticks, 1);
    advance(19.9);
    EXPECT_EQ(probe->ticks, 1);
    advance(0.1);
    EXPECT_EQ(probe->ticks, 2);
}

TEST_F(SchedulerActionTest, OneShotAndRepeatCounts) {
    probe->scheduleOnce(timerHandler(&Probe::tick), 1.0f);
    advance(10);
    EXPECT_EQ(probe->ticks, 1);
    Probe* other = Probe::create();
    scene->addChild(other);
    // The count argument gives repeats after the first firing, so 2 means three calls, spaced 0.5
    // s apart and with no extra delay.
    other->schedule(timerHandler(&Probe::tick), 0.5f, 2, 0); // first + two repeats
    advance(10);
    EXPECT_EQ(other->ticks, 3);
}

TEST_F(SchedulerActionTest, AOneShotFiresOnTheFrameThatReachesItsDelayDespiteRounding) {
    // Three steps of 0.1 s sum to just below 0.3 in single precision; the third frame still fires.
    probe->scheduleOnce(timerHandler(&Probe::tick), 0.3f);
    for (int frame = 1; frame <= 3; ++frame) {
        // Calls the loop directly, because the fixture's helpers always step by 1/60 s.
        Director::instance().mainLoop(0.1);
        EXPECT_EQ(probe->ticks, frame == 3 ? 1 : 0) << "frame " << frame;
    }
}

TEST_F(SchedulerActionTest, FadeThenCallBackCallsOnceAtTwoSeconds) {
    probe->runAction(Sequence::create({FadeOut::create(2), CallFunc::create(probe, callHandler(&Probe::called))}));
    // Rounds to 119 frames, and the 0.01 s below to one more. Frame 120 completes the 2 s, and the
    // fade's end and the call both land on it.
    advance(1.99);
    EXPECT_EQ(probe->calls, 0);
    advance(0.01);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->opacity(), 0);
    advance(5);
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(SchedulerActionTest, RepeatForeverKeepsGoingAndRepeatStops) {
    probe->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create(probe, callHandler(&Probe::called))})));
    advance(5);
    // 5 s hold ten rounds of 0.5 s. An instant action takes no time of its own, so the rounds do
    // not drift apart.
    EXPECT_EQ(probe->calls, 10);
    Probe* other = Probe::create();
    scene->addChild(other);
    other->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create(other, callHandler(&Probe::called))}), 3));
    advance(5);
    EXPECT_EQ(other->calls, 3);
    // The three rounds are over after 0.75 s, and a finished action is taken off its node.
    EXPECT_EQ(other->numberOfRunningActions(), 0);
}

TEST_F(SchedulerActionTest, MoveScaleAndSpawnReachTheirTargets) {
    probe->runAction(Spawn::create({MoveTo::create(1, {100, 50}), ScaleTo::create(0.5f, 3)}));
    // Both actions start together, each with its own length: the scaling is complete while the
    // move is half way. The tolerance of 1 allows for a frame's travel of about 1.7 being slightly
    // off.
    advance(0.5);
    EXPECT_NEAR(probe->position().x, 50, 1);
    EXPECT_FLOAT_EQ(probe->scale(), 3);
    advance(0.5);
    EXPECT_EQ(probe->position(), Vec2(100, 50));
}

TEST_F(SchedulerActionTest, TimersOfARemovedNodeStopAndADeadTargetIsNeverCalled) {
    probe->schedule(timerHandler(&Probe::tick), 0.1f);
    probe->scheduleUpdate();
    probe->runAction(Sequence::create({DelayTime::create(1), CallFunc::create(probe, callHandler(&Probe::called))}));
    advance(0.5);
    int ticks = probe->ticks;
    EXPECT_GT(ticks, 0);
    // The frames above have emptied the pool, so the scene's reference is the last one.
    probe->removeFromParent(); // with clean-up; the probe dies at once
    // Counts both the interval timer and the per-frame update, so clean-up must have removed the
    // two of them.
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 0u);
    advance(2); // would crash under the sanitizer if anything reached the dead probe

    // A call-back whose target died without clean-up is skipped.
    Probe* runner = Probe::create();
    scene->addChild(runner);
    Probe* victim = Probe::create();
    victim->retain();
    runner->runAction(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create(victim, callHandler(&Probe::called))}));
    // Retain and release cancel out, leaving the pool's reference, which ends with the first
    // frame. The call is due only at 0.5 s, long after that.
    victim->release();
    advance(1);
    // Skipping the call must still let the sequence finish, not leave it running on its node.
    EXPECT_EQ(runner->numberOfRunningActions(), 0);
}

TEST_F(SchedulerActionTest, TimersPauseOffStageAndResumeOnStage) {
    RefPtr<Probe> offstage(Probe::create());
    // An interval of 0 fires on every frame. The node has no parent yet, so the RefPtr alone keeps
    // it alive through the next second.
    offstage->schedule(timerHandler(&Probe::tick), 0);
    advance(1);
    EXPECT_EQ(offstage->ticks, 0);
    scene->addChild(offstage.get());
    advance(1);
    // One second on the stage is 60 frames and 60 ticks: the second spent off the stage is not
    // made up.
    EXPECT_EQ(offstage->ticks, 60);
}

} // namespace
