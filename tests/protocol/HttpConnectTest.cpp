// The transport: the request it puts on the wire, each answer delivered to the screen that sent its
// request, screens that are gone before their answer, refused packets, and a real exchange with
// a loopback HTTP server.
#include "ProtocolTestUtil.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "data/UserInfo.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlHttpClient.h"
#include "stage/net/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Holds copies of what the callback saw, so the tests never need the package after the callback
// has returned.
struct Delivery {
    int code;
    // Tells a missing package from one whose fields read as zero; the fields below are zero or
    // empty in both cases.
    bool hasPackage;
    short command;
    short status;
    std::string firstField;
};

// Stands in for a game screen. It is reference counted, so a test can drop it while a request is
// still open.
class Screen : public stage::Ref {
public:
    void httpResponseCallback(int code, RecvPackage* package) {
        Delivery d{code, package != nullptr, 0, 0, ""};
        if (package) {
            d.command = package->GetCommand();
            d.status = package->GetStatus();
            // Takes the first field behind the header. For an answer without one this is a failed
            // read, which gives an empty string.
            d.firstField = package->GetBuffer()->GetString();
        }
        deliveries.push_back(d);
        if (sendAgain) {
            // Cleared before sending, so that one callback sends one more request; otherwise each
            // answer would start another.
            sendAgain = false;
            auto* p = new SendPackage(64, kEndianBig);
            p->SetCommand(201);
            HttpConnect::getInstance()->send(p, this, httpResponseHandler(&Screen::httpResponseCallback));
        }
    }
    std::vector<Delivery> deliveries;
    bool sendAgain = false;
};

// Builds an answer with the class used for requests, as both have the same header. Without a field
// it is just the header.
std::vector<uint8_t> Answer(short command, short status, const char* field = nullptr) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(command);
    p.SetStatus(status);
    if (field) p.GetBuffer()->Write(field);
    unsigned char* data = p.GetData();
    // The two pointers select the vector's range constructor, which copies the bytes before the
    // package goes out of scope.
    return {data, data + p.GetDataSize()};
}

class Transport : public testing::Test {
protected:
    // HttpConnect, the shared client and the log sink are global, so each test sets all of them
    // anew. The address is never contacted, because the fake client only records the requests.
    void SetUp() override {
        fake_ = std::make_shared<stage::FakeHttpClient>();
        stage::HttpClient::setShared(fake_);
        stage::setLogToStderr(false);
        stage::setLogSink(
            [this](stage::LogPriority, std::string_view, std::string_view line) { log_.emplace_back(line); });
        HttpConnect::getInstance()->setHttpUrl("http://127.0.0.1:9/vskkavServer/servlet/KavScheduleServlet");
    }
    void TearDown() override {
        // Runs completions that are still queued while the fake client and the log sink of this
        // test are in place.
        stage::MainQueue::instance().drain();
        // The transport outlives the test, so the last sender is forgotten here and cannot turn up
        // in the next one.
        HttpConnect::getInstance()->forgetTarget(HttpConnect::getInstance()->getTarget());
        // The sink captured this fixture and would write into a destroyed log_ if it stayed.
        stage::setLogSink(nullptr);
        stage::setLogToStderr(true);
        stage::HttpClient::setShared(nullptr);
    }
    void send(Screen* screen, short command, const char* field = nullptr) {
        auto* p = new SendPackage(64, kEndianBig);
        p->SetCommand(command);
        if (field) p->GetBuffer()->Write(field);
        HttpConnect::getInstance()->send(p, screen, httpResponseHandler(&Screen::httpResponseCallback));
    }
    // respond only queues the completion; the drain then runs it, and with it the screen's
    // callback. The index counts the requests since the fixture was set up. A failed ASSERT leaves
    // just this helper, not the test that called it.
    void answer(size_t index, stage::HttpResponse response) {
        ASSERT_TRUE(fake_->respond(index, std::move(response)));
        stage::MainQueue::instance().drain();
    }
    // Compares whole lines, so the wording of the transport's messages is part of the tests.
    bool logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    std::shared_ptr<stage::FakeHttpClient> fake_;
    std::vector<std::string> log_;
};

