// HTTP endpoints on cpp-httplib.
#include "server/http/HttpEndpoint.h"

#include <httplib.h>

#include <atomic>
#include <sys/socket.h>

namespace kav::server {
namespace {
// Requests are tiny and answered fast; a few workers per endpoint serve many clients.
constexpr size_t kWorkers = 8;
} // namespace

HttpEndpoint::HttpEndpoint(std::string path, size_t maxBody, Handler handler)
    : path_(std::move(path)), server_(std::make_unique<httplib::Server>()) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server_->set_payload_max_length(maxBody);
    // Reuse the address of a closed listener, but never share a port with another live server
    // (the library's default also sets SO_REUSEPORT, which would split the traffic silently).
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_keep_alive_timeout(1);
    server_->set_read_timeout(5);
    server_->set_write_timeout(5);
    server_->Post(path_, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        std::vector<uint8_t> answer = handler(reinterpret_cast<const uint8_t*>(req.body.data()), req.body.size());
        res.set_content(std::string(answer.begin(), answer.end()), "application/octet-stream");
    });
}

HttpEndpoint::~HttpEndpoint() { stop(); }

bool HttpEndpoint::bind(const std::string& host, int port, std::string* error) {
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
        if (port_ > 0) return true;
    } else if (server_->bind_to_port(host, port)) {
        port_ = port;
        return true;
    }
    port_ = 0;
    if (error) *error = "cannot listen on " + host + ":" + std::to_string(port) + " for " + path_;
    return false;
}

void HttpEndpoint::start() {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, finished] {
        server_->listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a server that has started listening; wait for that moment.
    while (!server_->is_running() && !*finished) std::this_thread::yield();
}

void HttpEndpoint::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

} // namespace kav::server
