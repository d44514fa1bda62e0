// Storage in memory, read again once any piece or capacity changed.
#include "server/trade/StorageCopies.h"

#include <algorithm>

namespace kav::server {

StorageCopies::StorageCopies(Database& db)
    : db_(db), pieces_(db.watchChanges("equipment_pieces")), capacities_(db.watchChanges("trade_capacities")) {}

std::shared_ptr<const StorageContents> StorageCopies::find(int64_t characterId) {
    // Without a stamp no copy can be judged current, so the storage is read from the database and
    // the result is not kept.
    std::optional<ReadStamp> stamp = db_.readStamp();
    if (stamp) {
        // The later of the two tables' changes counts, so an enlarged capacity outdates copies
        // even when no piece moved.
        auto lastChange = [this](const std::shared_ptr<const StorageContents>&) {
            return std::max(pieces_.anyRow(), capacities_.anyRow());
        };
        if (auto copy = copies_.find(characterId, *stamp, lastChange)) return *copy;
    }
    // Taken before the reads, so the copy is never dated later than its data.
    const auto readAt = std::chrono::steady_clock::now();
    auto contents = std::make_shared<StorageContents>();
    contents->capacity = tradeCapacities(db_, characterId).storage;
    contents->pieces = piecesAt(db_, characterId, PiecePlace::Storage);
    if (stamp) copies_.keep(characterId, contents, *stamp, readAt);
    return contents;
}

} // namespace kav::server
