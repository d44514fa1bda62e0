// Characters in memory, read again once their rows changed.
#include "server/characters/CharacterCopies.h"

#include <algorithm>

namespace kav::server {

CharacterCopies::CharacterCopies(Database& db)
    : db_(db), characters_(db.watchRows("characters", "id")), accounts_(db.watchRows("accounts", "id")) {}

std::optional<CharacterRecord> CharacterCopies::find(int64_t accountId, int serverId) {
    std::optional<ReadStamp> stamp = db_.readStamp();
    if (!stamp) return findCharacter(db_, accountId, serverId);
    const std::pair<int64_t, int> key{accountId, serverId};
    auto lastChange = [this](const CharacterRecord& c) {
        return std::max(characters_.row(c.id), accounts_.row(c.accountId));
    };
    if (std::optional<CharacterRecord> copy = copies_.find(key, *stamp, lastChange)) return copy;
    const auto readAt = std::chrono::steady_clock::now();
    std::optional<CharacterRecord> character = findCharacter(db_, accountId, serverId);
    // "No character" is not kept: a new row changes no row a copy was read from.
    if (character) copies_.keep(key, *character, *stamp, readAt);
    return character;
}

} // namespace kav::server
