// The embedded servers' address is known before they start: their ports are held meanwhile, so
// that nobody else is given them, and the servers take them over when they listen.
#include "desktop/host/EmbeddedServers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using kav::desktop::EmbeddedServers;

// Gives 0 for any other address, including the empty one before ports are reserved. atoi stops at
// the first character that is not a digit, so a path after the port does no harm.
int portOf(const std::string& url) {
    const std::string prefix = "http://127.0.0.1:";
    if (url.compare(0, prefix.size(), prefix) != 0) return 0;
    return std::atoi(url.c_str() + prefix.size());
}

// Whether another program could bind the loopback port, or connect to it.
bool canBind(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The bind fails while another socket holds the port, even one that does not listen. Closing
    // the descriptor afterwards gives the port back, so the check leaves nothing held.
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

bool canConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A port that is bound but not listened on refuses the connection; one that is listened on
    // accepts it in the kernel, before the server has picked it up.
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Follows one port through its states: unknown, then held (neither bind nor connect works), then
// served (connect works). The address must be the same before and after the start, since it may
// have been handed out in between.
TEST(EmbeddedServers, ReservedPortsAreHeldUntilTheServersListenOnThem) {
    TempFolder folder("embedded-servers");
    EmbeddedServers servers;
    std::string error;
    EXPECT_EQ(servers.accountUrl(), "");
    ASSERT_TRUE(servers.reservePorts(&error)) << error;
    const std::string url = servers.accountUrl();
    const int port = portOf(url);
    ASSERT_GT(port, 0) << url;
    EXPECT_FALSE(canBind(port)) << "a held port is nobody else's";
    EXPECT_FALSE(canConnect(port)) << "nothing listens before the start";

    ASSERT_TRUE(servers.start(folder.file("server"), &error)) << error;
    EXPECT_EQ(servers.accountUrl(), url);
    EXPECT_TRUE(canConnect(port));
    servers.stop();
}

TEST(EmbeddedServers, AFailedStartLetsItsPortsGo) {
    TempFolder folder("embedded-servers");
    // An ordinary file takes the path that start() is given for its folder, which makes the start
    // fail after the ports were reserved.
    TempFolder::write(folder.file("server"), "a file where the database folder should be");
    EmbeddedServers servers;
    std::string error;
    ASSERT_TRUE(servers.reservePorts(&error)) << error;
    // The port is noted before the start, because the check below needs its number after the
    // failure.
    const int port = portOf(servers.accountUrl());
    ASSERT_GT(port, 0);
    EXPECT_FALSE(servers.start(folder.file("server"), &error));
    EXPECT_NE(error, "");
    // `servers` is still alive here, so it is the failed start that released the port, not the
    // destructor.
    EXPECT_TRUE(canBind(port));
}

} // namespace
