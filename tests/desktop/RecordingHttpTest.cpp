// The driver's record of the network: requests as sent, completions as the game receives them.
#include <gtest/gtest.h>

#include "desktop/host/RecordingHttpClient.h"
#include "stage/base/MainQueue.h"
#include "stage/net/FakeHttpClient.h"

using kav::desktop::NetEvent;
using kav::desktop::RecordingHttpClient;

namespace {

// Checks packet field reading and the recorder that wraps another HTTP client. A post is recorded
// as a request at once; a reply given by the fake waits in the main queue, and only draining that
// queue runs the game's callback and records the completion. Taking the events also empties the
// record, so each take shows what happened since the last one.
TEST(PacketField, ReadsSignedBigEndianAndRefusesShortBodies) {
    // Offset 2 picks the bytes 03 E9, which is 3 * 256 + 233 = 1001.
    EXPECT_EQ(kav::desktop::packetField16({0, 8, 0x03, 0xE9}, 2), 1001);
    EXPECT_EQ(kav::desktop::packetField16({0, 8, 0xFF, 0xFE}, 2), -2);
    EXPECT_EQ(kav::desktop::packetField16({0, 8, 0x03}, 2), std::nullopt);
    EXPECT_EQ(kav::desktop::toHex({0x00, 0xAB, 0x7f}), "00ab7f");
}

class RecordingHttpTest : public ::testing::Test {
protected:
    // Must be declared before the recorder, whose initializer uses it; members are built in
    // declaration order.
    std::shared_ptr<stage::FakeHttpClient> fake = std::make_shared<stage::FakeHttpClient>();
    RecordingHttpClient recorder{fake};
    int delivered = 0;

    void send(std::vector<uint8_t> body) {
        recorder.post({"http://127.0.0.1:9/x", std::move(body), "t", 5},
                      [this](const stage::HttpResponse&) { ++delivered; });
    }
};

TEST_F(RecordingHttpTest, CompletionsAreRecordedWhenTheGameReceivesThem) {
    send({0, 8, 0, 11, 0, 0, 0, 0});
    ASSERT_EQ(recorder.pending(), 1);
    auto sent = recorder.takeEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, NetEvent::Kind::Request);
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/x");
    EXPECT_EQ(sent[0].command, 11);

    // In the reply, bytes 2 and 3 hold the command (12) and bytes 4 and 5 the status (3).
    fake->respondOldest(stage::FakeHttpClient::ok({0, 8, 0, 12, 0, 3, 0, 0}));
    EXPECT_TRUE(recorder.takeEvents().empty()) << "nothing reached the game yet";
    stage::MainQueue::instance().drain();
    EXPECT_EQ(delivered, 1);
    auto done = recorder.takeEvents();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].kind, NetEvent::Kind::Completion);
    EXPECT_EQ(done[0].code, 0);
    EXPECT_EQ(done[0].http, 200);
    EXPECT_EQ(done[0].command, 12);
    EXPECT_EQ(done[0].status, 3);
    EXPECT_EQ(recorder.pending(), 0);
}

// Both failures share code 2; the http field tells them apart, being 0 when no reply came. A body
// of one byte is too short for a command or status, so both stay empty.
TEST_F(RecordingHttpTest, FailuresAreCodeTwo) {
    struct Case {
        stage::HttpResponse response;
        long http;
    };
    const Case cases[] = {
        {stage::FakeHttpClient::transportFailure(), 0},
        {stage::FakeHttpClient::httpError(500, {1}), 500},
    };
    for (const Case& c : cases) {
        send({1});
        // Throws away the request event, leaving the completion as the single event checked below.
        recorder.takeEvents();
        fake->respondOldest(c.response);
        stage::MainQueue::instance().drain();
        auto done = recorder.takeEvents();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].code, 2);
        EXPECT_EQ(done[0].http, c.http);
        EXPECT_EQ(done[0].command, std::nullopt);
        EXPECT_EQ(done[0].status, std::nullopt);
    }
}

} // namespace
