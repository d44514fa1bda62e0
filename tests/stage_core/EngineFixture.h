// A clean director per test, and helpers to run frames on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include "stage/base/Log.h"
#include "stage/node/Director.h"

namespace stagetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        stage::Director::instance().reset();
    }
    void TearDown() override { stage::Director::instance().reset(); }

    // Runs n frames of 1/60 s.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) stage::Director::instance().mainLoop(1.0 / 60.0);
    }
    // Runs frames until `seconds` of virtual time have passed.
    static void advance(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
};

} // namespace stagetest
