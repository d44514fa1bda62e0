// What a command handler is given besides its request and reply.
#pragma once
#include "server/accounts/SessionStore.h"

#include <optional>
#include <string>

namespace kav::server {

class ServerContext;

struct CommandContext {
    ServerContext& server;
    // The player who sent the request; empty for commands sent before login.
    std::optional<Session> session;
    // For SessionFields::kAnyUserId: the user id the first field names (may be any player's).
    std::string subjectUserId;

    // The player; only for commands that carry a session.
    const Session& player() const { return *session; }
};

} // namespace kav::server
