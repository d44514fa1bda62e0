// The libcurl client against a real HTTP server on loopback: answers, HTTP errors, refused
// connections and time-outs all come back once, on the main thread, and pending() tracks them.
#include "stage/net/CurlHttpClient.h"

#include "stage/base/MainQueue.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the main queue until `done` holds or a generous real-time limit passes.
bool drainUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        stage::MainQueue::instance().drain();
        std::this_thread::sleep_for(1ms); // poll interval while the worker talks to the server
    }
    return true;
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                receivedBody_ = req.body;
                receivedHeaders_.clear();
                for (const auto& header : req.headers) receivedHeaders_.insert(lowerCase(header.first));
            }
            // The answer carries every byte value, zeros included.
            std::string body = "got:" + req.body;
            body += std::string("\0\xff", 2);
            res.set_content(body, "application/octet-stream");
        });
        server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        server_.Post("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 << 20, 'x'), "application/octet-stream");
        });
        server_.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            releaseSlow_.wait_for(lock, 30s, [this] { return slowReleased_; });
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slowReleased_ = true;
        }
        releaseSlow_.notify_all();
        server_.stop();
        thread_.join();
        stage::MainQueue::instance().drain();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Posts one request and drives the main queue until its completion ran; checks it ran once,
    // on this (the main) thread.
    stage::HttpResponse exchange(stage::HttpClient& client, stage::HttpRequest request) {
        std::optional<stage::HttpResponse> answer;
        int calls = 0;
        const auto mainThread = std::this_thread::get_id();
        client.post(std::move(request), [&](const stage::HttpResponse& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++calls;
            answer = r;
        });
        EXPECT_FALSE(answer.has_value()); // never inside post()
        EXPECT_TRUE(drainUntil([&] { return client.pending() == 0; }));
        EXPECT_EQ(calls, 1);
        return answer.value_or(stage::HttpResponse{});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable releaseSlow_;
    bool slowReleased_ = false;
    std::string receivedBody_;
    std::set<std::string> receivedHeaders_;
};

TEST_F(HttpClientTest, OutcomesOfAnExchange) {
    struct Case {
        const char* what;
        std::string url;
        double timeout;
        bool succeeded;
        long status;
        std::string body;
        std::string errorContains;
    } cases[] = {
        {"ok answer", url("/echo"), 10, true, 200,
         std::string("got:\x00\x0d\x00\xc8 ab", 11) + std::string("\0\xff", 2), ""},
        {"server error", url("/fail"), 10, false, 500, "broken", "HTTP 500"},
        {"redirect is not followed", url("/moved"), 10, false, 302, "", "HTTP 302"},
        {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/x", 10, false, 0, "", "onnect"},
        {"slow server beyond the timeout", url("/slow"), 0.3, false, 0, "", "timed out"},
        {"no address", "", 10, false, 0, "", ""},
        {"another protocol", "file:///etc/passwd", 10, false, 0, "", ""},
        {"an answer larger than allowed", url("/huge"), 10, false, 200, "", "answer larger than 1048576 bytes"},
    };
    stage::CurlHttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stage::HttpRequest request;
        request.url = c.url;
        request.body = {0x00, 0x0D, 0x00, 0xC8, ' ', 'a', 'b'};
        request.tag = "200";
        request.timeoutSeconds = c.timeout;
        stage::HttpResponse r = exchange(client, request);
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.httpStatus, c.status);
        EXPECT_EQ(r.tag, "200");
        if (c.succeeded) {
            EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body);
            EXPECT_EQ(r.errorText, "");
        } else {
            EXPECT_NE(r.errorText, "");
            EXPECT_NE(r.errorText.find(c.errorContains), std::string::npos) << r.errorText;
        }
        if (c.status == 500) {
            EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(receivedBody_, std::string("\x00\x0d\x00\xc8 ab", 7));
    // Only what HTTP itself needs goes with the body: no content type, no Accept, no Expect.
    for (const char* added : {"content-type", "accept", "expect", "user-agent"})
        EXPECT_EQ(receivedHeaders_.count(added), 0u) << added;
    EXPECT_EQ(receivedHeaders_.count("content-length"), 1u);
    EXPECT_EQ(receivedHeaders_.count("host"), 1u);
}

