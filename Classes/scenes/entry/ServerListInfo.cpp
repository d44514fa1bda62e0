// The server list inside answers 2 and 4.
#include "scenes/entry/ServerListInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// name, ip, port, state: the part of a record after its id.
void ReadServerFields(ReadBuffer& buffer, ServerListInfo& server) {
    server.name = buffer.GetString();
    server.ip = buffer.GetString();
    server.port = buffer.GetInt();
    server.state = buffer.GetChar();
}

} // namespace

std::vector<ServerListInfo> ReadServerList(ReadBuffer& buffer) {
    std::vector<ServerListInfo> list;
    ServerListInfo last;
    last.id = buffer.GetInt();
    if (last.id != 0) ReadServerFields(buffer, last);
    list.push_back(last);

    int count = buffer.GetInt();
    ReadRecords(buffer, count, list, [](ReadBuffer& in) {
        ServerListInfo server;
        server.id = in.GetInt();
        ReadServerFields(in, server);
        return server;
    });
    return list;
}
