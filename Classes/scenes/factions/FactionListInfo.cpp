// Reading the faction list's rows.
#include "scenes/factions/FactionListInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

// Fills a vector with faction rows read from the buffer: the count byte comes first, then
// ReadRecords calls the lambda, whose reads must keep the wire order.
std::vector<FactionListInfo> ReadFactionListRows(ReadBuffer& in) {
    std::vector<FactionListInfo> rows;
    const int count = in.GetChar();
    ReadRecords(in, count, rows, [](ReadBuffer& b) {
        FactionListInfo row;
        row.factionId = b.GetInt();
        row.name = b.GetString();
        row.level = b.GetChar();
        row.memberCount = b.GetInt();
        return row;
    });
    return rows;
}