TEST_F(HttpClientTest, PendingCountsUntilTheCompletionHasRun) {
    stage::CurlHttpClient client;
    int completions = 0;
    int pendingInside = -1;
    client.post({url("/echo"), {1, 2, 3}, "a", 10}, [&](const stage::HttpResponse&) {
        ++completions;
        pendingInside = client.pending();
    });
    EXPECT_EQ(client.pending(), 1);

    // The answer has arrived and waits in the main queue: still pending until it runs.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (stage::MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(stage::MainQueue::instance().pending(), 0u);
    EXPECT_EQ(client.pending(), 1);
    EXPECT_EQ(completions, 0);

    stage::MainQueue::instance().drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(pendingInside, 1); // the running completion still counts
    EXPECT_EQ(client.pending(), 0);
}

TEST_F(HttpClientTest, AFastAnswerIsNotHeldUpByASlowOne) {
    stage::CurlHttpClient client;
    std::vector<std::string> order;
    client.post({url("/slow"), {}, "slow", 20}, [&](const stage::HttpResponse& r) { order.push_back(r.tag); });
    client.post({url("/echo"), {}, "fast", 20}, [&](const stage::HttpResponse& r) { order.push_back(r.tag); });
    ASSERT_TRUE(drainUntil([&] { return order.size() == 1; }));
    EXPECT_EQ(order[0], "fast");
    EXPECT_EQ(client.pending(), 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slowReleased_ = true;
    }
    releaseSlow_.notify_all();
    ASSERT_TRUE(drainUntil([&] { return client.pending() == 0; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(HttpClientTest, DestroyingTheClientIsSafeWithWorkInFlight) {
    int completions = 0;
    {
        stage::CurlHttpClient client;
        client.post({url("/echo"), {}, "done", 10}, [&](const stage::HttpResponse&) { ++completions; });
        // Wait until this answer sits in the main queue, then leave a slow one in flight.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (stage::MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        client.post({url("/slow"), {}, "dropped", 30}, [&](const stage::HttpResponse&) { ++completions; });
    }                                     // joins the worker without waiting for the slow server
    stage::MainQueue::instance().drain(); // the posted completion still runs, touching nothing freed
    EXPECT_EQ(completions, 1);
}

// A client that opens its library later holds what is posted until then, sends it once opened,
// and is destroyed cleanly if it never was.
TEST_F(HttpClientTest, AClientOpenedLaterSendsWhatWaitedOnlyOnceOpened) {
    int completions = 0;
    {
        stage::CurlHttpClient never(stage::CurlHttpClient::Opening::Later);
        never.post({url("/echo"), {9}, "never", 10}, [&](const stage::HttpResponse&) { ++completions; });
        EXPECT_EQ(never.pending(), 1);
    } // nothing was sent, and nothing hangs
    stage::MainQueue::instance().drain();
    EXPECT_EQ(completions, 0);

    stage::CurlHttpClient client(stage::CurlHttpClient::Opening::Later);
    std::vector<std::string> tags;
    client.post({url("/echo"), {1, 2}, "first", 10}, [&](const stage::HttpResponse& r) {
        EXPECT_TRUE(r.succeeded) << r.errorText;
        tags.push_back(r.tag);
    });
    stage::MainQueue::instance().drain();
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(client.pending(), 1);

    client.open();
    client.open(); // once is enough
    client.post({url("/echo"), {3}, "second", 10}, [&](const stage::HttpResponse& r) { tags.push_back(r.tag); });
    ASSERT_TRUE(drainUntil([&] { return client.pending() == 0; }));
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{"first", "second"}));
}

} // namespace
