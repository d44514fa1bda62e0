// The three endpoints a command can arrive at, and how each numbers its answers.
#pragma once

namespace kav::server {

enum class Endpoint { Account, Game, Support };

// The answer's command number: the request's + 1 on the account server, + 1000 on the others.
inline int answerCommandFor(Endpoint endpoint, int command) {
    return command + (endpoint == Endpoint::Account ? 1 : 1000);
}

// Short name for log lines.
inline const char* endpointName(Endpoint endpoint) {
    switch (endpoint) {
    case Endpoint::Account: return "account";
    case Endpoint::Game: return "game";
    case Endpoint::Support: return "support";
    }
    return "?";
}

} // namespace kav::server
