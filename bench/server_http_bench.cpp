// The stand-in servers' HTTP front under load, beside a bare server of the same HTTP layer that
// answers a fixed body. Each server runs in a child process pinned to two cores; the clients run
// on the other cores over kept-alive loopback connections. Prints requests per second, latency
// percentiles, the worst delay while 1 000 idle or half-open connections are held, and the peak
// memory of a burst of registrations at both password-hash costs. Stops by itself.
// Usage: server-http-bench [--clients N] [--seconds S] [--runs N]
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "server/ServerHost.h"
#include "server/http/HttpEndpoint.h"
#include "server_bench_priority.h"

#include <microhttpd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kav::server;
using Clock = std::chrono::steady_clock;

namespace {

// ---- the servers, in a child process ----

// The answer of the bare server: as long as the stand-in's answer to the update check.
const char kFixedBody[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijk";

// libmicrohttpd calls this several times for one request: first with an empty state, then with
// pieces of the body, and last with an upload size of 0, when the answer is queued.
MHD_Result bareAnswer(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*,
                      size_t* uploadSize, void** state) {
    // The connection pointer serves only as a non-null mark that the first call has happened; it
    // is not read through the state.
    if (!*state) {
        *state = connection;
        return MHD_YES;
    }
    // Setting the size to 0 tells the library that the piece was consumed. The body is discarded,
    // and no answer is queued until all of it has arrived.
    if (*uploadSize) {
        *uploadSize = 0;
        return MHD_YES;
    }
    // The size leaves out the terminating zero. The persistent mode lets the library use the
    // static array in place, without copying or freeing it.
    MHD_Response* response =
        MHD_create_response_from_buffer(sizeof kFixedBody - 1, const_cast<char*>(kFixedBody), MHD_RESPMEM_PERSISTENT);
    MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Drops only our reference; the queued response keeps its own until it has been sent.
    MHD_destroy_response(response);
    return queued;
}

// Turns off Nagle's algorithm when a connection starts, so that small answers are not held back
// waiting for acknowledgements. The notice for a closing connection is ignored.
void bareNoDelay(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode what) {
    if (what != MHD_CONNECTION_NOTIFY_STARTED) return;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    int yes = 1;
    if (info) setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Serves until standard input closes; the first line printed is "account-port game-port".
int serve(const std::string& kind) {
    SetBufferAssertSink([](const char*, const char*, const char*, int) {});
    if (kind == "bare") {
        // The same threads, limits and socket options as the account endpoint that answers the
        // update checks measured beside it, and nothing else.
        HttpLimits limits;
        limits.threads = 2 * HttpEndpoint::threadsFor(HttpLimits{});
        // The port stays 0 from the value initialization, so the kernel picks a free one; it is
        // read back from the daemon below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        MHD_Daemon* daemon =
            MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &bareAnswer,
                             nullptr, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_LISTEN_BACKLOG_SIZE,
                             static_cast<unsigned int>(limits.listenQueue), MHD_OPTION_THREAD_POOL_SIZE,
                             static_cast<unsigned int>(limits.threads), MHD_OPTION_CONNECTION_LIMIT,
                             static_cast<unsigned int>(limits.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
                             static_cast<unsigned int>(limits.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
                             static_cast<unsigned int>(limits.idleTimeoutSeconds), MHD_OPTION_NOTIFY_CONNECTION,
                             &bareNoDelay, nullptr, MHD_OPTION_END);
        if (!daemon) return 1;
        int port = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
        // The account and game port are the same here, because spawn() expects two numbers. The
        // flush is needed since output to a pipe is buffered, and the parent waits for this line.
        std::printf("%d %d\n", port, port);
        std::fflush(stdout);
        char c;
        // Blocks until end of file, which comes when finish() closes the parent's end of the pipe.
        while (read(0, &c, 1) > 0) {}
        MHD_stop_daemon(daemon);
        return 0;
    }
    // The random suffix gives each server process a data directory of its own, so that no run
    // starts with another run's accounts.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("kav-http-bench-" + std::to_string(rd()));
    ServerConfig config;
    config.dataDir = dir.string();
    config.log = [](std::string_view) {};
    // Only "light" changes the hash memory; any other kind, such as "strong", keeps the default of
    // the configuration.
    if (kind == "light") config.passwordHashMemory = kEmbeddedHashMemory;
    int code = 0;
    {
        // The inner block destroys the host before its data directory is removed below.
        ServerHost host(config);
        std::string error;
        if (!host.start(&error)) {
            std::fprintf(stderr, "cannot start the servers: %s\n", error.c_str());
            code = 1;
        } else {
            std::printf("%d %d\n", host.accountPort(), host.gamePort());
            std::fflush(stdout);
            char c;
            while (read(0, &c, 1) > 0) {}
        }
    }
    std::filesystem::remove_all(dir);
    return code;
}

// A running server process as the parent sees it. `input` is the write end of the child's standard
// input, and closing it is the signal to stop. The ports stay 0 if the child ended without
// reporting them.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int accountPort = 0, gamePort = 0;
};

// Starts this same program again with --serve and waits for its line of ports. Finish one child
// before starting the next: a second child would inherit the write end of the first one's input,
// and the first would then not see end of file when finish() closes it.
Child spawn(const std::string& kind, const cpu_set_t& cores) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // Set before the exec, so that every thread the server starts inherits these cores.
        sched_setaffinity(0, sizeof cores, &cores);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // Without this the child would hold its own input open and its read loop would never end.
        close(toChild[1]);
        close(fromChild[0]);
        execl("/proc/self/exe", "server-http-bench", "--serve", kind.c_str(), static_cast<char*>(nullptr));
        // Reached only when the exec failed. _exit leaves the parent's buffered output, copied by
        // the fork, unprinted.
        _exit(127);
    }
    close(toChild[0]);
    // With the parent's copy of the write end closed, the read loop below also ends when the child
    // dies before printing its line.
    close(fromChild[1]);
    child.input = toChild[1];
    std::string line;
    char c;
    while (read(fromChild[0], &c, 1) == 1 && c != '\n') line += c;
    close(fromChild[0]);
    // A line "45001 45002" fills both ports; an empty line leaves them at 0.
    std::sscanf(line.c_str(), "%d %d", &child.accountPort, &child.gamePort);
    return child;
}

// Stops the child; returns its peak resident memory in MiB (from the kernel's high-water mark).
double finish(Child& child) {
    double peakMiB = 0;
    // Has to be read while the child still runs, since the memory lines are gone once it exits.
    // The kernel gives kB: "VmHWM: 51200 kB" becomes 50.0 MiB, with the label skipped by the
    // offset of 6.
    std::ifstream status("/proc/" + std::to_string(child.pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peakMiB = std::atof(line.c_str() + 6) / 1024.0;
    // The end of file lets the child leave its read loop and shut down; waitpid then collects it,
    // so the next server starts with the cores free.
    close(child.input);
    int code = 0;
    waitpid(child.pid, &code, 0);
    return peakMiB;
}

// ---- the clients ----

std::string packetOf(int command, const std::vector<std::string>& strings, const std::vector<int>& ints = {},
                     const std::vector<int>& chars = {}) {
    // The fields are written in a fixed order: all strings, then all ints, then all chars. A
    // packet that mixes them differently has to be built by hand, as registerPlayer() does.
    SendPackage p(128, kEndianBig);
    p.SetCommand(short(command));
    for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
    for (int v : ints) p.GetBuffer()->Write(v);
    for (int v : chars) p.GetBuffer()->Write(char(v));
    const unsigned char* b = p.GetData();
    // The length is passed along because a packet can contain zero bytes, which would cut a plain
    // C string short.
    return std::string(reinterpret_cast<const char*>(b), p.GetDataSize());
}

// Opens a loopback connection from a chosen source address, which lets holdConnections() appear as
// many clients. The source port is left at 0 for the kernel to choose. Returns -1 on failure;
// otherwise the caller owns the descriptor.
int connectFrom(const std::string& source, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// No Connection header is sent, because HTTP/1.1 keeps connections alive by default, and the
// repeated exchanges of a Connection build on that.
std::string postRequest(int port, const char* path, const std::string& body) {
    return std::string("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// One kept-alive client connection. exchange() sends the request and returns the answer's body,
// or false when the connection failed.
class Connection {
public:
    // Opens nothing yet; the first exchange() connects.
    Connection(int port, std::string source = "127.0.0.1") : port_(port), source_(std::move(source)) {}
    ~Connection() {
        if (fd_ >= 0) close(fd_);
    }
    bool exchange(const std::string& request, std::string* body) {
        // Also the way back after a failure: drop() leaves -1 here, so the next exchange opens a
        // new connection.
        if (fd_ < 0) fd_ = connectFrom(source_, port_);
        if (fd_ < 0) return false;
        // A closed peer gives an error instead of SIGPIPE, and a request sent only in part counts
        // as a failure.
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return drop();
        // npos means that the end of the headers has not been seen yet. After that, `headEnd` is
        // where the body starts and `length` is its size.
        size_t length = std::string::npos, headEnd = 0;
        got_.clear();
        char buffer[8192];
        while (true) {
            if (length == std::string::npos) {
                size_t end = got_.find("\r\n\r\n");
                if (end != std::string::npos) {
                    size_t at = got_.find("Content-Length: ");
                    // A match behind the blank line belongs to the body and does not count. An
                    // answer without a length is refused, as there would be no way to tell where
                    // it ends.
                    if (at == std::string::npos || at > end) return drop();
                    length = std::strtoul(got_.c_str() + at + 16, nullptr, 10);
                    headEnd = end + 4;
                    // The status code follows the nine characters of "HTTP/1.1 ". Any other status
                    // closes the connection, so that the unread rest of its body can't be taken
                    // for the next answer.
                    if (got_.compare(9, 3, "200") != 0) return drop();
                }
            }
            // Tested before each recv, because the body often arrives together with the headers
            // and another recv would then block. With headers of 150 bytes and a length of 83,
            // reading stops at 233 bytes.
            if (length != std::string::npos && got_.size() >= headEnd + length) break;
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // 0 means that the server closed the connection, a negative value an error; either way
            // the answer is incomplete.
            if (n <= 0) return drop();
            got_.append(buffer, size_t(n));
        }
        if (body) body->assign(got_, headEnd, length);
        return true;
    }

private:
    // Returns false so that exchange() can close and report the failure in one statement. Call it
    // only with an open descriptor.
    bool drop() {
        close(fd_);
        fd_ = -1;
        return false;
    }
    int port_;
    std::string source_;
    int fd_ = -1;
    std::string got_;
};

// Time a set of threads has run on a cpu and waited for one, from the kernel's scheduler
// statistics (nanoseconds).
struct CpuTimes {
    long long runNs = 0, waitNs = 0;
};

// Adds to `into` instead of replacing it, so that cpuTimesOf() can sum up threads. Reading at
// offset 0 lets load() use one open descriptor again and again and get fresh numbers each time.
bool readSchedstat(int fd, CpuTimes* into) {
    char text[96];
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    text[n] = '\0';
    long long run = 0, wait = 0;
    if (std::sscanf(text, "%lld %lld", &run, &wait) != 2) return false;
    into->runNs += run;
    into->waitNs += wait;
    return true;
}

// All threads of process `pid`.
CpuTimes cpuTimesOf(pid_t pid) {
    CpuTimes total;
    // With the error code, a process whose task directory can't be opened gives zeros instead of
    // an exception.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        int fd = open((task.path() / "schedstat").c_str(), O_RDONLY | O_CLOEXEC);
        // A thread may end between the listing and the open; it is left out of the sum.
        if (fd < 0) continue;
        readSchedstat(fd, &total);
        close(fd);
    }
    return total;
}

// The result of one load() call. The percentiles and worst() depend on both lists being sorted,
// which load() does last. Since each list is sorted on its own, equal positions do not belong to
// the same request.
struct Figures {
    double perSecond = 0;
    std::vector<double> latenciesMs; // sorted
    // Each request's latency less the time its client thread itself waited for a cpu meanwhile:
    // what the server and the network took (sorted).
    std::vector<double> serverSideMs;
    int failures = 0;
    // The server process over the run: cpu time used, and time its threads were ready but had no
    // cpu (behind each other, or behind other programs), both in cores (seconds per second).
    double serverBusy = 0, serverWaited = 0;
    static double pct(const std::vector<double>& v, double p) {
        // Takes the value at position p times the size: of 200 latencies, p99 is the one at index
        // 198. The minimum keeps p = 1 inside the list.
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
    double pct(double p) const { return pct(latenciesMs, p); }
    double serverSidePct(double p) const { return pct(serverSideMs, p); }
    double worst() const { return latenciesMs.empty() ? 0.0 : latenciesMs.back(); }
};

// `clients` connections to the server `server` listening on `port`, each sending the requests
// of `mix` in turn for `seconds`: back to back, or each at a steady `perClient` requests a
// second.
Figures load(pid_t server, int port, const std::vector<std::string>& mix, int clients, double seconds,
             double perClient = 0) {
    // Each client thread keeps its own lists and takes the mutex only once, after its last
    // request, so the locking does not disturb the measured latencies.
    std::mutex mutex;
    Figures all;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // The extra 50 ms make up for the pause before `go` is set: with 2 seconds, the deadline is
    // 2050 ms from here and about 2000 ms from the start of the run.
    auto deadline = Clock::now() + std::chrono::milliseconds(int(seconds * 1000) + 50);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Connection connection(port);
            std::vector<double> mine, serverSide;
            int failed = 0;
            // Opened by the client thread itself, because the path refers to the thread that opens
            // it.
            int self = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
            for (const std::string& request : mix) connection.exchange(request, nullptr); // connected and warm
            while (!go) std::this_thread::yield();
            auto next = Clock::now();
            const auto gap = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(perClient > 0 ? 1.0 / perClient : 0.0));
            // Starting at the client's own number spreads the clients over the mix: with four
            // requests, client 5 begins with the second one.
            for (size_t i = size_t(c); Clock::now() < deadline; ++i) {
                if (perClient > 0) {
                    // The schedule advances by a fixed gap, not from the end of the last answer:
                    // 250 requests a second give one every 4 ms. A client that falls behind does
                    // not sleep until it has caught up.
                    next += gap;
                    std::this_thread::sleep_until(next);
                }
                CpuTimes before, after;
                bool counted = self >= 0 && readSchedstat(self, &before);
                auto t0 = Clock::now();
                bool ok = connection.exchange(mix[i % mix.size()], nullptr);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                counted = counted && readSchedstat(self, &after);
                mine.push_back(ms);
                // A latency of 3.0 ms with 1 200 000 ns of waiting leaves 1.8 ms. The statistics
                // are read just outside the timed part, so the wait can exceed the latency, hence
                // the floor at 0. Without statistics the full latency is used.
                serverSide.push_back(counted ? std::max(0.0, ms - double(after.waitNs - before.waitNs) / 1e6) : ms);
                if (!ok) ++failed;
            }
            if (self >= 0) close(self);
            std::lock_guard<std::mutex> lock(mutex);
            all.latenciesMs.insert(all.latenciesMs.end(), mine.begin(), mine.end());
            all.serverSideMs.insert(all.serverSideMs.end(), serverSide.begin(), serverSide.end());
            all.failures += failed;
        });
    }
    // Gives the clients time to connect and warm up, so that this work stays mostly out of the
    // server's cpu figures.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CpuTimes serverBefore = cpuTimesOf(server);
    auto start = Clock::now();
    go = true;
    // After the joins no thread writes to the lists, so they are read without the lock. The
    // elapsed time includes requests that began before the deadline and ended after it.
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    CpuTimes serverAfter = cpuTimesOf(server);
    std::sort(all.latenciesMs.begin(), all.latenciesMs.end());
    std::sort(all.serverSideMs.begin(), all.serverSideMs.end());
    all.perSecond = double(all.latenciesMs.size()) / elapsed;
    // Nanoseconds become cores: 3e9 ns of cpu time in a run of 2 seconds are 1.5 cores busy.
    all.serverBusy = double(serverAfter.runNs - serverBefore.runNs) / 1e9 / elapsed;
    all.serverWaited = double(serverAfter.waitNs - serverBefore.waitNs) / 1e9 / elapsed;
    return all;
}

void print(const char* what, const Figures& f) {
    std::printf(
        "  %-34s %7.0f req/s  ms p50 %5.2f p99 %6.2f max %6.2f | less client's cpu waits: p99 %6.2f | "
        "server cores busy %.2f, waited %.2f | failures %d\n",
        what, f.perSecond, f.pct(0.50), f.pct(0.99), f.worst(), f.serverSidePct(0.99), f.serverBusy, f.serverWaited,
        f.failures);
}

struct Session {
    std::string qelId, token, userName, password;
};

// Creates an account with command 1, then a character with command 121, which needs the id and
// token from the first answer. The session keeps the user name and password for the later logins.
// If the first exchange fails, all its fields are empty.
Session registerPlayer(int accountPort, int gamePort, const std::string& name) {
    Connection account(accountPort), game(gamePort);
    std::string body;
    Session s;
    if (!account.exchange(postRequest(accountPort, kAccountPath, packetOf(1, {"0", "0", "bench"})), &body)) return s;
    RecvPackage a(reinterpret_cast<const unsigned char*>(body.data()), uint32_t(body.size()), kEndianBig);
    // The reads follow the order of the strings in the answer: id, user name, password, token.
    // Reordering them would swap the values.
    s.qelId = a.GetBuffer()->GetString();
    s.userName = a.GetBuffer()->GetString();
    s.password = a.GetBuffer()->GetString();
    s.token = a.GetBuffer()->GetString();
    // Built by hand because a char stands between two ints here, an order packetOf() can't
    // produce.
    SendPackage p(128, kEndianBig);
    p.SetCommand(121);
    for (const std::string& f : {std::string("0"), std::string("0"), s.qelId, s.token}) p.GetBuffer()->Write(f.c_str());
    p.GetBuffer()->Write(1);
    p.GetBuffer()->Write(name.c_str());
    p.GetBuffer()->Write(char(1));
    p.GetBuffer()->Write(1);
    const unsigned char* b = p.GetData();
    game.exchange(postRequest(gamePort, kGamePath, std::string(reinterpret_cast<const char*>(b), p.GetDataSize())),
                  nullptr);
    return s;
}

// Opens `count` connections to `port` from 127.0.0.2 upwards (below the per-address limit on
// each); every other one sends the start of a request and then nothing.
std::vector<int> holdConnections(int port, int count, unsigned perAddress) {
    std::vector<int> fds;
    const std::string partial[] = {
        "POST /vskkavServer/servlet/KavScheduleServlet HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le",
        "POST /vskkavServer/servlet/KavScheduleServlet HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60\r\n\r\nab",
    };
    unsigned each = perAddress - 1;
    for (int i = 0; i < count; ++i) {
        int fd = connectFrom("127.0.0." + std::to_string(2 + unsigned(i) / each), port);
        if (fd < 0) continue;
        if (i % 2) {
            // The odd connections alternate between the two fragments: 1 stops inside a header, 3
            // sends complete headers but only two of the 60 body bytes.
            const std::string& p = partial[(i / 2) % 2];
            send(fd, p.data(), p.size(), MSG_NOSIGNAL);
        }
        fds.push_back(fd);
    }
    return fds;
}

int stillOpen(const std::vector<int>& fds) {
    int open = 0;
    for (int fd : fds) {
        char c;
        // Looks without waiting and without consuming anything. "Would block" means open and
        // silent; 0 means closed by the server. A connection with data to read is not counted
        // either.
        ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open;
    }
    return open;
}

// The machine's load: the figures mean most when it is low.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// Idle time of each cpu so far, from /proc/stat.
std::vector<long long> idleTimes() {
    // Indexed by cpu number; cpus that /proc/stat does not list stay at 0.
    std::vector<long long> idle(CPU_SETSIZE, 0);
    std::ifstream in("/proc/stat");
    for (std::string line; std::getline(in, line);) {
        int cpu = -1;
        long long user, nice, system, idleTicks;
        if (std::sscanf(line.c_str(), "cpu%d %lld %lld %lld %lld", &cpu, &user, &nice, &system, &idleTicks) == 5 &&
            cpu >= 0 && cpu < CPU_SETSIZE)
            idle[size_t(cpu)] = idleTicks;
    }
    return idle;
}

// Our cpus, the least busy first: the machine may be shared, and the servers' two cores should
// be the quietest ones.
std::vector<int> cpusByIdleness(const cpu_set_t& mine) {
    // The counters run since boot, so only the difference between two readings shows how idle a
    // cpu is now.
    std::vector<long long> before = idleTimes();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<long long> after = idleTimes();
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine)) cpus.push_back(cpu);
    // Cpus with equal idle time keep their numerical order.
    std::stable_sort(cpus.begin(), cpus.end(), [&](int a, int b) {
        return after[size_t(a)] - before[size_t(a)] > after[size_t(b)] - before[size_t(b)];
    });
    return cpus;
}

