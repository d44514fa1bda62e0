// Reading lists whose length comes from the bytes themselves. The count is only an upper bound:
// reading stops as soon as the buffer is exhausted, a record cut short is dropped, and a negative
// count reads nothing. Callers use the number of records actually read, never the count.
#pragma once
#include "hexrig/protocol/ReadBuffer.h"

#include <cstdint>
#include <utility>
#include <vector>

// Reads up to `count` records with `readOne(buffer)`, handing each complete one to `keep(record)`;
// returns how many were kept.
template <typename ReadOne, typename Keep>
int64_t ForEachRecord(ReadBuffer& buffer, int64_t count, ReadOne readOne, Keep keep) {
    int64_t kept = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (buffer.IsExhausted()) break;
        auto record = readOne(buffer);
        if (buffer.HasFailed()) break; // the record ran past the end
        keep(std::move(record));
        ++kept;
    }
    return kept;
}

// Reads up to `count` records with `readOne(buffer)` and appends them to `out`; returns how many
// were appended.
template <typename Record, typename ReadOne>
int64_t ReadRecords(ReadBuffer& buffer, int64_t count, std::vector<Record>& out, ReadOne readOne) {
    return ForEachRecord(buffer, count, readOne, [&out](Record&& record) { out.push_back(std::move(record)); });
}
