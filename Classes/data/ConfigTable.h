// What the four configuration tables share: the data-file layout (a 16-bit record count, then the
// records, big-endian) and an id index that keeps the first record of each id.
#pragma once
#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Frame drawn where a table has no record for the id asked for.
constexpr const char* kMissingRecordFrame = "wenhao.png";

// The whole data file from the assets; nothing when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadConfigFile(const std::string& fileName);

// Reads the record count and then, while whole records remain, `readOne(buffer)` for each; every
// complete record goes to `keep(record)`. A count larger than the bytes stops at their end, a
// negative count reads nothing. Returns the number of complete records.
template <typename ReadOne, typename Keep>
int64_t ReadConfigRecords(const uint8_t* bytes, size_t size, ReadOne readOne, Keep keep) {
    ReadBuffer buffer;
    buffer.SetEndian(kEndianBig);
    if (!bytes || size > UINT32_MAX || !buffer.Attach(bytes, static_cast<uint32_t>(size))) return 0;
    int64_t count = buffer.GetShort();
    return ForEachRecord(buffer, count, readOne, keep);
}

// Records by id; the first record of an id stays, later ones are discarded (and freed).
template <typename Record>
class ConfigIndex {
public:
    // Stores the record unless its id is present; returns it, or null when it was discarded.
    const Record* insert(std::unique_ptr<Record> record) {
        auto [it, added] = m_records.try_emplace(record->id, std::move(record));
        return added ? it->second.get() : nullptr;
    }
    // The record with this id, or null.
    const Record* find(int id) const {
        auto it = m_records.find(id);
        return it == m_records.end() ? nullptr : it->second.get();
    }
    size_t size() const { return m_records.size(); }

private:
    std::map<int, std::unique_ptr<Record>> m_records;
};
