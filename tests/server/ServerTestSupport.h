// Test support for the stand-in servers: a ServerHost on free loopback ports over a temporary data
// folder and a virtual clock, request packets built with the client's SendPackage, answers read
// with its RecvPackage, and the common steps (register, log in, create a character).
#pragma once
#include "hexrig/protocol/RecvPackage.h"
#include "server/ServerHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kav::server::testing {

// One request field: a string, or a number of 1, 2 or 4 bytes.
struct Field {
    enum Kind { String, Char, Short, Int } kind;
    std::string text;
    int number = 0;
};
inline Field str(std::string text) { return Field{Field::String, std::move(text), 0}; }
inline Field chr(int v) { return Field{Field::Char, {}, v}; }
inline Field i16(int v) { return Field{Field::Short, {}, v}; }
inline Field i32(int v) { return Field{Field::Int, {}, v}; }

// The bytes of a request packet built by the client's SendPackage.
std::vector<uint8_t> packet(int command, const std::vector<Field>& fields);

enum class Target { Account, Game, Support };

struct HttpAnswer {
    int httpStatus = 0; // 0: no answer at all
    std::vector<uint8_t> body;
    // The body as the client reads it.
    std::unique_ptr<RecvPackage> package() const;
};

// A player's session as the login answer gives it.
struct Login {
    std::string qelId;
    std::string token;
    std::string userName;
    std::string password;
    int modifyNum = 0;
};

// One entry of the server list in the login answers.
struct ServerEntry {
    int id = 0;
    std::string name, ip;
    int port = 0;
    int state = 0;
};
struct ServerList {
    ServerEntry last;
    std::vector<ServerEntry> servers;
};
// Reads the server list from the read position; fails the test if it does not decode.
ServerList readServerList(ReadBuffer& in);

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (or restarts, over the same data folder) the servers.
    void startServers();
    void stopServers();

    // POSTs raw bytes to an endpoint.
    HttpAnswer postRaw(Target target, const std::string& body);
    // Sends a request packet and returns the answer as the client reads it (never null; an empty
    // package when no answer arrived, which fails the test).
    std::unique_ptr<RecvPackage> send(Target target, int command, const std::vector<Field>& fields);

    // Quick registration; fails the test unless it succeeds.
    Login quickRegister();
    // Login with name and password; the answer's status in `status`.
    Login login(const std::string& userName, const std::string& password, int* status = nullptr);
    // Verify, then create a character named `name`; fails the test unless both succeed.
    void createCharacter(const Login& who, const std::string& name, int sex = 1);
    // The fields "0", "0", qelId, token of the registration group.
    static std::vector<Field> registrationFields(const Login& who, std::vector<Field> more = {});
    // The fields qelId, token of every other game command.
    static std::vector<Field> sessionFields(const Login& who, std::vector<Field> more = {});

    ServerConfig config; // used by startServers; tests may change it first
    std::filesystem::path dataDir;
    std::atomic<int64_t> now{1'800'000'000};
    std::unique_ptr<ServerHost> host;
    std::vector<std::string> logLines; // what the servers logged
};

} // namespace kav::server::testing
