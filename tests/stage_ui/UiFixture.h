// A running scene on the virtual clock and finger gestures through the real touch dispatch.
#pragma once
#include <gtest/gtest.h>

#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/ui/TextInput.h"
#include "stage_core/EngineFixture.h"

namespace uitest {

class UiTest : public stagetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        stage::TextInput::setFocusListener({});
        scene = stage::Scene::create();
        stage::Director::instance().runWithScene(scene.get());
        frames(1);
    }
    void TearDown() override {
        scene = stage::RefPtr<stage::Scene>();
        EngineTest::TearDown();
        EXPECT_EQ(stage::TextInput::focused(), nullptr) << "a target kept the focus after leaving the stage";
    }

    static stage::TouchDispatcher& touches() { return stage::Director::instance().touchDispatcher(); }
    // Finger down and up at one point.
    static void tap(stage::Vec2 p) {
        touches().touchBegan(0, p);
        touches().touchEnded(0, p);
    }
    // Finger down at `from`, `steps` moves in a straight line to `to`, finger up there.
    static void drag(stage::Vec2 from, stage::Vec2 to, int steps) {
        touches().touchBegan(0, from);
        for (int i = 1; i <= steps; ++i) touches().touchMoved(0, from + (to - from) * (float(i) / float(steps)));
        touches().touchEnded(0, to);
    }

    stage::RefPtr<stage::Scene> scene;
};

} // namespace uitest
