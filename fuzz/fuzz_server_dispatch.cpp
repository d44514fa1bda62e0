// Feeds arbitrary bytes to the stand-in servers' command dispatcher over an in-memory database.
// The first byte picks the endpoint and how the rest is framed: as it is (header checks), or
// behind a correct header and a valid session so that the fields reach the command handlers.
// Every input must give an answer packet: an error answer or the request's answer command.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "server/ServerContext.h"
#include "server/ServerCore.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kav::server;

namespace {

void quiet(const char*, const char*, const char*, int) {}

struct World {
    std::unique_ptr<ServerCore> core;
    std::string qelId, token;
};

std::vector<uint8_t> request(int command, const std::vector<std::string>& strings, const uint8_t* tail, size_t n) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(short(command));
    for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
    for (size_t i = 0; i < n; ++i) p.GetBuffer()->Write(static_cast<unsigned char>(tail[i]));
    const unsigned char* bytes = p.GetData();
    return std::vector<uint8_t>(bytes, bytes + p.GetDataSize());
}

World& world() {
    static World w = [] {
        SetBufferAssertSink(quiet);
        World made;
        ServerConfig config;
        config.fightSeed = 1;
        config.log = [](std::string_view) {};
        made.core = std::make_unique<ServerCore>(config);
        made.core->context().setPorts(1, 2, 3);
        // One player with a character, so that framed inputs pass the session check.
        std::vector<uint8_t> reg = request(1, {"0", "0", "fuzz"}, nullptr, 0);
        std::vector<uint8_t> answer = made.core->handle(Endpoint::Account, reg.data(), reg.size());
        RecvPackage p(answer.data(), uint32_t(answer.size()), kEndianBig);
        made.qelId = p.GetBuffer()->GetString();
        p.GetBuffer()->GetString();
        p.GetBuffer()->GetString();
        made.token = p.GetBuffer()->GetString();
        // 121 create: int server 1; string "Fuzzer"; char sex 1; int sex 1.
        const uint8_t fields[] = {0, 0, 0, 1, 6, 'F', 'u', 'z', 'z', 'e', 'r', 1, 0, 0, 0, 1};
        std::vector<uint8_t> create = request(121, {"0", "0", made.qelId, made.token}, fields, sizeof fields);
        std::vector<uint8_t> created = made.core->handle(Endpoint::Game, create.data(), create.size());
        RecvPackage c(created.data(), uint32_t(created.size()), kEndianBig);
        if (made.token.empty() || c.GetCommand() != 1121 || c.GetStatus() != 0) std::abort();
        return made;
    }();
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    if (size == 0) return 0;
    static const Endpoint kEndpoints[] = {Endpoint::Account, Endpoint::Game, Endpoint::Support};
    Endpoint endpoint = kEndpoints[(data[0] & 3) % 3];
    int framing = (data[0] >> 2) & 3;
    const uint8_t* body = data + 1;
    size_t n = size - 1;

    std::vector<uint8_t> bytes;
    int command = 0;
    if (framing == 0 || n < 2) {
        bytes.assign(body, body + n);
    } else {
        command = short((body[0] << 8) | body[1]);
        body += 2;
        n -= 2;
        if (n > 20000) n = 20000;
        if (framing == 1)
            bytes = request(command, {w.qelId, w.token}, body, n);
        else if (framing == 2)
            bytes = request(command, {"0", "0", w.qelId, w.token}, body, n);
        else
            bytes = request(command, {"0", "0"}, body, n);
    }

    std::vector<uint8_t> answer = w.core->handle(endpoint, bytes.data(), bytes.size());
    RecvPackage p(answer.data(), uint32_t(answer.size()), kEndianBig);
    // Every answer is a whole packet whose header tells its true length.
    if (answer.size() < 8 || p.GetLength() != short(answer.size())) std::abort();
    // Either an error answer, or the answer to the command that was asked.
    if (p.GetCommand() != 0) {
        int expected = command + (endpoint == Endpoint::Account ? 1 : 1000);
        if (framing != 0 && p.GetCommand() != expected) std::abort();
    } else if (p.GetStatus() < 1 || p.GetStatus() > 4) {
        std::abort();
    }
    return 0;
}
