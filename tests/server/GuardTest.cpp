// Whatever bytes arrive, every endpoint answers with a proper error answer and keeps serving:
// short, truncated, inconsistent and oversized packets, unknown commands, fields that do not decode.
#include "ServerTestSupport.h"

#include <httplib.h>

#include <atomic>
#include <thread>

namespace kav::server::testing {
namespace {

// Sends broken, oversized and misdirected bodies to running account, game and support servers and
// checks that each is refused properly. Bodies come from packet(), are damaged by the small
// helpers below and go out through postRaw(). A refused body still gets HTTP 200; the error is in
// the answer, an eight-byte packet with command 0 and status 1. Several tests end with a fresh
// registration, which fails if the servers stopped working. The log test also relies on the
// fixture's clock `now` and its captured `logLines`.
class Guard : public ServerFixture {};

// Appends one char per value instead of going through a C string, so zero bytes such as the one
// that starts {0, 3, 0} stay in the body.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += char(b);
    return out;
}

std::string asString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A packet whose header length is patched to `length`.
std::string withLength(std::vector<uint8_t> packetBytes, int length) {
    // The length is stored high byte first: 300 becomes 1 and 44, and -1 becomes 0xFF 0xFF. The
    // packet is taken by value, so one `login` can serve several cases.
    packetBytes[0] = uint8_t(length >> 8);
    packetBytes[1] = uint8_t(length);
    return asString(packetBytes);
}

TEST_F(Guard, MalformedRequestsGetErrorAnswers) {
    Login who = quickRegister();
    // The player has a real session and character, so that the game cases below are refused for
    // their damaged fields and not for who sends them.
    createCharacter(who, "Guarded");
    std::vector<uint8_t> login = packet(3, {str("0"), str("0"), str("name"), str("password")});
    std::vector<uint8_t> loginCut(login.begin(), login.end() - 3);
    // The header is made to agree with the shortened packet, which leaves the cut string as the
    // inconsistency under test. Patching the low byte is enough because the packet is shorter than
    // 256 bytes.
    loginCut[1] = uint8_t(loginCut.size());
    struct Case {
        const char* what;
        Target target;
        std::string body;
    } cases[] = {
        {"empty body", Target::Account, ""},
        {"three bytes", Target::Account, bytes({0, 3, 0})},
        {"header only, login without fields", Target::Account, asString(packet(3, {}))},
        {"header claims more than arrived", Target::Account, withLength(login, int(login.size()) + 5)},
        {"header claims less than arrived", Target::Account, withLength(login, int(login.size()) - 1)},
        {"negative header length", Target::Account, withLength(login, -1)},
        {"last string cut short", Target::Account, asString(loginCut)},
        {"string length byte 0x80", Target::Account, asString(packet(3, {str("0"), str("0"), chr(0x80), chr('a')}))},
        {"long-form length past the end", Target::Account,
         asString(packet(3, {str("0"), str("0"), chr(-1), chr(0x7F), chr(0x00), chr('a')}))},
        {"zero byte inside a string", Target::Account,
         asString(packet(3, {str("0"), str("0"), chr(3), chr('a'), chr(0), chr('b'), str("pw")}))},
        {"unknown command", Target::Account, asString(packet(999, {str("0"), str("0")}))},
        {"command 0", Target::Account, asString(packet(0, {}))},
        {"negative command", Target::Game, asString(packet(-120, {}))},
        {"account command at the game server", Target::Game,
         asString(packet(9, {str("0"), str("0"), str("a"), str("b")}))},
        {"game command at the account server", Target::Account,
         asString(packet(120, registrationFields(who, {i32(1)})))},
        {"game command at the support server", Target::Support,
         asString(packet(120, registrationFields(who, {i32(1)})))},
        {"verify without its server id", Target::Game, asString(packet(120, registrationFields(who)))},
        {"verify with half a server id", Target::Game, asString(packet(120, registrationFields(who, {i16(1)})))},
        {"challenge without its opponent", Target::Game, asString(packet(114, sessionFields(who)))},
        {"creation cut after the name", Target::Game,
         asString(packet(121, registrationFields(who, {i32(1), str("Cut")})))},
    };
    for (const Case& c : cases) {
        HttpAnswer answer = postRaw(c.target, c.body);
        ASSERT_EQ(answer.httpStatus, 200) << c.what;
        ASSERT_EQ(answer.body.size(), 8u) << c.what;
        auto p = answer.package();
        EXPECT_EQ(p->GetLength(), 8) << c.what;
        EXPECT_EQ(p->GetCommand(), 0) << c.what;
        EXPECT_EQ(p->GetStatus(), 1) << c.what;
    }
    quickRegister(); // still serving
}

// The limit is 32767 bytes, so 32768 is the smallest body refused for its size. The second case
// starts with a well-formed login, which shows that the whole body counts and not just the packet
// its header describes.
TEST_F(Guard, OversizedBodiesGetTheErrorAnswer) {
    std::string login = asString(packet(3, {str("0"), str("0"), str("name"), str("password")}));
    struct Case {
        const char* what;
        Target target;
        std::string body;
    } cases[] = {
        {"one byte over the limit", Target::Game, std::string(32768, 'x')},
        {"a login followed by junk", Target::Account, login + std::string(40000, 'j')},
        {"a megabyte", Target::Support, std::string(1 << 20, 'm')},
    };
    for (const Case& c : cases) {
        HttpAnswer answer = postRaw(c.target, c.body);
        ASSERT_EQ(answer.httpStatus, 200) << c.what;
        ASSERT_EQ(answer.body.size(), 8u) << c.what;
        EXPECT_EQ(answer.package()->GetCommand(), 0) << c.what;
        EXPECT_EQ(answer.package()->GetStatus(), 1) << c.what;
    }
    // A little over 30000 bytes is still under the limit, so this body gets as far as being read
    // as command 11 and is refused for its content; a good one is answered with command 12.
    std::string big = asString(packet(11, {str("0"), str("0"), str(std::string(30000, 'c'))}));
    HttpAnswer nearLimit = postRaw(Target::Account, big);
    EXPECT_EQ(nearLimit.httpStatus, 200);
    EXPECT_EQ(nearLimit.package()->GetCommand(), 0) << "a channel of 30000 bytes is not a channel";
    quickRegister();
}

TEST_F(Guard, MalformedRequestsAreLoggedInBoundedRateLimitedLines) {
    // Filters afresh on each call and returns copies, so `first` stays as it was while more lines
    // arrive.
    auto malformedLines = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : logLines)
            if (line.find("malformed request") != std::string::npos) lines.push_back(line);
        return lines;
    };
    for (int i = 0; i < 12; ++i) postRaw(Target::Game, bytes({0, 3, 0}));
    postRaw(Target::Account, asString(packet(3, {str("0"), str("0"), chr(-1), chr(0x7F)})) + std::string(40000, 'z'));
    std::vector<std::string> first = malformedLines();
    ASSERT_EQ(first.size(), 5u) << "five lines in the first ten seconds";
    EXPECT_EQ(first[0], "malformed request at the game server: 3 bytes");
    for (const std::string& line : logLines) EXPECT_LE(line.size(), 210u) << line;

    // Ten seconds on the fixture's clock open a new interval. Thirteen malformed requests came
    // before and five were logged, so the next one first brings out the count of 8 and then its
    // own line: 5 + 2 = 7.
    now += 10;
    std::string cut = asString(packet(3, {str("0"), str("0"), chr(-1), chr(0x7F)}));
    postRaw(Target::Account, cut);
    std::vector<std::string> later = malformedLines();
    ASSERT_EQ(later.size(), 7u);
    EXPECT_EQ(later[5], "8 more malformed requests not logged in the last 10 s");
    std::string expected =
        "malformed request at the account server: " + std::to_string(cut.size()) + " bytes, command 3, ";
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
    // wording of the complaint open.
    EXPECT_EQ(later[6].rfind(expected, 0), 0u) << later[6] << ": the buffers' complaint is folded into the one line";
}

TEST_F(Guard, OnlyPostsToTheEndpointPathsAreServed) {
    httplib::Client client("127.0.0.1", host->accountPort());
    auto wrongPath =
        client.Post("/elsewhere", asString(packet(11, {str("0"), str("0"), str("c")})), "application/octet-stream");
    ASSERT_TRUE(wrongPath);
    EXPECT_EQ(wrongPath->status, 404);
    auto get = client.Get(kAccountPath);
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 200);
    quickRegister();
}

// Eight threads send ten requests each through the same fixture, so postRaw() has to stand
// concurrent calls. The threads merely count good answers in an atomic, and the total of 80 is
// checked once they have joined.
TEST_F(Guard, ManyClientsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                std::vector<uint8_t> p = packet(11, {str("0"), str("0"), str("c")});
                HttpAnswer a = postRaw(Target::Account, asString(p));
                if (a.httpStatus == 200 && a.package()->GetCommand() == 12) ++answered;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered, 80);
}

} // namespace
} // namespace kav::server::testing
