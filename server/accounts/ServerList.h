// The server list inside the login and registration answers: the last server the account used
// (if any), then every server. This process offers exactly one game server.
#pragma once
#include <cstdint>

namespace kav::server {

class Reply;
class ServerContext;

// Writes the list for the account (inside the caller's Transaction):
//   int last id (0: none); if not 0: string name, string ip, int port, char state;
//   int count; count times: int id, string name, string ip, int port, char state.
// State 0 is a normal server, 1 a new one.
void writeServerList(ServerContext& server, int64_t accountId, Reply& out);

} // namespace kav::server