TEST_F(Transport, RequestOnTheWire) {
    auto* screen = new Screen;
    auto* p = new SendPackage(64, kEndianBig);
    p->SetCommand(200);
    p->GetBuffer()->Write("a");
    p->GetBuffer()->Write("bc");
    HttpConnect::getInstance()->send(p, screen, httpResponseHandler(&Screen::httpResponseCallback));
    ASSERT_EQ(fake_->requests().size(), 1u);
    const stage::HttpRequest& r = fake_->requests()[0].request;
    EXPECT_EQ(r.url, "http://127.0.0.1:9/vskkavServer/servlet/KavScheduleServlet");
    // The tag is the command number as decimal text, and it is what the log line below shows.
    EXPECT_EQ(r.tag, "200");
    // The first two bytes are the total length including the header: 8 + 2 + 3 = 13, or 00 0D.
    // Then comes command 200 as 00 C8. The other four header bytes are zero here, and the two
    // strings follow, each with its length byte.
    EXPECT_EQ(ToHex(r.body.data(), r.body.size()), "00 0D 00 C8 00 00 00 00 01 61 02 62 63");
    EXPECT_TRUE(screen->deliveries.empty()); // never inside send
    answer(0, stage::FakeHttpClient::ok(Answer(1200, 0, "fine")));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeOk);
    EXPECT_EQ(screen->deliveries[0].command, 1200);
    EXPECT_EQ(screen->deliveries[0].firstField, "fine");
    EXPECT_TRUE(logged("Request tag: 200"));
    EXPECT_TRUE(logged("Response code: 200"));
    screen->release();
}

TEST_F(Transport, EmptyAddressOnlyLogs) {
    HttpConnect::getInstance()->setHttpUrl("");
    auto* screen = new Screen;
    send(screen, 11);
    EXPECT_TRUE(logged("request's url is null!!"));
    // The request goes to the client despite the empty address. The client's own failure then
    // reaches the screen by the usual way, so it still gets a callback.
    EXPECT_EQ(fake_->requests().size(), 1u);
    answer(0, stage::FakeHttpClient::transportFailure("URL using bad/illegal format or missing URL"));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeFailed);
    screen->release();
}

