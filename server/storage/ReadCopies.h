// Copies of what commands read, kept in memory between requests. A copy is used only where a
// read of the database in the same read transaction would find the same: what it was read from
// has not changed since the read that made it, nor since the snapshot of the transaction asking
// (Database::readStamp). Inside a write transaction, and outside any, nothing is copied: those read
// the database. Commits of other processes are not counted; a copy is read again after at most
// kLongest, so that they are seen by then.
#pragma once
#include "server/storage/Database.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace kav::server {

template <class Key, class Value, class Hash = std::hash<Key>>
class ReadCopies {
public:
    // Copies kept at most; beyond it they start again from none.
    explicit ReadCopies(size_t most) : most_(most) {}

    // Copies older than this are read again.
    static constexpr std::chrono::seconds kLongest{1};

    // The copy of `key` if it may stand for a read in the read transaction of stamp `now`.
    // `lastChange(value)` is the last commit that changed what the value was read from.
    template <class LastChange>
    std::optional<Value> find(const Key& key, const ReadStamp& now, LastChange&& lastChange) const {
        const auto at = std::chrono::steady_clock::now();
        std::shared_lock<std::shared_mutex> reading(lock_);
        auto it = entries_.find(key);
        if (it == entries_.end() || at - it->second.readAt >= kLongest) return std::nullopt;
        const ReadStamp& read = it->second.stamp;
        if (read.others != now.others || lastChange(it->second.value) > std::min(read.commits, now.commits))
            return std::nullopt;
        return it->second.value;
    }

    // Keeps `value`, read in the read transaction of stamp `stamp`, as the copy of `key`.
    // `readAt`: when the read began.
    void keep(const Key& key, const Value& value, const ReadStamp& stamp,
              std::chrono::steady_clock::time_point readAt) {
        std::unique_lock<std::shared_mutex> writing(lock_);
        if (entries_.size() >= most_) entries_.clear();
        Entry& entry = entries_[key];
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
    const size_t most_;
    mutable std::shared_mutex lock_;
    std::unordered_map<Key, Entry, Hash> entries_;
};

} // namespace kav::server
