// One HTTP endpoint: POST requests to one path on one port, each body handed to a handler whose
// bytes go back as the answer. Served by a small pool of threads until stopped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kav::server {

class HttpEndpoint {
public:
    using Handler = std::function<std::vector<uint8_t>(const uint8_t* data, size_t size)>;

    // Answers POSTs to `path` with `handler`; bodies over `maxBody` bytes get HTTP 413.
    HttpEndpoint(std::string path, size_t maxBody, Handler handler);
    // Stops serving and joins the threads.
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds `host`:`port` (0: a free port). False, with `error` set, when the port cannot be had.
    bool bind(const std::string& host, int port, std::string* error);
    // The bound port (0 before bind).
    int port() const { return port_; }
    // Starts serving on a background thread; returns once connections are being accepted.
    void start();
    // Stops accepting, finishes the requests under way and joins. Safe to call more than once.
    void stop();

private:
    std::string path_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace kav::server
