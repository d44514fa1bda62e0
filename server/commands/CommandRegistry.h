// The one table of commands: for each endpoint and command number, how the request proves its
// session and which handler answers it. Each feature group registers its commands from its own
// file (see AllCommands.cpp), with the field layout of request and answer beside each handler.
#pragma once
#include "server/commands/Endpoint.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kav::server {

class Request;
class Reply;
struct CommandContext;

// What a request carries before its own fields.
enum class SessionFields {
    kNone,         // string "0", string "0" (the account server before login)
    kRegistration, // string "0", string "0", string qelId, string token (the game server's 120..122)
    kSession,      // string qelId, string token (every other command)
    kAnyUserId,    // string user id of any player, string token: the player is known by the token
                   // alone and the first field names whom the command is about
};

// What a command's handler does with the database. A command that only reads runs, session
// check and all, in one read transaction beside the writer; its handler opens ReadTransactions
// only (a Transaction inside it is refused).
enum class Storage {
    kWrites,
    kReadsOnly,
};

using CommandHandler = void (*)(CommandContext& ctx, Request& in, Reply& out);

struct CommandSpec {
    Endpoint endpoint;
    int command;
    SessionFields session;
    const char* name; // for log lines
    CommandHandler handler;
    Storage storage = Storage::kWrites;
};

class CommandRegistry {
public:
    // Adds a command; registering the same endpoint and number twice is a programming error
    // (throws std::logic_error at start).
    void add(const CommandSpec& spec);
    // The command, or null when none is registered.
    const CommandSpec* find(Endpoint endpoint, int command) const;
    // Number of commands registered.
    size_t size() const { return commands_.size(); }

private:
    // Looked up by every request: by endpoint and number in one key.
    static uint64_t keyOf(Endpoint endpoint, int command) { return uint64_t(endpoint) << 32 | uint32_t(command); }
    std::unordered_map<uint64_t, CommandSpec> commands_;
};

// Registers every command of every feature group.
void registerAllCommands(CommandRegistry& registry);

} // namespace kav::server
