/*
 * Turns the body of a ranking answer into rows: a total, a row count, then records whose fields
 * depend on the kind.
 */
#include "scenes/social/RankInf.h"

#include "hexrig/protocol/ReadBuffer.h"

std::vector<RankInf> ReadRankRows(ReadBuffer& in, int kind) {
    std::vector<RankInf> rows;
    const int total = in.GetChar();
    if (in.HasFailed() || total == 0) return rows;
    const int count = in.GetChar();
    // A failed read ends the loop, so the last row may be incomplete when the buffer has failed.
    for (int i = 0; i < count && !in.HasFailed(); ++i) {
        RankInf row;
        row.total = total;
        row.count = count;
        if (kind == 3) {
            row.factionId = in.GetInt();
            row.factionName = in.GetString();
            row.leaderId = in.GetString();
            row.factionValue = in.GetInt();
        } else {
            row.userId = in.GetString();
            row.userName = in.GetString();
            row.rankValue = in.GetInt();
        }
        rows.push_back(row);
    }
    return rows;
}
