/*
 * Reads the player's fight records by handing ReadRecords the char count and a reader that takes
 * the id first and the description second.
 */
#include "scenes/contests/KingRecordInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

KingRecordInf ReadOne(ReadBuffer& in) {
    KingRecordInf record;
    record.recordId = in.GetString();
    record.description = in.GetString();
    return record;
}

} // namespace

int ReadKingRecords(ReadBuffer& in, std::vector<KingRecordInf>& out) {
    out.clear();
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
