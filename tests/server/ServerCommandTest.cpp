// The `kav server` face in a child process: the first line is the account URL, the servers answer
// there, and SIGTERM stops them cleanly; bad options are refused.
#include "ServerTestSupport.h"

#include "hexrig/protocol/SendPackage.h"
#include "server/ServerCommand.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kav::server::testing {
namespace {

// Forks a child that runs the server command with its standard output on a pipe, so the parent can
// read what it prints, talk to it over HTTP, signal it and check its exit code. The caller of
// runInChild owns both halves of the result: it must wait for the pid and close the stream.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child runInChild(std::vector<std::string> args) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // _exit ends the child without running the exit handlers and the remaining tests inherited
        // from the test process.
        _exit(runServerCommand(int(args.size()), argv.data()));
    }
    // While the parent held a write end, a child that died without printing would leave fgets
    // waiting for ever instead of seeing the end of the stream.
    close(pipeFds[1]);
    return Child{pid, fdopen(pipeFds[0], "r")};
}

int waitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, so it cannot pass for a clean exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerCommand, PrintsTheAccountUrlServesAndStopsOnSigterm) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("kav-server-cmd-" + std::to_string(rd()));
    Child child = runInChild({"server", "--data", dir.string(), "--host", "127.0.0.1", "--newest-version", "9"});
    char line[512] = {};
    // Blocks until the child prints its line, which is what the test waits on before connecting.
    ASSERT_NE(fgets(line, sizeof line, child.out), nullptr);
    std::string url(line);
    ASSERT_EQ(url.back(), '\n');
    url.pop_back();
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    size_t pathAt = url.find('/', prefix.size());
    int port = std::stoi(url.substr(prefix.size(), pathAt - prefix.size()));
    EXPECT_EQ(url.substr(pathAt), kAccountPath);

    std::vector<uint8_t> request = packet(11, {str("0"), str("0"), str("c")});
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post(url.substr(pathAt), std::string(request.begin(), request.end()), "application/octet-stream");
    ASSERT_TRUE(res);
    RecvPackage answer(reinterpret_cast<const unsigned char*>(res->body.data()), uint32_t(res->body.size()),
                       kEndianBig);
    EXPECT_EQ(answer.GetCommand(), 12);
    // The 9 given as --newest-version comes back.
    EXPECT_EQ(answer.GetBuffer()->GetInt(), 9);

    kill(child.pid, SIGTERM);
    EXPECT_EQ(waitExit(child.pid), 0);
    fclose(child.out);
    EXPECT_TRUE(std::filesystem::exists(dir / "kav-server.sqlite3"));
    std::filesystem::remove_all(dir);
}

TEST(ServerCommand, BadOptionsAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"server", "--account-port", "70000"},
        {"server", "--game-port", "12x"},
        {"server", "--data"},
        {"server", "--frobnicate", "1"},
    };
    for (const auto& args : cases) {
        Child child = runInChild(args);
        EXPECT_EQ(waitExit(child.pid), 2) << args[1];
        fclose(child.out);
    }
}

} // namespace
} // namespace kav::server::testing
