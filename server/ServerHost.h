// The stand-in servers as a program part: the account, game and support endpoints on background
// threads over one database. `kav play` and `kav server` run one; so do the integration tests.
#pragma once
#include "server/ServerConfig.h"

#include <memory>
#include <string>

namespace kav::server {

class HttpEndpoint;
class LogLimiter;
class ServerCore;

// Paths of the three endpoints.
inline constexpr const char* kAccountPath = "/vskkavAccount/servlet/AccountServlet";
inline constexpr const char* kGamePath = "/vskkavServer/servlet/KavScheduleServlet";
inline constexpr const char* kSupportPath = "/vskkavSupport/servlet/SupportServlet";

class ServerHost {
public:
    explicit ServerHost(ServerConfig config);
    // Stops the endpoints and joins their threads.
    ~ServerHost();
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    // Opens the data and starts the three endpoints. False, with `error` (may be null) saying why,
    // when the data cannot be opened or a port cannot be had; nothing is left running then.
    bool start(std::string* error = nullptr);
    // Stops serving; requests under way are finished first. Safe to call more than once.
    void stop();
    bool running() const { return running_; }

    // The ports really listened on (0 before start).
    int accountPort() const;
    int gamePort() const;
    int supportPort() const;
    // The full address of each endpoint; the account URL is what clients take as server address.
    std::string accountUrl() const;
    std::string gameUrl() const;
    std::string supportUrl() const;

private:
    std::string urlFor(int port, const char* path) const;

    ServerConfig config_;
    std::unique_ptr<ServerCore> core_;
    // Anyone can send bad packets or open odd connections: such lines are rate-limited.
    std::unique_ptr<LogLimiter> malformedLog_, httpLog_;
    std::unique_ptr<HttpEndpoint> account_, game_, support_;
    bool running_ = false;
};

} // namespace kav::server
