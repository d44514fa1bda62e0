// Reading the members.
#include "scenes/factions/FactionYQInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

// Decodes the member rows of a list answer; the order of the reads in the lambda is the wire
// order, and a non-zero last byte sets the flag.
std::vector<FactionYQInfo> ReadFactionYQRows(ReadBuffer& in) {
    std::vector<FactionYQInfo> rows;
    const int count = in.GetChar();
    ReadRecords(in, count, rows, [](ReadBuffer& b) {
        FactionYQInfo row;
        row.memberId = b.GetString();
        row.memberName = b.GetString();
        row.level = b.GetChar();
        row.memberValue = b.GetInt();
        row.memberFlag = b.GetChar() != 0;
        return row;
    });
    return rows;
}
