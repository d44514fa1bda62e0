// The notice in force, kept in memory: every player's hub asks for it, and it changes only when
// an operator posts or clears one. A copy stands for one second of the server's clock (notices
// start and end by the second) until the notices change.
#pragma once
#include "server/storage/ReadCopies.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kav::server {

class NoticeCopies {
public:
    // Watches the notices; call before the database is shared.
    explicit NoticeCopies(Database& db);

    // The notice in force at `now`, as currentNotice() answers it in the transaction open on this
    // thread.
    std::optional<std::string> find(int serverId, int64_t now);

private:
    struct Notice {
        int64_t at = 0;
        std::optional<std::string> text;
    };
    Database& db_;
    const TableChanges& notices_;
    ReadCopies<int, Notice> copies_{64}; // by server id
};

} // namespace kav::server
