// The servers' module: the stand-in servers behind the small interface the program opens.
#include "desktop/host/ServerModule.h"

#include "server/ServerCommand.h"
#include "server/ServerHost.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace kav::desktop {
namespace {

// One object runs one set of servers: start() turns the settings into the servers' own
// configuration, and the server host exists only between a successful start() and stop(). With a
// followed clock, both sides share one atomic number of seconds, which setClock() writes and the
// servers read. The program reaches all this through the table that kavServerModule() returns.
class Host final : public ServerModuleHost {
public:
    ~Host() override { stop(); }

    bool start(const EmbeddedServerSettings& settings, std::string* error) override {
        kav::server::ServerConfig config;
        config.shortTournaments = settings.shortTournaments;
        if (settings.followedClock) {
            using namespace std::chrono;
            // The clock begins at the present time, so the servers have a usable time before the
            // first setClock().
            clock_ = std::make_shared<std::atomic<int64_t>>(
                duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
            // The function holds its own share of the clock, so the number lives as long as the
            // servers can ask for it.
            config.clock = [clock = clock_] { return clock->load(); };
        }
        config.dataDir = settings.dataDir;
        config.host = "127.0.0.1";
        config.accountPort = settings.accountPort;
        config.gamePort = settings.gamePort;
        config.supportPort = settings.supportPort;
        // One player on loopback: a light hash keeps the client's memory low.
        config.passwordHashMemory = kav::server::kEmbeddedHashMemory;
        host_ = std::make_unique<kav::server::ServerHost>(std::move(config));
        if (!host_->start(error)) {
            // After a failed start accountUrl() is empty and stop() has nothing to do.
            host_.reset();
            return false;
        }
        return true;
    }

    void setClock(int64_t secondsSinceEpoch) override {
        if (clock_) clock_->store(secondsSinceEpoch);
    }

    void stop() override {
        if (host_) host_->stop();
        host_.reset();
    }

    std::string accountUrl() const override { return host_ ? host_->accountUrl() : std::string(); }

private:
    std::unique_ptr<kav::server::ServerHost> host_;
    std::shared_ptr<std::atomic<int64_t>> clock_;
};

ServerModuleHost* makeHost() { return new Host; }

} // namespace
} // namespace kav::desktop

// C linkage keeps the name unmangled, so the loader can look it up as plain text; default
// visibility exports it even when other symbols are hidden.
extern "C" __attribute__((visibility("default"))) const kav::desktop::ServerModule* kavServerModule() {
    static const kav::desktop::ServerModule module{&kav::desktop::makeHost, &kav::server::runServerCommand};
    return &module;
}
