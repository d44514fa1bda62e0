// Load run of the stand-in servers: several concurrent clients on loopback, each logging in and
// then asking for fights a fixed number of times; prints requests per second and latency
// percentiles for both. Each client keeps one connection to each server, as the game does. The
// servers run in this process on every core it may use. Stops by itself.
// Usage: server_load [--clients N] [--logins N] [--fights N]
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "server/ServerHost.h"
#include "server_bench_priority.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kav::server;
using Clock = std::chrono::steady_clock;

namespace {

// Filled during setup and read by the load phases. The login phase replaces qelId and token with
// those from the latest successful reply, while userName and password stay as setup received them.
struct Session {
    std::string qelId, token, userName, password;
};

// Fields go out in a fixed order: all strings, then all ints, then all single chars. A packet that
// needs an int between two strings can't be built here, which is why setup writes its command 121
// packet by hand.
std::string packetOf(int command, const std::vector<std::string>& strings, const std::vector<int>& ints = {},
                     const std::vector<int>& chars = {}) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(short(command));
    for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
    for (int v : ints) p.GetBuffer()->Write(v);
    for (int v : chars) p.GetBuffer()->Write(char(v));
    const unsigned char* b = p.GetData();
    // The explicit length keeps zero bytes inside the packet; building the string from the pointer
    // alone would stop at the first one.
    return std::string(reinterpret_cast<const char*>(b), p.GetDataSize());
}

// A client's connection to one server, kept alive between requests.
struct Link {
    explicit Link(int port) : client("127.0.0.1", port) {
        // In seconds. A reply that stalls longer makes the request fail, so post returns null and
        // the caller counts a failure.
        client.set_read_timeout(30);
        client.set_keep_alive(true);
        // Turns off Nagle's algorithm, so small writes aren't held back and that wait doesn't end
        // up in the measured latency.
        client.set_tcp_nodelay(true);
    }
    httplib::Client client;
};

// Returns null both when the HTTP exchange fails and when the status isn't 200, so callers test
// the pointer before they look at the packet's own command and status.
std::unique_ptr<RecvPackage> post(Link& link, const char* path, const std::string& body) {
    auto res = link.client.Post(path, body, "application/octet-stream");
    if (!res || res->status != 200) return nullptr;
    return std::make_unique<RecvPackage>(reinterpret_cast<const unsigned char*>(res->body.data()),
                                         uint32_t(res->body.size()), kEndianBig);
}

// Shared by all client threads of one phase. Failed requests add their latency too, so they count
// in the request total and the percentiles as well as in failures.
struct Figures {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    int failures = 0;
    void add(double ms, bool ok) {
        std::lock_guard<std::mutex> lock(mutex);
        latenciesMs.push_back(ms);
        if (!ok) ++failures;
    }
};

// Sorts the latencies in place and takes no lock, so it may run only after runClients has joined
// its threads.
void report(const char* what, Figures& f, double seconds) {
    std::vector<double>& v = f.latenciesMs;
    std::sort(v.begin(), v.end());
    // Picks a sample by rank without interpolating. With 80 samples p99 gives index 79 (79.2 cut
    // down), which is also the maximum. The empty test comes first because size() - 1 would wrap
    // around on an empty vector.
    auto pct = [&v](double p) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))]; };
    std::printf(
        "%-7s %6zu requests in %6.2f s: %8.1f req/s   latency ms p50 %7.2f  p90 %7.2f  p99 %7.2f  max %7.2f"
        "   failures %d\n",
        what, v.size(), seconds, double(v.size()) / seconds, pct(0.50), pct(0.90), pct(0.99),
        v.empty() ? 0.0 : v.back(), f.failures);
}

