// The stand-in servers are built as a module of their own that the program opens when it first
// needs them (`kav server`, or the embedded servers of `kav play` and `kav drive`): their HTTP,
// TLS and database libraries are then not loaded and relocated before every start of the game.
#pragma once
#include <cstdint>
#include <string>

namespace kav::desktop {

struct EmbeddedServerSettings {
    std::string dataDir;           // the database's folder
    bool followedClock = false;    // time is what setClock last gave
    bool shortTournaments = false; // each martial tournament in five minutes
    // The loopback ports to listen on (0: any free one).
    int accountPort = 0, gamePort = 0, supportPort = 0;
};

// The servers of one session, on free loopback ports.
class ServerModuleHost {
public:
    virtual ~ServerModuleHost() = default;
    virtual bool start(const EmbeddedServerSettings& settings, std::string* error) = 0;
    virtual void setClock(int64_t secondsSinceEpoch) = 0;
    virtual void stop() = 0;
    virtual std::string accountUrl() const = 0;
};

// What the module offers.
struct ServerModule {
    ServerModuleHost* (*makeHost)();
    // `kav server` (server/ServerCommand.h).
    int (*runServerCommand)(int argc, char** argv);
};

// The module, opened on the first call (beside the program, else where the build put it); null,
// with the reason in `error`, when it cannot be had. Later calls return the same answer.
const ServerModule* serverModule(std::string* error);

} // namespace kav::desktop

// The module's one entry point.
extern "C" const kav::desktop::ServerModule* kavServerModule();
