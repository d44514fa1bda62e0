// Server list entries.
#include "server/accounts/ServerList.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/Reply.h"

namespace kav::server {
namespace {

// Writes the one configured game server into the reply, first as the last used server if the
// account has a character on it, then as the only list entry.
constexpr int kStateNormal = 0;

void writeEntryBody(ServerContext& server, Reply& out) {
    out.writeString(server.config().serverName);
    out.writeString(server.advertisedHost());
    out.writeInt(server.gamePort());
    out.writeChar(kStateNormal);
}

} // namespace

void writeServerList(ServerContext& server, int64_t accountId, Reply& out) {
    bool played = findCharacter(server.db(), accountId, server.config().serverId).has_value();
    if (played) {
        out.writeInt(server.config().serverId);
        writeEntryBody(server, out);
    } else {
        // No entry body follows a zero id; the count comes next.
        out.writeInt(0);
    }
    out.writeInt(1);
    out.writeInt(server.config().serverId);
    writeEntryBody(server, out);
}

} // namespace kav::server