// Each thread gets its own copy of work, but the lambdas passed in capture by reference, so the
// copies share the same figures and sessions. The returned wall time includes starting the threads
// and opening their connections.
template <typename Work>
double runClients(int clients, Work work) {
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) threads.emplace_back(work, c);
    for (auto& t : threads) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // A player has 100 challenges a day; more fights than that are refused by the game's rules.
    int clients = 8, logins = 10, fights = 100;
    // Arguments are read in pairs: a last flag without a value is ignored, and an unknown flag is
    // skipped with its value. Text that isn't a number becomes 0 in atoi and is then raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clients"))
            clients = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--logins"))
            logins = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--fights"))
            fights = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string priority = kav::bench::raiseBenchPriority();
    SetBufferAssertSink([](const char*, const char*, const char*, int) {});
    std::random_device rd;
    // The random suffix keeps runs from sharing a data directory.
    auto dir = std::filesystem::temp_directory_path() / ("kav-server-load-" + std::to_string(rd()));
    ServerConfig config;
    config.dataDir = dir.string();
    config.log = [](std::string_view) {};
    ServerHost host(config);
    std::string error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "cannot start the servers: %s\n", error.c_str());
        return 1;
    }
    const int account = host.accountPort(), game = host.gamePort();

    // Setup: one account and character per client, and a shared opponent.
    std::vector<Session> sessions(size_t(clients) + 1);
    Link setupAccount(account), setupGame(game);
    // Runs one time more than there are clients. With 8 clients, sessions 0 to 7 belong to the
    // threads and session 8 is the opponent, which never sends load itself.
    for (int c = 0; c <= clients; ++c) {
        auto a = post(setupAccount, kAccountPath, packetOf(1, {"0", "0", "load"}));
        if (!a || a->GetStatus() != 0) return 1;
        Session& s = sessions[size_t(c)];
        // Each GetString moves on through the reply, so these four reads must keep this order.
        s.qelId = a->GetBuffer()->GetString();
        s.userName = a->GetBuffer()->GetString();
        s.password = a->GetBuffer()->GetString();
        s.token = a->GetBuffer()->GetString();
        std::string name = "Load" + std::to_string(c);
        SendPackage p(128, kEndianBig);
        p.SetCommand(121);
        for (const std::string& f : {std::string("0"), std::string("0"), s.qelId, s.token})
            p.GetBuffer()->Write(f.c_str());
        p.GetBuffer()->Write(1);
        p.GetBuffer()->Write(name.c_str());
        // The cast matters: it writes a char, where a plain 1 would be written as an int like the
        // fields around it.
        p.GetBuffer()->Write(char(1));
        p.GetBuffer()->Write(1);
        const unsigned char* b = p.GetData();
        auto created = post(setupGame, kGamePath, std::string(reinterpret_cast<const char*>(b), p.GetDataSize()));
        if (!created || created->GetStatus() != 0) return 1;
    }
    const std::string opponent = sessions[size_t(clients)].qelId;
    std::printf(
        "server load run: servers in this process on its %u cpus, %d client threads, each with one kept-alive "
        "connection per server: %d logins (password hash at the strong cost), then %d fights (a fight script "
        "made and stored) each, back to back; %s\n",
        std::thread::hardware_concurrency(), clients, logins, fights, priority.c_str());

    Figures loginFigures;
    // Threads share the sessions vector without a lock because each one touches only its own
    // element and the vector is never resized; loginFigures has its own mutex.
    double loginSeconds = runClients(clients, [&](int c) {
        Session& s = sessions[size_t(c)];
        Link link(account);
        for (int i = 0; i < logins; ++i) {
            auto t0 = Clock::now();
            auto a = post(link, kAccountPath, packetOf(3, {"0", "0", s.userName, s.password}));
            // The null test must come first, as a failed request leaves no packet to ask.
            bool ok = a && a->GetCommand() == 4 && a->GetStatus() == 0;
            if (ok) {
                // A login reply is read as two strings, not the four of account creation. The
                // fight phase uses the token stored here, so it has to run after this one; if a
                // login fails, the earlier values stay in use.
                s.qelId = a->GetBuffer()->GetString();
                s.token = a->GetBuffer()->GetString();
            }
            // The time covers building the packet, the round trip and reading the reply, not the
            // HTTP exchange alone.
            loginFigures.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), ok);
        }
    });
    report("login", loginFigures, loginSeconds);

    Figures fightFigures;
    double fightSeconds = runClients(clients, [&](int c) {
        const Session& s = sessions[size_t(c)];
        Link link(game);
        for (int i = 0; i < fights; ++i) {
            auto t0 = Clock::now();
            // All clients challenge the same opponent, so the fights of different threads meet on
            // that one character.
            auto a = post(link, kGamePath, packetOf(114, {s.qelId, s.token, opponent}));
            bool ok = a && a->GetCommand() == 1114 && a->GetStatus() == 0;
            fightFigures.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), ok);
        }
    });
    report("fight", fightFigures, fightSeconds);

    // The servers are stopped before their data directory is deleted, so it isn't removed while
    // they are still running.
    host.stop();
    std::filesystem::remove_all(dir);
    // A single failed request in either phase makes the exit code 1, so a script can detect it
    // without reading the output.
    return loginFigures.failures + fightFigures.failures == 0 ? 0 : 1;
}
