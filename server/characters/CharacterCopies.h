// The characters requests ask for most (every screen of a player reads his own), kept in memory.
// A copy stands until its character's row or its account's row changes.
#pragma once
#include "server/characters/CharacterStore.h"
#include "server/storage/ReadCopies.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace kav::server {

class CharacterCopies {
public:
    // Watches the tables characters are read from; call before the database is shared.
    explicit CharacterCopies(Database& db);

    // The account's character on the server, as findCharacter() answers it in the transaction
    // open on this thread.
    std::optional<CharacterRecord> find(int64_t accountId, int serverId);

    // Copies a serving thread keeps at most.
    static constexpr size_t kMostEntries = 50000;

private:
    struct KeyHash {
        size_t operator()(const std::pair<int64_t, int>& key) const {
            return std::hash<int64_t>()(key.first * 1000003 + key.second);
        }
    };
    Database& db_;
    const TableChanges& characters_;
    const TableChanges& accounts_;
    ReadCopies<std::pair<int64_t, int>, CharacterRecord, KeyHash> copies_{kMostEntries};
};

} // namespace kav::server
