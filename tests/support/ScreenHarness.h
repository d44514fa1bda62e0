// Runs one real screen in the real director on the virtual clock, with the compiled assets, a
// key/value store and a secret key in a temporary folder, a recording host, and a fake HTTP client
// that captures the exact request bytes and answers with bytes the test chooses. The rig itself is
// in ScreenRig.h; this adds the test framework's checks.
#pragma once
#include <gtest/gtest.h>

#include "support/ScreenRig.h"

namespace entrytest {

class ScreenTest : public ::testing::Test, public ScreenRig {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(setUpRig(&why)) << why;
    }
    void TearDown() override { tearDownRig(); }

    // A tap at the centre of the node's world rectangle.
    static void tap(const stage::Node* node) { ASSERT_TRUE(ScreenRig::tap(node)) << "no node to tap"; }
    // Answers the oldest waiting request with these bytes and runs the frame that delivers it.
    void answer(std::vector<uint8_t> bytes) {
        ASSERT_TRUE(ScreenRig::answer(std::move(bytes))) << "no request is waiting";
    }
    void answer(Answer& a) { answer(a.bytes()); }
    void answer(Answer&& a) { answer(a.bytes()); }
    void failTransport() { ASSERT_TRUE(ScreenRig::failTransport()) << "no request is waiting"; }
    // Draws the running scene and writes it to KAV_BINARY_DIR/screens/<name>.png (or the temp folder).
    std::string shoot(const std::string& name) {
        std::string why;
        std::string path = shootRig(name, &why);
        EXPECT_FALSE(path.empty()) << why;
        return path;
    }
};

} // namespace entrytest