// Takes a copy, so the caller's order is kept. For an even count it returns the upper of the two
// middle values: 3 for 1, 2, 3, 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Peak memory of a server child while `count` quick registrations arrive at once.
double registrationBurstPeak(const char* kind, const cpu_set_t& cores, int count) {
    // Each registration has a thread and a connection of its own. All are joined before finish()
    // reads the high-water mark, so the peak covers the whole burst.
    Child child = spawn(kind, cores);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            Connection c(child.accountPort);
            c.exchange(postRequest(child.accountPort, kAccountPath, packetOf(1, {"0", "0", "burst"})), nullptr);
        });
    }
    for (auto& t : threads) t.join();
    return finish(child);
}

} // namespace

int main(int argc, char** argv) {
    // Must come first: a server child is to inherit the priority and the cores, not to fork again
    // or parse options.
    if (argc == 3 && !std::strcmp(argv[1], "--serve")) return serve(argv[2]);
    const std::string priority = kav::bench::raiseBenchPriority(); // the servers inherit it
    int clients = 32, runs = 5;
    double seconds = 2;
    // Options are read in pairs. Unknown names are skipped with their value, and a last option
    // without a value is ignored. The minimums keep at least one client and one run.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clients"))
            clients = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(0.2, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::signal(SIGPIPE, SIG_IGN);
    SetBufferAssertSink([](const char*, const char*, const char*, int) {});
    rlimit files{};
    // Raises the soft limit on open files to the hard one, for this process and, by inheritance,
    // for the servers, as both ends of the 1 000 held connections need descriptors.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // The servers get the two quietest of our cores, the clients the rest (when there are more).
    cpu_set_t mine, serverCores, clientCores;
    // Read before this process is narrowed to the client cores, so that it still holds all cpus we
    // may use.
    sched_getaffinity(0, sizeof mine, &mine);
    CPU_ZERO(&serverCores);
    CPU_ZERO(&clientCores);
    std::string serverCpus;
    int taken = 0;
    for (int cpu : cpusByIdleness(mine)) {
        if (taken < 2) {
            CPU_SET(cpu, &serverCores);
            serverCpus += (taken ? "," : "") + std::to_string(cpu);
            ++taken;
        } else {
            CPU_SET(cpu, &clientCores);
        }
    }
    // Threads started later inherit this mask, while spawn() replaces it for the servers. With two
    // cpus or fewer none is left for the clients, so they share all of them.
    if (CPU_COUNT(&clientCores) > 0)
        sched_setaffinity(0, sizeof clientCores, &clientCores);
    else
        clientCores = mine;

    HttpLimits limits;
    std::printf(
        "server HTTP layer, measured with: servers in a process of their own on cpus %s (serving threads: "
        "one per core for the game server, two for the account server and the bare layer), %d client "
        "threads on %d other cpus, each with one kept-alive connection, requests back to back; %d runs of "
        "%.1f s, the bare layer and the stand-in alternating; %s; load average %s\n",
        serverCpus.c_str(), clients, CPU_COUNT(&clientCores), runs, seconds, priority.c_str(), loadAverage().c_str());
    std::printf(
        "  mix of the game server: verify (120: session check + character and account reads), balances "
        "(17), notice (19), storage list (211), in turn; the update check (11) of the account server alone\n");
    std::printf(
        "  'less client's cpu waits': each latency less the time its client thread was ready but had no "
        "cpu; 'server cores busy/waited': the server process's cpu time and the time its threads were ready "
        "without a cpu (behind each other or other programs), in cores\n");

    // Built anew for each server, since the port and the session differ every time.
    auto gameMix = [](int port, const Session& s) {
        std::vector<std::string> mix;
        mix.push_back(postRequest(port, kGamePath, packetOf(120, {"0", "0", s.qelId, s.token}, {1})));
        for (int command : {17, 19, 211})
            mix.push_back(postRequest(port, kGamePath, packetOf(command, {s.qelId, s.token})));
        return mix;
    };
    // Also sent to the bare server, so that both layers receive the same request apart from the
    // port.
    auto updateCheck = [](int port) {
        return std::vector<std::string>{postRequest(port, kAccountPath, packetOf(11, {"0", "0", "bench"}))};
    };

    // Side by side: the bare layer and the stand-in servers, alternating, medians of the runs.
    std::vector<Figures> bareRuns, checkRuns, mixRuns;
    for (int run = 0; run < runs; ++run) {
        // New processes for each run, so nothing carries over. Alternating them lets a change in
        // the machine's load touch both sides.
        Child bare = spawn("bare", serverCores);
        bareRuns.push_back(load(bare.pid, bare.accountPort, updateCheck(bare.accountPort), clients, seconds));
        finish(bare);

        Child stand = spawn("strong", serverCores);
        checkRuns.push_back(load(stand.pid, stand.accountPort, updateCheck(stand.accountPort), clients, seconds));
        Session s = registerPlayer(stand.accountPort, stand.gamePort, "Bench" + std::to_string(run));
        mixRuns.push_back(load(stand.pid, stand.gamePort, gameMix(stand.gamePort, s), clients, seconds));
        finish(stand);
        std::printf("  run %d\n", run + 1);
        print("bare layer, fixed body", bareRuns.back());
        print("stand-in, update check (11)", checkRuns.back());
        print("stand-in, game mix", mixRuns.back());
    }
    // `format` must take exactly three doubles: median, minimum and maximum.
    auto spread = [](const std::vector<Figures>& figures, auto value, const char* format) {
        std::vector<double> v;
        for (const Figures& f : figures) v.push_back(value(f));
        std::sort(v.begin(), v.end());
        char text[96];
        std::snprintf(text, sizeof text, format, median(v), v.front(), v.back());
        return std::string(text);
    };
    auto rate = [](const Figures& f) { return f.perSecond; };
    auto p99 = [](const Figures& f) { return f.pct(0.99); };
    auto serverP99 = [](const Figures& f) { return f.serverSidePct(0.99); };
    std::vector<double> checkRatio, mixRatio;
    for (int run = 0; run < runs; ++run) {
        // Each run is compared with the bare run just before it: 45 000 against 50 000 requests a
        // second gives 0.90. The targets use the median of these ratios, not the ratio of the
        // medians.
        checkRatio.push_back(checkRuns[size_t(run)].perSecond / bareRuns[size_t(run)].perSecond);
        mixRatio.push_back(mixRuns[size_t(run)].perSecond / bareRuns[size_t(run)].perSecond);
    }
    std::printf("  medians of %d runs (min-max):\n", runs);
    for (auto [what, figures] : {std::pair<const char*, std::vector<Figures>*>{"bare layer", &bareRuns},
                                 {"update check (11)", &checkRuns},
                                 {"game mix", &mixRuns}}) {
        std::printf("    %-18s %s   p99 %s   less client's cpu waits: p99 %s\n", what,
                    spread(*figures, rate, "%.0f req/s (%.0f-%.0f)").c_str(),
                    spread(*figures, p99, "%.2f ms (%.2f-%.2f)").c_str(),
                    spread(*figures, serverP99, "%.2f ms (%.2f-%.2f)").c_str());
    }
    double mixRate = median(mixRatio), checkRate = median(checkRatio);
    double mixP99 = median([&] {
        std::vector<double> v;
        for (auto& f : mixRuns) v.push_back(f.pct(0.99));
        return v;
    }());
    std::printf("  target: >= 0.90x the bare layer's req/s: game mix %.2fx (%s), update check %.2fx (%s)\n", mixRate,
                mixRate >= 0.9 ? "met" : "NOT met", checkRate, checkRate >= 0.9 ? "met" : "NOT met");
    std::printf("  target: p99 <= 5 ms at %d clients: game mix %.2f ms (%s)\n", clients, mixP99,
                mixP99 <= 5 ? "met" : "NOT met");

    // The same clients at a steady pace well below saturation: the latency of one request
    // rather than the length of the queue.
    {
        Child stand = spawn("strong", serverCores);
        Session s = registerPlayer(stand.accountPort, stand.gamePort, "Steady");
        // The rate is per client: with the default 32 clients, 8 000 requests a second in total.
        Figures f = load(stand.pid, stand.gamePort, gameMix(stand.gamePort, s), clients, seconds, 250);
        print("game mix, 250 req/s per client", f);
        finish(stand);
    }

    // The same while two players log in over and over: their password hashes take the servers'
    // cores from the game server's thread.
    {
        Child stand = spawn("strong", serverCores);
        Session s = registerPlayer(stand.accountPort, stand.gamePort, "Hasher");
        std::atomic<bool> done{false};
        std::atomic<int> loginCount{0};
        std::vector<std::thread> loggers;
        // The two login threads start before the load and run through all of it, on the client
        // cores like the other clients.
        for (int i = 0; i < 2; ++i) {
            loggers.emplace_back([&] {
                Connection account(stand.accountPort);
                const std::string request =
                    postRequest(stand.accountPort, kAccountPath, packetOf(3, {"0", "0", s.userName, s.password}));
                while (!done) {
                    account.exchange(request, nullptr);
                    ++loginCount;
                }
            });
        }
        Figures f = load(stand.pid, stand.gamePort, gameMix(stand.gamePort, s), clients, seconds);
        // Set only after load() has returned. Each login thread finishes its current exchange
        // first, and the joins must precede finish(), because the threads use the server and the
        // session by reference.
        done = true;
        for (auto& t : loggers) t.join();
        char what[64];
        std::snprintf(what, sizeof what, "game mix beside %d logins", loginCount.load());
        print(what, f);
        finish(stand);
    }

    // Requests while 1 000 connections sit idle or half-open.
    {
        Child stand = spawn("strong", serverCores);
        Session s = registerPlayer(stand.accountPort, stand.gamePort, "Holder");
        // Opened before the load on the same port the clients use, and kept until it has ended.
        std::vector<int> held = holdConnections(stand.gamePort, 1000, limits.connectionsPerAddress);
        Figures f = load(stand.pid, stand.gamePort, gameMix(stand.gamePort, s), 8, seconds);
        // Counted before the descriptors are closed below, to show how many the server kept
        // through the run.
        int open = stillOpen(held);
        std::printf("  with %zu connections held (half idle, half sent part of a request; %d still open after):\n",
                    held.size(), open);
        print("  8 clients, game mix", f);
        std::printf("  target: no request delayed over 50 ms while they are held: worst %.2f ms (%s)\n", f.worst(),
                    f.worst() <= 50 ? "met" : "NOT met");
        for (int fd : held) close(fd);
        finish(stand);
    }

    // Memory of 16 registrations arriving at once: hashes wait for one of the two cores.
    double strongPeak = registrationBurstPeak("strong", serverCores, 16);
    // Each cost needs a server process of its own, because the high-water mark of a process does
    // not fall again.
    double lightPeak = registrationBurstPeak("light", serverCores, 16);
    std::printf(
        "password hashes, 16 registrations at once on 2 cores: server peak RSS %.1f MiB at the strong cost, "
        "%.1f MiB at the embedded cost\n",
        strongPeak, lightPeak);
    return 0;
}
