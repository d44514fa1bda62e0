// Starting and stopping the three endpoints.
#include "server/ServerHost.h"

#include "hexrig/protocol/BufferAssert.h"
#include "server/ServerContext.h"
#include "server/ServerCore.h"
#include "server/commands/Dispatcher.h"
#include "server/commands/ErrorAnswer.h"
#include "server/http/HttpEndpoint.h"
#include "server/http/LogLimiter.h"
#include "server/storage/Database.h"

#include <cstring>

namespace kav::server {
namespace {

// Log lines about what outside clients send: at most this many per interval, each bounded.
constexpr int kLinesPerInterval = 5;
constexpr int64_t kIntervalSeconds = 10;
constexpr size_t kMaxLineBytes = 200;

// The first complaint of the byte buffers while one request is decoded on this thread. The
// buffers' own report would be two lines per bad packet; it is folded into the one line below.
thread_local char t_bufferComplaint[64];

void keepBufferComplaint(const char* message, const char*, const char*, int) {
    if (t_bufferComplaint[0] || !message) return;
    std::strncpy(t_bufferComplaint, message, sizeof t_bufferComplaint - 1);
}

std::string describeMalformed(Endpoint endpoint, const uint8_t* data, size_t size) {
    std::string line = std::string("malformed request at the ") + endpointName(endpoint) +
                       " server: " + std::to_string(size) + " bytes";
    if (size >= 4) line += ", command " + std::to_string(int16_t(uint16_t(data[2] << 8 | data[3])));
    if (t_bufferComplaint[0]) line += std::string(", ") + t_bufferComplaint;
    return line;
}

} // namespace

ServerHost::ServerHost(ServerConfig config) : config_(std::move(config)) {}

ServerHost::~ServerHost() { stop(); }

bool ServerHost::start(std::string* error) {
    if (running_) return true;
    auto abandon = [this] {
        account_.reset();
        game_.reset();
        support_.reset();
        httpLog_.reset();
        malformedLog_.reset();
        core_.reset();
        return false;
    };
    abandon(); // what a stopped run left behind
    try {
        core_ = std::make_unique<ServerCore>(config_);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    ServerContext& context = core_->context();
    auto clock = [&context] { return context.now(); };
    auto sink = [&context](std::string_view line) { context.log(line); };
    malformedLog_ = std::make_unique<LogLimiter>("malformed requests", kLinesPerInterval, kIntervalSeconds,
                                                 kMaxLineBytes, clock, sink);
    httpLog_ =
        std::make_unique<LogLimiter>("HTTP messages", kLinesPerInterval, kIntervalSeconds, kMaxLineBytes, clock, sink);
    const std::vector<uint8_t> malformed = errorAnswer(kErrorMalformed);
    auto endpoint = [&](Endpoint which, const char* path) {
        HttpLimits limits;
        // Logins and registrations wait for a turn at the password hashes (one per core); twice
        // the threads leave the account server able to answer the rest meanwhile. Game and
        // support commands that only read run side by side, each thread on a read connection of
        // its own, and writes take turns at the writer: one thread per core. More would answer a
        // few more requests (a thread that waits for the database log's lock leaves its core to
        // another), but a connection whose thread is ready and not running waits for a time
        // slice, and the slowest requests with it.
        const unsigned cores = HttpEndpoint::threadsFor(HttpLimits{});
        limits.threads = which == Endpoint::Account ? 2 * cores : cores;
        auto handler = [core = core_.get(), log = malformedLog_.get(), malformed, which](const uint8_t* d, size_t n) {
            SetThreadBufferAssertSink(&keepBufferComplaint);
            t_bufferComplaint[0] = '\0';
            std::vector<uint8_t> answer = core->handle(which, d, n);
            if (answer == malformed) log->write(describeMalformed(which, d, n));
            return answer;
        };
        return std::make_unique<HttpEndpoint>(path, kMaxRequestBytes, std::move(handler), limits,
                                              [log = httpLog_.get()](std::string_view line) { log->write(line); });
    };
    account_ = endpoint(Endpoint::Account, kAccountPath);
    game_ = endpoint(Endpoint::Game, kGamePath);
    support_ = endpoint(Endpoint::Support, kSupportPath);
    if (!account_->bind(config_.host, config_.accountPort, error) ||
        !game_->bind(config_.host, config_.gamePort, error) ||
        !support_->bind(config_.host, config_.supportPort, error))
        return abandon();
    // Answers name the game and support ports, so they must be known before the first request.
    context.setPorts(account_->port(), game_->port(), support_->port());
    if (!account_->start(error) || !game_->start(error) || !support_->start(error)) return abandon();
    running_ = true;
    context.log("serving accounts at " + accountUrl());
    return true;
}

void ServerHost::stop() {
    if (account_) account_->stop();
    if (game_) game_->stop();
    if (support_) support_->stop();
    running_ = false;
}

int ServerHost::accountPort() const { return account_ ? account_->port() : 0; }
int ServerHost::gamePort() const { return game_ ? game_->port() : 0; }
int ServerHost::supportPort() const { return support_ ? support_->port() : 0; }

std::string ServerHost::urlFor(int port, const char* path) const {
    std::string host = core_ ? core_->context().advertisedHost() : config_.host;
    return "http://" + host + ":" + std::to_string(port) + path;
}

std::string ServerHost::accountUrl() const { return urlFor(accountPort(), kAccountPath); }
std::string ServerHost::gameUrl() const { return urlFor(gamePort(), kGamePath); }
std::string ServerHost::supportUrl() const { return urlFor(supportPort(), kSupportPath); }

} // namespace kav::server