// Which screens receive the answers of two requests, in the order of events: each answer goes to
// the screen that sent its request, whichever was sent last or answered first.
TEST_F(Transport, EachAnswerReachesItsSender) {
    struct Case {
        const char* name;
        // Forgets the screen and drops one reference. The object itself lives on through the
        // test's own reference, so its deliveries can still be counted.
        bool destroyFirstAfterSecondSend;
        bool destroySecondBeforeAnswers;
        bool answerSecondFirst;
        size_t firstGets, secondGets;
    };
    const Case cases[] = {
        {"both senders get their own answer", false, false, false, 1, 1},
        {"answered in the other order", false, false, true, 1, 1},
        {"the first sender forgotten: only its answer is dropped", true, false, false, 0, 1},
        {"the latest sender forgotten: only its answer is dropped", false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake keeps the requests of the earlier cases, so the indices of this case start
        // here.
        size_t base = fake_->requests().size();
        auto* a = new Screen;
        auto* b = new Screen;
        a->retain();
        b->retain(); // kept by the test to read the deliveries
        send(a, 100);
        send(b, 110);
        // getTarget knows only the latest sender, so answers routed by it would all go to b.
        EXPECT_EQ(HttpConnect::getInstance()->getTarget(), b);
        if (c.destroyFirstAfterSecondSend) {
            HttpConnect::getInstance()->forgetTarget(a);
            a->release();
        }
        if (c.destroySecondBeforeAnswers) {
            HttpConnect::getInstance()->forgetTarget(b);
            b->release();
        }
        if (c.answerSecondFirst) {
            // Each answer carries its own command, 1110 for the second request and 1100 for the
            // first, so the checks can tell a swapped answer from a correct one.
            answer(base + 1, stage::FakeHttpClient::ok(Answer(1110, 0)));
            answer(base, stage::FakeHttpClient::ok(Answer(1100, 0)));
        } else {
            answer(base, stage::FakeHttpClient::ok(Answer(1100, 0)));
            answer(base + 1, stage::FakeHttpClient::ok(Answer(1110, 0)));
        }
        EXPECT_EQ(a->deliveries.size(), c.firstGets);
        EXPECT_EQ(b->deliveries.size(), c.secondGets);
        if (c.firstGets == 1) {
            EXPECT_EQ(a->deliveries[0].command, 1100);
        }
        if (c.secondGets == 1) {
            EXPECT_EQ(b->deliveries[0].command, 1110);
        }
        a->release();
        b->release();
        // Each screen has two references, one from new and one from retain. The lines above drop
        // one; the other was dropped earlier for a forgotten screen and is dropped here otherwise.
        if (!c.destroyFirstAfterSecondSend) a->release();
        if (!c.destroySecondBeforeAnswers) b->release();
    }
}

TEST_F(Transport, ScreenDestroyedBeforeItsAnswerIsNotCalled) {
    struct Case {
        const char* name;
        // When false, nobody tells the transport that the screen is gone; it has to notice that by
        // itself.
        bool forgetExplicitly; // the screen's destructor asks the transport to forget it
    };
    for (Case c : {Case{"forgotten", true}, Case{"only gone", false}}) {
        SCOPED_TRACE(c.name);
        // Without this, the line about the dropped response from the first case would satisfy the
        // check in the second.
        log_.clear();
        size_t index = fake_->requests().size();
        auto* screen = new Screen;
        send(screen, 100);
        if (c.forgetExplicitly) HttpConnect::getInstance()->forgetTarget(screen);
        // Drops the only reference the test holds. getTarget must be null afterwards in both
        // cases, so the pending request may not keep the screen alive.
        screen->release();
        EXPECT_EQ(HttpConnect::getInstance()->getTarget(), nullptr);
        answer(index, stage::FakeHttpClient::ok(Answer(1100, 0)));
        EXPECT_TRUE(logged("Response dropped: no screen is waiting for it"));
    }
}

TEST_F(Transport, FailureCallsBackOnceWithoutPackage) {
    auto* screen = new Screen;
    send(screen, 100);
    answer(0, stage::FakeHttpClient::transportFailure("Couldn't connect to server"));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeFailed);
    EXPECT_FALSE(screen->deliveries[0].hasPackage);
    EXPECT_TRUE(logged("Response failed: Couldn't connect to server"));
    // A second drain would bring out a callback queued twice for the same failure.
    stage::MainQueue::instance().drain();
    EXPECT_EQ(screen->deliveries.size(), 1u);
    screen->release();
}

TEST_F(Transport, HttpErrorStatusIsAFailure) {
    auto* screen = new Screen;
    send(screen, 100);
    // The answer does have a body, but the status decides: the screen gets the failure code.
    answer(0, stage::FakeHttpClient::httpError(500, {1, 2, 3}));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeFailed);
    EXPECT_TRUE(logged("Response code: 500"));
    screen->release();
}

// The response code speaks only of the transport. An error reported by the server comes as a
// normal package with command 0, and the screen has to look at the status itself.
TEST_F(Transport, ErrorAnswerArrivesAsOk) {
    auto* screen = new Screen;
    send(screen, 100);
    answer(0, stage::FakeHttpClient::ok(Answer(kErrorAnswerCommand, 3)));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeOk);
    EXPECT_EQ(screen->deliveries[0].command, 0);
    EXPECT_EQ(screen->deliveries[0].status, 3);
    screen->release();
}

TEST_F(Transport, ShortOrEmptyAnswerReadsAsZeros) {
    auto* screen = new Screen;
    send(screen, 100);
    send(screen, 100);
    answer(0, stage::FakeHttpClient::ok({}));
    // The length field claims 10 bytes but three are there, and the command is cut after its first
    // byte. It must read as 0, not as a number made from the 04 alone.
    answer(1, stage::FakeHttpClient::ok({0x00, 0x0A, 0x04}));
    ASSERT_EQ(screen->deliveries.size(), 2u);
    for (const Delivery& d : screen->deliveries) {
        EXPECT_EQ(d.code, kResponseCodeOk);
        EXPECT_EQ(d.command, 0);
        EXPECT_EQ(d.firstField, "");
    }
    // The failed reads are reported in the log and the callback still runs to its end.
    EXPECT_TRUE(logged("Assert failed: OutPos reach buffer lastest"));
    screen->release();
}

