// One HTTP endpoint: POST requests to one path on one port, each body handed to a handler whose
// bytes go back as the answer. Event-driven: a few threads each wait on epoll for all of their
// connections, so a connection that sends nothing, or half a request, costs a socket and a little
// memory but never holds a thread; only running handlers do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct MHD_Daemon;

namespace kav::server {

struct HttpLimits {
    // Threads serving connections; 0: one per core this process may run on (at least 2). More
    // threads than cores pay off where handlers wait (password hashes, the database's locks).
    unsigned threads = 0;
    // Connections open at once from one client address, and in all.
    unsigned connectionsPerAddress = 64;
    unsigned connections = 4096;
    // A connection that sends nothing for this long is closed: an idle kept-alive connection as
    // well as a request whose header or body stops arriving (seconds).
    unsigned idleTimeoutSeconds = 10;
    // Connections the kernel holds before they are accepted.
    int listenQueue = 1024;
};

class HttpEndpoint {
public:
    using Handler = std::function<std::vector<uint8_t>(const uint8_t* data, size_t size)>;
    using Log = std::function<void(std::string_view)>;

    // Answers POSTs to `path` with `handler`. A body over `maxBody` bytes is not kept whole: the
    // handler receives its first maxBody + 1 bytes, which tells it the body was too long, and the
    // rest is read and dropped. Other paths get 404, other methods 405. `log` (may be empty)
    // receives the HTTP layer's own complaints, from its threads.
    HttpEndpoint(std::string path, size_t maxBody, Handler handler, HttpLimits limits = {}, Log log = {});
    // Stops serving and joins the threads.
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds `host`:`port` (0: a free port) and starts listening. False, with `error` set, when
    // the port cannot be had.
    bool bind(const std::string& host, int port, std::string* error);
    // The bound port (0 before bind).
    int port() const { return port_; }
    // Starts serving after bind; returns once connections are being accepted. False, with
    // `error` set, when the serving threads cannot be started.
    bool start(std::string* error = nullptr);
    // Stops accepting, finishes the handlers under way, closes every connection and joins.
    // Safe to call more than once.
    void stop();

    // The number of serving threads `limits` asks for.
    static unsigned threadsFor(const HttpLimits& limits);

private:
    // The library's callbacks, defined beside the implementation.
    friend struct HttpCallbacks;

    std::string path_;
    size_t maxBody_;
    Handler handler_;
    HttpLimits limits_;
    Log log_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
};

} // namespace kav::server
