// The test double for HTTP: requests are kept byte for byte, answers go out when and as the test says.
#include "stage/net/FakeHttpClient.h"

#include "stage/base/MainQueue.h"

#include <gtest/gtest.h>

namespace {

using stage::FakeHttpClient;
using stage::HttpResponse;

// Posts requests to the fake client, answers them by index or oldest first, and checks what the
// completions receive. respond() and respondOldest() queue the completion on the main queue, while
// respondNow() runs it directly. That queue is shared by the whole process, so each test drains it
// first to keep earlier work out of its counts.
TEST(FakeHttpClient, RecordsRequestsAndAnswersThemInAnyOrder) {
    stage::MainQueue::instance().drain();
    FakeHttpClient http;
    std::vector<std::pair<std::string, HttpResponse>> answers;
    // The name is captured by value because the argument of keep is gone by the time the
    // completion runs.
    auto keep = [&](std::string who) { return [&, who](const HttpResponse& r) { answers.emplace_back(who, r); }; };

    http.post({"http://a/login", {0x00, 0x0D, 0x00, 0xC8}, "200", 30}, keep("first"));
    http.post({"http://a/list", {0x01}, "300", 5}, keep("second"));
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.requests()[0].request.url, "http://a/login");
    EXPECT_EQ(http.requests()[0].request.body, (std::vector<uint8_t>{0x00, 0x0D, 0x00, 0xC8}));
    EXPECT_EQ(http.lastRequest()->tag, "300");
    EXPECT_EQ(http.unanswered(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(http.pending(), 2);

    // respond() goes through the main queue like the real client: nothing runs before the drain.
    EXPECT_TRUE(http.respond(1, FakeHttpClient::ok({0xAB, 0x00})));
    EXPECT_TRUE(answers.empty());
    // Answering takes a request off the unanswered list, but pending() counts it until its
    // completion has run: still 2 here, 1 after the drain.
    EXPECT_EQ(http.pending(), 2);
    EXPECT_EQ(http.oldestUnanswered(), 0u);
    stage::MainQueue::instance().drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, "second");
    EXPECT_TRUE(answers[0].second.succeeded);
    EXPECT_EQ(answers[0].second.httpStatus, 200);
    EXPECT_EQ(answers[0].second.body, (std::vector<uint8_t>{0xAB, 0x00}));
    // ok() was given only a body, so the tag was filled in from the request.
    EXPECT_EQ(answers[0].second.tag, "300");
    EXPECT_EQ(http.pending(), 1);

    // respondNow() runs inside the call; an answered request cannot be answered again.
    EXPECT_TRUE(http.respondNow(0, FakeHttpClient::transportFailure()));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].second.succeeded);
    EXPECT_EQ(answers[1].second.httpStatus, 0);
    EXPECT_NE(answers[1].second.errorText, "");
    EXPECT_EQ(http.pending(), 0);
    EXPECT_FALSE(http.respond(0, FakeHttpClient::ok({})));
    // Index 7 was never posted. This, a second answer and an empty list all return false instead
    // of failing.
    EXPECT_FALSE(http.respond(7, FakeHttpClient::ok({})));
    EXPECT_FALSE(http.respondOldest(FakeHttpClient::ok({})));
    EXPECT_TRUE(http.unanswered().empty());
}

TEST(FakeHttpClient, ACompletionPostedBeforeTheClientIsGoneStillRunsSafely) {
    stage::MainQueue::instance().drain();
    int runs = 0;
    HttpResponse seen;
    {
        // The inner scope destroys the client while the completion is still queued. The completion
        // writes to runs and seen, so both live outside it.
        FakeHttpClient http;
        http.post({"u", {}, "9", 30}, [&](const HttpResponse& r) {
            ++runs;
            seen = r;
        });
        EXPECT_TRUE(http.respondOldest(FakeHttpClient::httpError(500, {'x'})));
    }
    stage::MainQueue::instance().drain();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(seen.succeeded);
    EXPECT_EQ(seen.httpStatus, 500);
    EXPECT_EQ(seen.errorText, "HTTP 500");
    EXPECT_EQ(seen.tag, "9");
}

} // namespace