TEST_F(Transport, CallbackThatSendsAgainGetsTheNextAnswer) {
    auto* screen = new Screen;
    screen->sendAgain = true;
    send(screen, 200);
    // The callback sends the second request while this answer is being delivered, so the transport
    // must allow a send from inside a callback. The new request is there as soon as this returns.
    answer(0, stage::FakeHttpClient::ok(Answer(1200, 0)));
    ASSERT_EQ(fake_->requests().size(), 2u);
    EXPECT_EQ(fake_->requests()[1].request.tag, "201");
    answer(1, stage::FakeHttpClient::ok(Answer(1201, 0)));
    ASSERT_EQ(screen->deliveries.size(), 2u);
    EXPECT_EQ(screen->deliveries[1].command, 1201);
    screen->release();
}

TEST_F(Transport, PacketThatDoesNotFitIsNotSent) {
    auto* screen = new Screen;
    std::string text(30000, 'x');
    auto* p = new SendPackage(64, kEndianBig);
    p->SetCommand(180);
    p->GetBuffer()->Write(text.c_str());
    // With the 8 byte header, the two texts would need 8 + 2 * 30003 = 60014 bytes. That does not
    // fit the package, so it must not go out with part of its fields.
    p->GetBuffer()->Write(text.c_str());
    HttpConnect::getInstance()->send(p, screen, httpResponseHandler(&Screen::httpResponseCallback));
    EXPECT_TRUE(fake_->requests().empty());
    // The refused packet counts as pending until its failure is delivered. That happens in the
    // drain below, never inside send, so callers get the same order of events as for a real
    // request.
    EXPECT_EQ(HttpConnect::getInstance()->pendingRequests(), 1);
    EXPECT_TRUE(screen->deliveries.empty());
    stage::MainQueue::instance().drain();
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeFailed);
    EXPECT_EQ(HttpConnect::getInstance()->pendingRequests(), 0);
    screen->release();
}

TEST_F(Transport, BodiesNeverReachTheLog) {
    auto* screen = new Screen;
    UserInfo::qelId = "user-7";
    UserInfo::token = "secret-token";
    auto* p = new SendPackage(64, kEndianBig);
    p->SetCommand(5);
    // Puts the user id and the token into the body. The field after them and the answer also hold
    // a word searched for below, so a logged body in either direction is found.
    WriteSessionFields(p->GetBuffer());
    p->GetBuffer()->Write("my-password");
    HttpConnect::getInstance()->send(p, screen, httpResponseHandler(&Screen::httpResponseCallback));
    answer(0, stage::FakeHttpClient::ok(Answer(6, 0, "secret-answer")));
    for (const std::string& line : log_) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("password"), std::string::npos) << line;
    }
    // These are static and would otherwise carry over into the tests that follow.
    UserInfo::qelId.clear();
    UserInfo::token.clear();
    screen->release();
}

TEST(ServerConventions, Addresses) {
    UserInfo::serverIP = "10.0.0.5";
    UserInfo::serverPost = "8080";
    UserInfo::chatServerPost = "8090";
    EXPECT_EQ(GameServerURL(), "http://10.0.0.5:8080/vskkavServer/servlet/KavScheduleServlet");
    // Same host as the game server, but with the port from chatServerPost.
    EXPECT_EQ(SupportServerURL(), "http://10.0.0.5:8090/vskkavSupport/servlet/SupportServlet");
    UserInfo::serverIP.clear();
    UserInfo::serverPost.clear();
    UserInfo::chatServerPost.clear();
}

