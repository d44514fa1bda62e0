// The HTTP layer under the endpoints: connections that send nothing or half a request are held
// without holding up anyone else, and one address cannot take every connection.
#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace kav::server::testing {
namespace {

class HttpLayer : public ServerFixture {};

// A raw client connection from the loopback address `source`.
class RawConnection {
public:
    RawConnection(const std::string& source, int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Only a guard against a server that never answers; nothing here depends on time.
        timeval guard{30, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                     connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool sendText(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // Whether the server still holds the connection open without having sent anything.
    bool heldOpenQuietly() {
        char c;
        ssize_t n = recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    // Waits for the server to close the connection: true when it did so without answering.
    bool closedWithoutAnswer() {
        char c;
        ssize_t n = recv(fd_, &c, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }
    // Sends `body` as one POST on this connection and reads the answer's HTTP status ("" if none).
    std::string post(const char* path, const std::string& body) {
        std::string request = std::string("POST ") + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
        if (!sendText(request)) return "";
        std::string head;
        size_t length = std::string::npos;
        char buffer[4096];
        std::string got;
        while (true) {
            size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos && length == std::string::npos) {
                head = got.substr(0, end);
                size_t at = head.find("Content-Length: ");
                length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
                got.erase(0, end + 4);
            }
            if (length != std::string::npos && got.size() >= length) break;
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return "";
            got.append(buffer, size_t(n));
        }
        return head.substr(9, 3);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string asString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST_F(HttpLayer, RequestsAreAnsweredWhileManyIdleAndHalfOpenConnectionsAreHeld) {
    const std::string half[] = {
        "",                                                                  // connected, nothing sent
        "POST /vskkavServer/servlet/KavSche",                                // half a request line
        "POST /vskkavServer/servlet/KavScheduleServlet HTTP/1.1\r\nHost: 1", // half a header
        "POST /vskkavServer/servlet/KavScheduleServlet HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: 100\r\n\r\nabcd", // half a body
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 240; ++i) {
        // Spread over several addresses, each below the per-address limit.
        auto c = std::make_unique<RawConnection>("127.0.0." + std::to_string(2 + i / 60), host->gamePort());
        ASSERT_TRUE(c->connected()) << i;
        const std::string& start = half[i % 4];
        if (!start.empty()) {
            ASSERT_TRUE(c->sendText(start)) << i;
        }
        held.push_back(std::move(c));
    }

    Login who = quickRegister();
    createCharacter(who, "Calm");
    for (int i = 0; i < 10; ++i) {
        auto answer = send(Target::Game, 120, registrationFields(who, {i32(1)}));
        EXPECT_EQ(answer->GetCommand(), 1120);
        EXPECT_EQ(answer->GetStatus(), 0);
    }
    int stillHeld = 0;
    for (auto& c : held) stillHeld += c->heldOpenQuietly() ? 1 : 0;
    EXPECT_EQ(stillHeld, 240) << "the answers did not wait for the held connections to time out";
}

TEST_F(HttpLayer, OneAddressCannotTakeEveryConnection) {
    std::string check = asString(packet(11, {str("0"), str("0"), str("c")}));
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 64; ++i) {
        auto c = std::make_unique<RawConnection>("127.0.0.9", host->accountPort());
        ASSERT_TRUE(c->connected());
        // An answer proves the server took the connection; it stays open (kept alive).
        ASSERT_EQ(c->post(kAccountPath, check), "200") << i;
        crowd.push_back(std::move(c));
    }
    RawConnection oneTooMany("127.0.0.9", host->accountPort());
    ASSERT_TRUE(oneTooMany.connected());
    oneTooMany.sendText("POST " + std::string(kAccountPath) +
                        " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(check.size()) + "\r\n\r\n" + check);
    EXPECT_TRUE(oneTooMany.closedWithoutAnswer());

    RawConnection elsewhere("127.0.0.10", host->accountPort());
    ASSERT_TRUE(elsewhere.connected());
    EXPECT_EQ(elsewhere.post(kAccountPath, check), "200");
    crowd.clear();
    // The server hears of the closes as its event loop gets to them: a connection that comes
    // before that is still turned away, one a little later is served.
    std::string status;
    for (int attempt = 0; attempt < 200 && status != "200"; ++attempt) {
        RawConnection again("127.0.0.9", host->accountPort());
        ASSERT_TRUE(again.connected());
        status = again.post(kAccountPath, check);
    }
    EXPECT_EQ(status, "200") << "closed connections free their places";
}

TEST_F(HttpLayer, AKeptAliveConnectionCarriesManyRequests) {
    std::string check = asString(packet(11, {str("0"), str("0"), str("c")}));
    RawConnection client("127.0.0.1", host->accountPort());
    ASSERT_TRUE(client.connected());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(client.post(kAccountPath, check), "200") << i;
    EXPECT_EQ(client.post("/elsewhere", check), "404");
    EXPECT_EQ(client.post(kAccountPath, std::string(40000, 'x')), "200");
}

} // namespace
} // namespace kav::server::testing
