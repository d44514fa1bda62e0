/*
 * Decodes the award list: a leading char gives the count, and ReadRecords runs ReadOne for the
 * records, whose reads must keep the order in which the fields arrive.
 */
#include "scenes/contests/AwardListInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

AwardListInf ReadOne(ReadBuffer& in) {
    AwardListInf award;
    award.awardId = in.GetString();
    award.awardText = in.GetString();
    award.awardExtra = in.GetString();
    award.awardDate = in.GetString();
    award.awardKind = in.GetChar();
    return award;
}

} // namespace

int ReadAwardList(ReadBuffer& in, std::vector<AwardListInf>& out) {
    out.clear();
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