TEST(ServerConventions, OnlyPlainHostsAndPortsMakeAnAddress) {
    struct Case {
        const char* host;
        const char* port;
        bool accepted;
    };
    // Host and port are pasted into a URL, so characters that would change its meaning, such as /
    // ? @ or an extra colon, are refused. IPv6 addresses need complete brackets around valid
    // content. A port is plain digits from 1 to 65535, without sign, space or path.
    const Case cases[] = {
        {"127.0.0.1", "8080", true}, {"game-1.example.org", "1", true},
        {"[::1]", "65535", true},    {"[fe80::1.2.3.4]", "80", true},
        {"", "80", false},           {"host/x?", "80", false},
        {"a@b", "80", false},        {"host:81", "80", false},
        {"[::1", "80", false},       {"[zz::1]", "80", false},
        {"[]", "80", false},         {"host", "0", false},
        {"host", "65536", false},    {"host", "-1", false},
        {"host", "", false},         {"host", "80/x", false},
        {"host", " 80", false},      {"host", "123456", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableServerAddress(c.host, c.port), c.accepted) << c.host << " " << c.port;
}

TEST(ServerConventions, SessionFields) {
    UserInfo::qelId = "q";
    UserInfo::token = "tk";
    WriteBuffer b(64, kEndianBig);
    WriteSessionFields(&b);
    WriteNoSessionFields(&b);
    // 01 71 is "q" and 02 74 6B is "tk". The other function writes "0" twice (01 30 01 30), so
    // there are two string fields with or without a session.
    EXPECT_EQ(ToHex(b.GetData(), b.GetPos()), "01 71 02 74 6B 01 30 01 30");
    UserInfo::qelId.clear();
    UserInfo::token.clear();
}

// ---- A real exchange over loopback --------------------------------------------------------------

bool DrainUntil(const std::function<bool()>& done) {
    // Keeps a lost answer from hanging the test run; the caller then sees false.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The completion of a request runs from this queue, so merely sleeping would never make
        // the condition true.
        stage::MainQueue::instance().drain();
        std::this_thread::sleep_for(1ms); // real network: poll while the worker talks to the server
    }
    return true;
}

TEST(TransportOverLoopback, AnswerAndFailure) {
    stage::setLogToStderr(false);
    httplib::Server server;
    std::string received;
    server.Post("/vskkavServer/servlet/KavScheduleServlet", [&](const httplib::Request& req, httplib::Response& res) {
        // Runs on the server's thread. The test reads the string only after the answer to this
        // request has arrived.
        received = req.body;
        std::vector<uint8_t> body = Answer(1200, 0, "hello");
        res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
    });
    server.set_keep_alive_max_count(1); // stop() then has no idle connection to wait for
    // Takes any free port, so parallel runs do not collide. Binding before the thread starts makes
    // the port known for the URL, and a failed bind ends the test while there is no thread to
    // join.
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    stage::HttpClient::setShared(std::make_shared<stage::CurlHttpClient>());

    auto* screen = new Screen;
    HttpConnect* http = HttpConnect::getInstance();
    http->setHttpUrl("http://127.0.0.1:" + std::to_string(port) + "/vskkavServer/servlet/KavScheduleServlet");
    auto* p = new SendPackage(64, kEndianBig);
    p->SetCommand(200);
    p->GetBuffer()->Write("a");
    p->GetBuffer()->Write("bc");
    http->send(p, screen, httpResponseHandler(&Screen::httpResponseCallback));
    // Waits for both the delivery and the count of open requests, so the exchange is finished on
    // the transport's side too.
    EXPECT_TRUE(DrainUntil([&] { return http->pendingRequests() == 0 && !screen->deliveries.empty(); }));
    ASSERT_EQ(screen->deliveries.size(), 1u);
    EXPECT_EQ(screen->deliveries[0].code, kResponseCodeOk);
    EXPECT_EQ(screen->deliveries[0].command, 1200);
    EXPECT_EQ(screen->deliveries[0].firstField, "hello");
    // The same bytes as in RequestOnTheWire, now as a server receives them.
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(received.data()), received.size()),
              "00 0D 00 C8 00 00 00 00 01 61 02 62 63");

    server.stop();
    // Once the thread has ended nothing listens on the port, so the next send meets a refused
    // connection.
    thread.join();
    auto* again = new SendPackage(64, kEndianBig);
    again->SetCommand(200);
    http->send(again, screen, httpResponseHandler(&Screen::httpResponseCallback));
    EXPECT_TRUE(DrainUntil([&] { return http->pendingRequests() == 0 && screen->deliveries.size() >= 2; }));
    // Gives a wrongly repeated callback the chance to show up before the count is checked.
    stage::MainQueue::instance().drain();
    ASSERT_EQ(screen->deliveries.size(), 2u);
    EXPECT_EQ(screen->deliveries[1].code, kResponseCodeFailed);
    EXPECT_FALSE(screen->deliveries[1].hasPackage);

    // This test has no fixture, so it undoes its own changes to the globals: the target first,
    // while the screen still exists, then the client and the log setting.
    http->forgetTarget(screen);
    screen->release();
    stage::HttpClient::setShared(nullptr);
    stage::setLogToStderr(true);
}

} // namespace
