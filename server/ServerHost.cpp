// Starting and stopping the three endpoints.
#include "server/ServerHost.h"

#include "server/ServerContext.h"
#include "server/ServerCore.h"
#include "server/commands/Dispatcher.h"
#include "server/http/HttpEndpoint.h"
#include "server/storage/Database.h"

namespace kav::server {

ServerHost::ServerHost(ServerConfig config) : config_(std::move(config)) {}

ServerHost::~ServerHost() { stop(); }

bool ServerHost::start(std::string* error) {
    if (running_) return true;
    try {
        core_ = std::make_unique<ServerCore>(config_);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    auto endpoint = [this](Endpoint which, const char* path) {
        return std::make_unique<HttpEndpoint>(path, kMaxRequestBytes, [core = core_.get(), which](const uint8_t* d, size_t n) {
            return core->handle(which, d, n);
        });
    };
    account_ = endpoint(Endpoint::Account, kAccountPath);
    game_ = endpoint(Endpoint::Game, kGamePath);
    support_ = endpoint(Endpoint::Support, kSupportPath);
    if (!account_->bind(config_.host, config_.accountPort, error) || !game_->bind(config_.host, config_.gamePort, error) ||
        !support_->bind(config_.host, config_.supportPort, error)) {
        account_.reset();
        game_.reset();
        support_.reset();
        core_.reset();
        return false;
    }
    // Answers name the game and support ports, so they must be known before the first request.
    core_->context().setPorts(account_->port(), game_->port(), support_->port());
    account_->start();
    game_->start();
    support_->start();
    running_ = true;
    core_->context().log("serving accounts at " + accountUrl());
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
