// Each character's storage as its list shows it (the capacity and the pieces in it), kept in
// memory. Pieces move between characters and places by the row, so a copy stands only until any
// piece or any capacity changes.
#pragma once
#include "server/storage/ReadCopies.h"
#include "server/trade/EquipmentStore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kav::server {

struct StorageContents {
    int capacity = kStartStorageCapacity;
    std::vector<EquipmentPiece> pieces; // in the order they came
};

class StorageCopies {
public:
    // Watches the tables storage is read from; call before the database is shared.
    explicit StorageCopies(Database& db);

    // The character's storage, as tradeCapacities() and piecesAt() answer it in the transaction
    // open on this thread.
    std::shared_ptr<const StorageContents> find(int64_t characterId);

    // Copies a serving thread keeps at most.
    static constexpr size_t kMostEntries = 10000;

private:
    Database& db_;
    const TableChanges& pieces_;
    const TableChanges& capacities_;
    ReadCopies<int64_t, std::shared_ptr<const StorageContents>> copies_{kMostEntries};
};

} // namespace kav::server
