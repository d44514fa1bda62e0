// Copies of what commands read, kept in memory between requests. A copy is used only where a
// read of the database in the same read transaction would find the same: what it was read from
// has not changed since the read that made it, nor since the snapshot of the transaction asking
// (Database::readStamp). Inside a write transaction, and outside any, nothing is copied: those read
// the database. Commits of other processes are not counted; a copy is read again after at most
// kLongest, so that they are seen by then. Each serving thread keeps copies of its own
// (ThreadShards): looking one up then writes to no memory another thread reads.
#pragma once
#include "server/storage/Database.h"
#include "server/storage/ThreadShards.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kav::server {

template <class Key, class Value, class Hash = std::hash<Key>>
class ReadCopies {
public:
    // Copies a thread keeps at most; beyond it its copies start again from none.
    explicit ReadCopies(size_t most) : most_(most) {}

    // Copies older than this are read again.
    static constexpr std::chrono::seconds kLongest{1};

    // The copy of `key` if it may stand for a read in the read transaction of stamp `now`.
    // `lastChange(value)` is the last commit that changed what the value was read from.
    template <class LastChange>
    std::optional<Value> find(const Key& key, const ReadStamp& now, LastChange&& lastChange) {
        const auto at = std::chrono::steady_clock::now();
        Shard& shard = shards_.mine();
        std::lock_guard<std::mutex> reading(shard.lock);
        auto it = shard.entries.find(key);
        if (it == shard.entries.end() || at - it->second.readAt >= kLongest) return std::nullopt;
        const ReadStamp& read = it->second.stamp;
        if (read.others != now.others || lastChange(it->second.value) > std::min(read.commits, now.commits))
            return std::nullopt;
        return it->second.value;
    }

    // Keeps `value`, read in the read transaction of stamp `stamp`, as the copy of `key`.
    // `readAt`: when the read began.
    void keep(const Key& key, const Value& value, const ReadStamp& stamp,
              std::chrono::steady_clock::time_point readAt) {
        Shard& shard = shards_.mine();
        std::lock_guard<std::mutex> writing(shard.lock);
        if (shard.entries.size() >= most_) shard.entries.clear();
        Entry& entry = shard.entries[key];
        entry.value = value;
        entry.stamp = stamp;
        entry.readAt = readAt;
    }

private:
    struct Entry {
        Value value{};
        ReadStamp stamp;
        std::chrono::steady_clock::time_point readAt{};
    };
    struct Shard {
        std::mutex lock; // the thread's own, but other threads may share the slot
        std::unordered_map<Key, Entry, Hash> entries;
    };
    const size_t most_;
    ThreadShards<Shard> shards_;
};

} // namespace kav::server
