// HTTP endpoints on GNU libmicrohttpd: a pool of threads, each with its own epoll set, sharing one
// listening socket that we open ourselves (to pick the address, a free port and a deep queue).
#include "server/http/HttpEndpoint.h"

#include "server/UsableCores.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kav::server {

namespace {

// What one request has delivered so far.
struct Exchange {
    // Decided once from the request header; the body of a request that is not served is read but
    // not kept.
    bool served = false; // a POST to our path
    // Holds at most maxBody_ + 1 bytes. The extra byte lets the handler tell a body that is too
    // long from one that just fits.
    std::vector<uint8_t> body;
};

bool queue(MHD_Connection* connection, unsigned status, const uint8_t* data, size_t size) {
    // The library makes its own copy, so the caller's buffer may go as soon as this returns. The
    // const_cast is only there because the C interface takes a plain pointer.
    MHD_Response* response = MHD_create_response_from_buffer(size, const_cast<uint8_t*>(data), MHD_RESPMEM_MUST_COPY);
    if (!response) return false;
    if (size) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/octet-stream");
    MHD_Result queued = MHD_queue_response(connection, status, response);
    // Gives up our reference only; a queued response is kept by the library until it has been
    // sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

} // namespace

// The functions libmicrohttpd calls, with the endpoint passed back as `cls`. For one request
// onRequest runs several times: once for the header, once for each piece of the body and once more
// at its end, when the answer is queued. The Exchange in *state links these calls, and onCompleted
// frees it. With several threads, requests run side by side, so the handler and the log function
// must cope with simultaneous calls.
struct HttpCallbacks {
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                                const char* upload, size_t* uploadSize, void** state) {
        auto* self = static_cast<HttpEndpoint*>(cls);
        auto* exchange = static_cast<Exchange*>(*state);
        if (!exchange) {
            // The header has arrived; the body (if any) follows in later calls.
            exchange = new (std::nothrow) Exchange;
            // MHD_NO makes the library close the connection without an answer.
            if (!exchange) return MHD_NO;
            exchange->served = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0 && self->path_ == url;
            *state = exchange;
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            if (exchange->served && exchange->body.size() <= self->maxBody_) {
                // Room is counted up to one byte past the limit. With a limit of 100 and 90 bytes
                // held, a piece of 50 adds 11, making 101; after that the test above drops further
                // pieces, while the upload is still read to its end.
                size_t room = self->maxBody_ + 1 - exchange->body.size();
                size_t take = *uploadSize < room ? *uploadSize : room;
                try {
                    exchange->body.insert(exchange->body.end(), upload, upload + take);
                } catch (const std::bad_alloc&) {
                    // An exception must not pass through the C library that called us, so running
                    // out of memory ends the connection instead.
                    return MHD_NO;
                }
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        // Refusals wait until the whole body has been read. The right path with another method
        // gets 405, any other path 404.
        if (!exchange->served) {
            unsigned status = self->path_ == url ? MHD_HTTP_METHOD_NOT_ALLOWED : MHD_HTTP_NOT_FOUND;
            return queue(connection, status, nullptr, 0) ? MHD_YES : MHD_NO;
        }
        std::vector<uint8_t> answer;
        try {
            answer = self->handler_(exchange->body.data(), exchange->body.size());
        } catch (...) {
            // Whatever the handler throws stops here, for the same reason as above, and the client
            // gets an empty 500.
            return queue(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, nullptr, 0) ? MHD_YES : MHD_NO;
        }
        return queue(connection, MHD_HTTP_OK, answer.data(), answer.size()) ? MHD_YES : MHD_NO;
    }

    static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        // Also runs for requests that were broken off, so a half-read body is freed too. If no
        // Exchange could be allocated the pointer is null, and deleting null does nothing.
        delete static_cast<Exchange*>(*state);
        *state = nullptr;
    }

    // Answers are one small write each; without this, a kept-alive connection waits for the
    // client's delayed acknowledgement before each answer goes out.
    static void onConnection(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode what) {
        // The library reports the closing of a connection here as well, when there is nothing left
        // to set.
        if (what != MHD_CONNECTION_NOTIFY_STARTED) return;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info) return;
        int yes = 1;
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }

    static void onLog(void* cls, const char* format, va_list args) {
        auto* self = static_cast<HttpEndpoint*>(cls);
        if (!self->log_) return;
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        // Measured on the text itself, because vsnprintf returns the length the full message would
        // have had, which can be more than the 255 characters that fit.
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
        self->log_("http " + self->path_ + ": " + std::string(line, length));
    }
};

HttpEndpoint::HttpEndpoint(std::string path, size_t maxBody, Handler handler, HttpLimits limits, Log log)
    : path_(std::move(path)), maxBody_(maxBody), handler_(std::move(handler)), limits_(limits), log_(std::move(log)) {}

HttpEndpoint::~HttpEndpoint() { stop(); }

unsigned HttpEndpoint::threadsFor(const HttpLimits& limits) {
    // A configured number is taken as it is, even 1. Only the automatic choice has a minimum: one
    // usable core gives 2 threads, eight give 8.
    if (limits.threads) return limits.threads;
    unsigned cores = usableCores();
    return cores < 2 ? 2 : cores;
}

// Opens the listening socket without serving yet, so port_ is known before start is called. Port 0
// lets the system pick a free port.
bool HttpEndpoint::bind(const std::string& host, int port, std::string* error) {
    auto fail = [&](const char* why) {
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        port_ = 0;
        if (error)
            *error = "cannot listen on " + host + ":" + std::to_string(port) + " for " + path_ + " (" + why + ")";
        return false;
    };
    if (listenFd_ >= 0 || daemon_) return fail("already bound");
    // Accepts IPv4 and IPv6 alike; only the first address found is tried.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return fail("unknown address");
    listenFd_ = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        freeaddrinfo(found);
        return fail(std::strerror(errno));
    }
    // Reuse the address of a closed listener, but never share a port with another live server.
    int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The leading colons are needed, since plain bind would mean this method.
    int bound = ::bind(listenFd_, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (bound != 0 || listen(listenFd_, limits_.listenQueue) != 0) return fail(std::strerror(errno));
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Asks the system for the real port, which differs from the requested one when that was 0. The
    // port sits in a different structure for each address family and in network byte order, hence
    // the choice and ntohs below.
    if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail(std::strerror(errno));
    port_ = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return true;
}

bool HttpEndpoint::start(std::string* error) {
    // Starting again while already serving changes nothing and counts as success.
    if (daemon_) return true;
    if (listenFd_ < 0) {
        if (error) *error = "the endpoint for " + path_ + " is not bound";
        return false;
    }
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
    // One thread is the daemon's own epoll thread, without a pool: the library complains about
    // a pool size below 2, so the option is then left out (an array that ends at once).
    const unsigned threads = threadsFor(limits_);
    MHD_OptionItem pool[] = {{threads > 1 ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_END, intptr_t(threads), nullptr},
                             {MHD_OPTION_END, 0, nullptr}};
    // The port argument is 0 because the socket from bind is handed over instead. Options go
    // through a C variable argument list, which converts nothing to the expected type, so the
    // casts must match what the library reads. `this` is kept for the callbacks: the endpoint must
    // stay at the same address until stop.
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &HttpCallbacks::onRequest, this, MHD_OPTION_EXTERNAL_LOGGER, &HttpCallbacks::onLog,
        this, // first: it receives what the others say
        MHD_OPTION_LISTEN_SOCKET, MHD_socket(listenFd_), MHD_OPTION_ARRAY, pool, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned int>(limits_.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        static_cast<unsigned int>(limits_.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned int>(limits_.idleTimeoutSeconds), MHD_OPTION_NOTIFY_COMPLETED, &HttpCallbacks::onCompleted,
        this, MHD_OPTION_NOTIFY_CONNECTION, &HttpCallbacks::onConnection, this, MHD_OPTION_END);
    if (!daemon_) {
        if (error) *error = "cannot start serving " + path_ + " on port " + std::to_string(port_);
        return false;
    }
    return true; // the daemon now owns the listening socket
}

void HttpEndpoint::stop() {
    if (daemon_) {
        // Waits for the library's threads to finish, so no callback uses the endpoint afterwards.
        // It also closes the listening socket; closing it again here could hit a descriptor that
        // has since been reused.
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
        listenFd_ = -1;
    } else if (listenFd_ >= 0) {
        // Bound but not serving: the socket is still ours to close. Both branches reset their
        // members, so calling stop twice, or before the destructor does, is harmless.
        close(listenFd_);
        listenFd_ = -1;
    }
}

} // namespace kav::server
